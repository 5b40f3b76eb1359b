#pragma once
// Every value a program of the suite works with comes from the registry, starting with the
// office's data directory. Without a registry file, or without a data directory it names,
// there is no office to work on: the programs refuse to start instead of making a registry of
// their own or looking for files where there are none.

#include <optional>
#include <string>

namespace upfold {

class Registry;

// Nothing when the registry file exists and its value H_0 names a data directory that exists;
// otherwise the one message that says so, naming the registry file and the missing value. A
// registry file that cannot be read passes: the configuration's own reading reports it.
// Nothing is written.
std::optional<std::string> MissingOffice(const Registry& registry);

}  // namespace upfold
