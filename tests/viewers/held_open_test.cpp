// A reject file shown in the viewer is held open: an import that would reuse its number, and
// a deletion of it, are refused with a clear message, and the file keeps every reject.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "import/ImportFixture.h"
#include "import/VantroDM.h"
#include "viewers/BatchViewer.h"

namespace upfold::test {
namespace {

class HeldOpenTest : public ImportFixture {
 protected:
  HeldOpenTest() {
    AddCase("ACME", "1");
    AddEmployee("DBE", "LI", "AS");
    AddGroup("F", "CT");
  }
  std::string DataFile(const std::string& name) { return std::string(kData) + "\\" + name; }

  // Every reject number of workstation 12 taken; R37 the oldest, a real pair with one reject.
  void FillRejectNumbers() {
    const auto base = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1000);
    for (int n = 1; n <= 99; ++n) {
      char ext[8];
      std::snprintf(ext, sizeof ext, "R%02d", n);
      const std::string trin = DataFile("TRIN12." + std::string(ext));
      Create(trin, "RemBatch");
      Create(DataFile("Desc12." + std::string(ext)), "RemBatchD");
      if (n == 37) {
        Add(trin, "RemBatch", {{"ClientCode", "OLD"}, {"Unassigned2", "+++1"}});
        Add(DataFile("Desc12.R37"), "RemBatchD",
            {{"SequenceNumber", "       1"}, {"SequenceSuffix", "0"}, {"Description", "kept"}});
      }
      std::filesystem::last_write_time(HostPath(trin),
                                       base + std::chrono::hours(n == 37 ? 0 : n + 10));
    }
  }
};

TEST_F(HeldOpenTest, ImportThatWouldReuseTheShownPairStopsTheBatchAndLosesNothing) {
  FillRejectNumbers();
  AddRemote("TRIN12.RME", {{"ActualAmount", "10"}});
  AddRemote("TRIN12.RME", {{"ClientCode", "NOSUCH"}});
  VantroDM dm(*ctx);
  BatchViewer viewer(*ctx, dm, RejectViewerKind());
  ASSERT_EQ(viewer.Open(DataFile("TRIN12.R37")), ChooseResult::Shown);

  // One message, naming the file and why; not the "has deleted the oldest" one.
  ui.ExpectShow(MessageKind::Error,
                "Marrowfield was unable to delete the oldest reject file C:\\MFW\\DATA\\TRIN12.R37 "
                "and/or its matching DESC file.\r\rThe process cannot access the file because it "
                "is being used by another process.\r\rThe remote batch cannot be successfully "
                "imported at this time.\r\rPlease contact Verrin, Inc. for assistance.");
  ui.ExpectShow(MessageKind::Information, "Warning!\r\rVantro is done - there have been errors.");
  auto run = MakeRun({"TRIN12.RME"});
  run->Activate();
  EXPECT_TRUE(run->ErrorsOccurred());
  EXPECT_TRUE(ui.Done());
  // The batch stays to be imported again; the shown pair is as it was.
  EXPECT_TRUE(Exists(RemotePath("TRIN12.RME")));
  EXPECT_EQ(viewer.CountText(), "1 records ");
  viewer.Close();
  const std::vector<Record> kept = Read(DataFile("TRIN12.R37"), "RemBatch");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].at("ClientCode"), "OLD    ");
  EXPECT_EQ(Read(DataFile("Desc12.R37"), "RemBatchD").size(), 1u);
}

TEST_F(HeldOpenTest, DeletingOrReplacingTheShownPairIsRefusedUntilTheViewerCloses) {
  Create(DataFile("TRIN12.R01"), "RemBatch");
  Add(DataFile("TRIN12.R01"), "RemBatch", {{"Unassigned2", "+++1"}});
  Create(DataFile("DESC12.R01"), "RemBatchD");
  VantroDM dm(*ctx);
  BatchViewer viewer(*ctx, dm, RejectViewerKind());
  ASSERT_EQ(viewer.Open(DataFile("TRIN12.R01")), ChooseResult::Shown);
  for (const char* name : {"TRIN12.R01", "DESC12.R01"}) {
    SCOPED_TRACE(name);
    const FsResult deleted = fs->DeleteFile(DataFile(name));
    EXPECT_FALSE(deleted);
    EXPECT_EQ(deleted.message, fsmsg::kInUse);
    EXPECT_FALSE(fs->MoveFile(DataFile(name), DataFile("TRIN12.R02")));
  }
  viewer.Close();
  EXPECT_TRUE(fs->DeleteFile(DataFile("TRIN12.R01")));
  EXPECT_TRUE(fs->DeleteFile(DataFile("DESC12.R01")));
}

}  // namespace
}  // namespace upfold::test
