#pragma once
// A host installation for the administration windows' logic: drive C: mapped into a
// temporary folder, C:\MFW the program folder, C:\MFW\DATA the data folder with an employee
// file, the host key in a registry file of its own, a scripted Ui and a fake clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/AppContext.h"
#include "app/HostRegistry.h"
#include "app/RunValues.h"
#include "data/KeyCatalogue.h"
#include "data/Table.h"
#include "import/VantroDM.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Registry.h"
#include "recman/DataFile.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

namespace upfold::test {

inline constexpr const char* kDosDevices =
    "\\System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices";

class WorkstationFixture : public ::testing::Test {
 protected:
  WorkstationFixture() {
    std::filesystem::create_directories(dir / "c/MFW/DATA");
    registry.WriteString(Hive::LocalMachine, kDosDevices, "C:", dir / "c");
    registry.CreateKey(Hive::LocalMachine, kHostKey);
    fs = std::make_unique<DosFs>(&registry);
    values.DataPath = "C:\\MFW\\DATA";
    values.PgmDir = "C:\\MFW";
    values.WSID = "01";
    ctx = std::make_unique<AppContext>(AppContext{registry, *fs, clock, ui, values, DateFormats{}});
    dm = std::make_unique<VantroDM>(*ctx);
    EXPECT_EQ(DataFile::Create(dir / "c/MFW/DATA/YEmpl.lf", *FileSpecFor("EMP")),
              RmStatus::Success);
  }

  void AddEmployee(const std::string& code, const std::string& first, const std::string& last) {
    Table t(*fs, "Add");
    t.SetTableName("C:\\MFW\\DATA\\YEmpl.lf;RES:EMP");
    t.Open();
    t.Append();
    t.SetAsString("Employee Code", code);
    t.SetAsString("Employee First Name", first);
    t.SetAsString("Employee Last Name", last);
    t.Post();
    t.Close();
  }

  // A file of the data folder, by name.
  std::string Data(const std::string& name) const { return dir / ("c/MFW/DATA/" + name); }
  std::string WriteData(const std::string& name, const std::string& bytes) const {
    return dir.Write("c/MFW/DATA/" + name, bytes);
  }
  std::string ReadData(const std::string& name) const { return dir.Read("c/MFW/DATA/" + name); }
  // Names in the data folder, to see that a save left no temporary file behind.
  std::size_t DataFileCount() const {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(dir / "c/MFW/DATA"))
      ++count;
    return count;
  }

  TempDir dir;
  Registry registry{dir / "registry.reg"};
  std::unique_ptr<DosFs> fs;
  FakeClock clock;
  ScriptedUi ui;
  RunValues values;
  std::unique_ptr<AppContext> ctx;
  std::unique_ptr<VantroDM> dm;
};

}  // namespace upfold::test
