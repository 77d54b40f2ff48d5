// The program's entry point: the runtime runs ProgramStart on this, the GUI thread, and ends
// the program when it returns.
#include "collector/program.h"

namespace {
int Start() { return collector::ProgramStart(); }
}  // namespace

int main() { rt::RunProgram(Start); }
