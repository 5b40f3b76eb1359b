#pragma once
// Drive letters of a test's own registry: the DOS Devices values through which DosFs maps a
// drive to a host folder.

#include <string>

#include "platform/Registry.h"

namespace upfold::test {

inline constexpr const char* kDosDevicesKey =
    "\\System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices";

// drive: "C:" and the like.
inline void MapDrive(Registry& registry, const std::string& drive, const std::string& hostFolder) {
  registry.WriteString(Hive::LocalMachine, kDosDevicesKey, drive, hostFolder);
}

}  // namespace upfold::test
