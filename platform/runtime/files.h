// The runtime's file commands. Paths are GBK texts handed to the file system as UTF-8, with
// "/" between folders.
#pragma once

#include "platform/runtime/types.h"

namespace rt {

// The program's directory (where its executable lies), without a trailing separator. The
// runtime's start keeps it; before that it is read from the executable's path.
GbkText GetRunDirectory();

// Creates the file or replaces its content with data. The bytes go to a temporary file beside
// it that is renamed over the target once complete and flushed, so a crash never leaves a
// half-written file in place of a good one. One writer at a time per file: a second writer
// that comes while the first is busy fails. False for an empty path or any file error; then the
// target is as it was.
bool WriteToFile(const GbkText& path, const Bytes& data);

// The temporary file WriteToFile writes the file at path through (a hidden name in the same
// folder). A writer holds an exclusive lock on it while it writes; one left over from a crash
// holds no lock and is reused.
GbkText TemporaryPathFor(const GbkText& path);

// True when a file (anything but a folder) of that name exists.
bool FileExists(const GbkText& path);

}  // namespace rt
