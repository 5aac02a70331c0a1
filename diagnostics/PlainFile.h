#pragma once
// Opening the program's own files (logs, options, help) so that nothing can make it wait: a
// FIFO, a device or a socket in a file's place would block an open or a read for good. Every
// open here is made without blocking and the descriptor is judged by what it is, not by its
// name; only a plain file is handed back.
//
// Pure functions of the file system; any thread.

#include <string>

#include <sys/types.h>

namespace orv {

// Opens `path` with `flags` (O_NONBLOCK, O_CLOEXEC and O_NOCTTY are added) and `mode` for a
// file that O_CREAT makes. Returns the descriptor of a plain file; throws EInOutError with a
// Czech message when the file cannot be opened or is no plain file (then nothing is left open).
int OpenPlainFile(const std::string& path, int flags, mode_t mode = 0666);

// "<path>: není to obyčejný soubor": the refusal of a file that is not a plain file.
std::string NotPlainFileText(const std::string& path);

enum class TFileState { Missing, Plain, NotPlain, Unreadable };

// What stands at `path`, found without blocking (the file is opened for reading and closed
// again): Missing also where a part of the path is no folder; `error` gets the errno of
// Unreadable, EISDIR for a folder.
TFileState ProbeFile(const std::string& path, int* error = nullptr);

} // namespace orv
