/*
 * Prepares a temporary office for the main window: a C:\MFW\DATA folder on disk, a registry that
 * maps drive C: to it and names it under H_0, and a configuration reader that reports the same
 * path. Create then runs unless the caller turns it off.
 */
#include "support/gui/MainWindowHarness.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/HostRegistry.h"

namespace upfold::test {

MainWindowHarness::MainWindowHarness(const std::array<std::string, 6>& parameters, bool create)
    : main(registry, ui, parameters), window(main) {
  // The office the program refuses to start without: C:\MFW\DATA, named by H_0.
  std::filesystem::create_directories(dir / "c/MFW/DATA");
  registry.WriteString(Hive::LocalMachine,
                       "\\System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices",
                       "C:", dir / "c");
  registry.WriteString(Hive::LocalMachine, kDataPathKey, "H_0", "C:\\MFW\\DATA");
  main.SetConfigurationReader([](RunValues& values) {
    values.DataPath = "C:\\MFW\\DATA";
    return true;
  });
  // Runs last, once the folder, the registry values and the reader are in place.
  if (create) created = main.Create();
}

MainWindowHarness::~MainWindowHarness() = default;

void MainWindowHarness::NoControl(const char* name) {
  ADD_FAILURE() << "no control " << name;
}

}  // namespace upfold::test
