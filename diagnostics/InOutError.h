#pragma once
// The error of every file operation of the program: saved games, log files, pictures, folders.

#include <stdexcept>

namespace orv {

// A file could not be opened, read or written; carries the system's message.
class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace orv
