// The backups deletion window's logic: what differs from the reject-file window (the remote
// folder, the backup names, counts shown whole, its closing message).

#include <gtest/gtest.h>

#include "OldFilesFixture.h"
#include "admin/DelImpB.h"

namespace upfold::test {
namespace {

class DelImpBTest : public OldFilesFixture {
 protected:
  std::string Remote(const std::string& name) { return In(kRemote, name); }
  DelImpB flow{*ctx};
};

TEST_F(DelImpBTest, ListsOnlyNumberedBackupsOfTheRemoteFolder) {
  // Only names with a three-digit numeric extension are expected in the list, .000 among them. The
  // two-letter, letter-bearing and R-numbered extensions made below are left out.
  MakePair(kRemote, "TRIN01.007", {"460201", "460203"});
  MakePair(kRemote, "TRIN02.000", {"460101"});
  for (const char* other : {"TRIN01.RM", "TRIN01.RME", "TRIN01.R01", "TRIN01.07", "TRIN01.0A7"})
    MakeBatch(Remote(other), {"450101"});
  // The folder as the registry may hold it: with or without its trailing backslash.
  for (const char* folder : {"C:\\REMOTE\\", "C:\\REMOTE"}) {
    SCOPED_TRACE(folder);
    // Both spellings of the folder must give the same two lines, so the listing cannot depend on
    // the trailing separator.
    flow.SetFolder(folder);
    flow.FormActivate();
    EXPECT_EQ(flow.Lines(), (std::vector<std::string>{
                                "TRIN02.000     01/01/2026 - 01/01/2026         1",
                                "TRIN01.007     02/01/2026 - 02/03/2026         2",
                            }));
  }
  // No folder handed over: nothing to list.
  flow.SetFolder("");
  flow.FormActivate();
  EXPECT_TRUE(flow.Lines().empty());
}

TEST_F(DelImpBTest, LargeCountsAreShownWholeInBothOrders) {
  // 12345 records make a five-digit count that fills its column up to the dates, with no digit cut
  // off.
  MakePair(kRemote, "TRIN01.001", std::vector<std::string>(12345, "460315"));
  MakePair(kRemote, "TRIN02.001", {"460101"});
  flow.SetFolder(kRemote);
  flow.FormActivate();
  const std::vector<std::string> byDate = {
      "TRIN02.001     01/01/2026 - 01/01/2026         1",
      "TRIN01.001     03/15/2026 - 03/15/2026     12345",
  };
  EXPECT_EQ(flow.Lines(), byDate);
  // Switching to workstation order swaps the two lines, because TRIN01 comes before TRIN02 even
  // though its dates are later.
  flow.ComboBox1Change(SortOrder::Wsid);
  EXPECT_EQ(flow.Lines(), (std::vector<std::string>{byDate[1], byDate[0]}));
}

TEST_F(DelImpBTest, ClosesAfterDeletingWithOrWithoutFailures) {
  MakePair(kRemote, "TRIN01.001", {"460101"});
  MakePair(kRemote, "TRIN01.002", {"460102"});
  flow.SetFolder(kRemote);
  flow.FormActivate();
  ui.ExpectShow(MessageKind::Information, "All selected files were successfully deleted.");
  // Deleting row 0 removes that backup and its Desc file and nothing else; the true result is what
  // closes the window.
  EXPECT_TRUE(flow.DeleteBClick({0}));
  EXPECT_FALSE(Exists(Remote("TRIN01.001")));
  EXPECT_FALSE(Exists(Remote("Desc01.001")));
  EXPECT_TRUE(Exists(Remote("TRIN01.002")));

  // With its description file gone, deleting TRIN01.002 can only half succeed. The message names
  // the missing file by its Windows path, and the window still returns true and closes.
  std::filesystem::remove(Host(Remote("Desc01.002")));
  // The list is rebuilt after the first deletion, so row 0 now names TRIN01.002.
  flow.FormActivate();
  ui.ExpectShow(MessageKind::Information,
                "The backup file C:\\REMOTE\\Desc01.002 could not be deleted.");
  EXPECT_TRUE(flow.DeleteBClick({0}));
  EXPECT_FALSE(Exists(Remote("TRIN01.002")));
}

}  // namespace
}  // namespace upfold::test
