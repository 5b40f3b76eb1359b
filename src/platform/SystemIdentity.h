#pragma once
// Who and where a program runs, for the records it keeps.

#include <string>

namespace upfold {

// The login name of the process's user (from the password database, else $USER); "" when
// unknown.
std::string LoginName();
// This machine's host name; "" when unknown.
std::string MachineName();
// This process's id.
long ProcessId();

}  // namespace upfold
