#pragma once
// Czech texts for the system errors that a player can meet: opening, reading and writing saved
// games and logs, and running out of memory. Every message that shows a system error to a
// person (the window, orvanta-cli) takes its text from here, never from strerror or what():
// those follow the process's locale, which may be anything, C included.
//
// Pure functions; any thread.

#include <exception>
#include <string>

namespace orv {

// The Czech text of an errno value, without a full stop ("Přístup byl odepřen"). Values with
// no Czech text get the system's own text.
std::string SystemErrorText(int errnum);

// "Nedostatek paměti": the text for std::bad_alloc.
std::string OutOfMemoryText();

// "<path>: <SystemErrorText(errnum)>", the form of every file error the program shows.
std::string FileErrorText(const std::string& path, int errnum);

// The text to show for an exception: OutOfMemoryText() for std::bad_alloc, the Czech text of
// the code for a std::system_error of the system's errno codes (a filesystem error also names
// its path), InternalErrorText() for the standard library's other errors (their what() is
// English), what() for the rest: the program's own errors, runtime_errors with Czech messages.
std::string ExceptionText(const std::exception& e);

// "Vnitřní chyba programu": an error inside the program that the library describes in English.
std::string InternalErrorText();

} // namespace orv
