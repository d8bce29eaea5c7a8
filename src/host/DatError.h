#pragma once

#include <stdexcept>
#include <string>

namespace dat {

// The one error type of the core: its message is written for the user
// ("ART.DAT: the index at byte 1204 claims 900 entries ..."). The editor shows it
// in a message box, dat-tool prints it on stderr.
class DatError : public std::runtime_error {
public:
    explicit DatError(const std::string& message) : std::runtime_error(message) {}
};

// A read the system failed (as opposed to the end of a file, which reads as zeros). It
// fails the whole command: a batch that leaves out pictures it cannot draw does not
// leave out one it could not read.
class ReadError : public DatError {
public:
    using DatError::DatError;
};

} // namespace dat
