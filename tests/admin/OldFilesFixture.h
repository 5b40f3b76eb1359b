#pragma once
// A host installation for the deletion windows: drive C: is a temporary folder with the data
// folder C:\MFW\DATA and the remote folder C:\REMOTE. Reject files and backups are real data
// files of the remote batch layout, made with the given transaction dates.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "app/RunValues.h"
#include "data/DirectAccessFiles.h"
#include "data/KeyCatalogue.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Registry.h"
#include "recman/DataFile.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

namespace upfold::test {

// The scripted Ui that also notes the buttons of every question.
class NotingUi final : public ScriptedUi {
 public:
  Answer Ask(MessageKind kind, const std::string& text, Buttons buttons) override {
    questionButtons.push_back(buttons);
    return ScriptedUi::Ask(kind, text, buttons);
  }
  std::vector<Buttons> questionButtons;
};

class OldFilesFixture : public ::testing::Test {
 protected:
  static constexpr const char* kData = "C:\\MFW\\DATA";
  static constexpr const char* kRemote = "C:\\REMOTE";

  OldFilesFixture() {
    std::filesystem::create_directories(dir / "c/MFW/DATA");
    std::filesystem::create_directories(dir / "c/REMOTE");
    registry.WriteString(Hive::LocalMachine,
                         "\\System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices",
                         "C:", dir / "c");
    fs.emplace(&registry);
    values.DataPath = kData;
    values.DefaultRemotePath = kRemote;
    ctx.emplace(AppContext{registry, *fs, clock, ui, values, DateFormats{}});
  }

  // Host path of a DOS path under C:.
  std::string Host(const std::string& dosPath) const {
    std::string rest = dosPath.substr(3);
    for (char& c : rest)
      if (c == '\\') c = '/';
    return dir / ("c/" + rest);
  }
  static std::string In(const char* folder, const std::string& name) {
    return std::string(folder) + "\\" + name;
  }

  // A file of remote batch records at a DOS path, one record per transaction date.
  void MakeBatch(const std::string& dosPath, const std::vector<std::string>& dates) {
    const std::string path = Host(dosPath);
    ASSERT_EQ(DataFile::Create(path, *FileSpecFor("RemBatch")), RmStatus::Success) << dosPath;
    DataFile file;
    ASSERT_EQ(file.Open(path), RmStatus::Success);
    ASSERT_EQ(file.BeginTransaction(), RmStatus::Success);
    for (const std::string& date : dates) {
      std::string record = Record("RemBatch", {{"ClientCode", "ACME"}, {"StringTransDate", date}});
      ASSERT_EQ(file.Insert(record), RmStatus::Success);
    }
    ASSERT_EQ(file.EndTransaction(), RmStatus::Success);
  }
  // A batch and its description file.
  void MakePair(const char* folder, const std::string& name,
                const std::vector<std::string>& dates) {
    MakeBatch(In(folder, name), dates);
    MakeDescription(folder, name);
  }
  void MakeDescription(const char* folder, const std::string& name) {
    const std::string desc = Host(In(folder, "Desc" + name.substr(4)));
    ASSERT_EQ(DataFile::Create(desc, *FileSpecFor("RemBatchD")), RmStatus::Success) << desc;
  }
  void Write(const std::string& dosPath, const std::string& content) {
    std::ofstream(Host(dosPath), std::ios::binary) << content;
  }
  bool Exists(const std::string& dosPath) const { return fs->FileExists(dosPath); }

  TempDir dir;
  Registry registry{dir / "registry.reg"};
  std::optional<DosFs> fs;
  FakeClock clock;
  NotingUi ui;
  RunValues values;
  std::optional<AppContext> ctx;
};

}  // namespace upfold::test
