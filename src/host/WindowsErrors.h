#pragma once

// Win32 error codes as the errno values that the host layer's callers understand.
namespace dat {

int ErrnoOfWindowsError(unsigned long error);
// Of GetLastError().
int ErrnoOfLastError();

} // namespace dat
