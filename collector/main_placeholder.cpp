// The program's entry point.
#include "platform/runtime/codepage.h"

int main() {
  // Warm the code-page tables before any worker needs them.
  (void)rt::cp::GbkToUtf16("\xD6\xD0");
  return 0;
}
