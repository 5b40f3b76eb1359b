/*
 * Reports the user, host name and process id from POSIX calls, giving empty strings where these
 * are unavailable.
 */
#include "platform/SystemIdentity.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace upfold {

std::string LoginName() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  const char* user = std::getenv("USER");
  return user ? user : "";
}

std::string MachineName() {
  char name[256] = {};
  // Passing one byte less than the buffer keeps the last byte zero, so even a truncated name stays
  // terminated.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

long ProcessId() {
  return static_cast<long>(::getpid());
}

}  // namespace upfold
