/*
 * Decides whether there is an office to work on by reading the registry file and its H_0 data
 * directory, and returns the message to show when either is missing.
 */
#include "app/OfficeCheck.h"

#include "app/HostRegistry.h"
#include "data/FixedText.h"
#include "platform/DosFs.h"
#include "platform/Registry.h"

namespace upfold {

std::optional<std::string> MissingOffice(const Registry& registry) {
  const std::string file = registry.FilePath();
  const std::string value = std::string("H_0 under ") + kDataPathKey;
  if (!registry.FileExists()) {
    return "The registry file " + file + " does not exist, so the data directory (" + value +
           ") is not known.";
  }
  std::optional<std::string> dataPath;
  try {
    dataPath = registry.ReadString(Hive::LocalMachine, kDataPathKey, "H_0");
  } catch (const RegistryError&) {
    // A read that throws returns nothing, just as when the office is found.
    return std::nullopt;
  }
  if (!dataPath || Trim(*dataPath).empty())
    return "The registry file " + file + " names no data directory: " + value +
           " is missing or blank.";
  const DosFs fs(&registry);
  if (!fs.DirectoryExists(*dataPath)) {
    // When the directory is missing, any drive-mapping problem DosFs reports for the path is added
    // after a blank line.
    const std::string problem = fs.DriveMappingProblem(*dataPath);
    return "The data directory " + *dataPath + " (" + value + " in the registry file " + file +
           ") does not exist." + (problem.empty() ? "" : "\r\r" + problem);
  }
  return std::nullopt;
}

}  // namespace upfold
