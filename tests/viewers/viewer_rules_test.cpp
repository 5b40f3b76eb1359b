// The viewers' plain rules: which file names each viewer takes, where the description file
// is, the reasons text of a reject mask and the navigator's moves.

#include <gtest/gtest.h>

#include "viewers/Navigator.h"
#include "viewers/RejectReasons.h"
#include "viewers/ViewerKind.h"

namespace upfold {
namespace {

// The remote rule takes TRIN, two characters, then .RME, with anything after it (RMEX passes). The
// reject rule takes .R with two characters of any kind, digits or not. TRIN1.RME fails both rules.
TEST(ViewerRules, NameRulesOfTheTwoViewers) {
  struct Row {
    const char* name;  // upper-cased, as the viewer compares it
    bool remote;
    bool reject;
  };
  const Row rows[] = {
      {"TRIN01.RME", true, false},  {"TRIN01.RMEX", true, false}, {"TRIN01.R01", false, true},
      {"DESC01.RME", false, false}, {"TRIN01.R07", false, true},  {"TRIN01.RXY", false, true},
      {"TRIN01.RM", false, false},  {"TRIN01.CM", false, false},  {"TRIN", false, false},
      {"", false, false},           {"TRIN1.RME", false, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(RemoteViewerKind().NameAccepted(row.name), row.remote) << row.name;
    EXPECT_EQ(RejectViewerKind().NameAccepted(row.name), row.reject) << row.name;
  }
}

// Only the file name changes, and every TRIN in it; the TRINITY folder keeps its name.
TEST(ViewerRules, DescriptionFileReplacesTrinInTheFileNameOnly) {
  EXPECT_EQ(ViewerDescPath("C:\\REMOTE\\TRIN01.RME"), "C:\\REMOTE\\DESC01.RME");
  EXPECT_EQ(ViewerDescPath("C:\\TRINITY\\TRIN01.R07"), "C:\\TRINITY\\DESC01.R07");
  EXPECT_EQ(ViewerDescPath("TRINTRIN.RME"), "DESCDESC.RME");
}

// Bits are named from the highest down: 4099 = 4096 + 2 + 1 gives three names, 17 = 16 + 1 gives
// two. A blank or missing number gives no text, and a bit with no name is shown by its value.
TEST(ViewerRules, ReasonsFromTheHighestBitDown) {
  struct Row {
    const char* unassigned2;
    const char* shown;
  };
  const Row rows[] = {
      {"+++4099", "Error: Case frozen,Case closed,case"},
      {"+++17  ", "Error: emp,case"},
      {"+++0   ", ""},
      {"+++    ", ""},
      {"+++", ""},
      {"+++4   ", "Error: pymt to Dummy case"},
      {"+++8191",
       "Error: Case frozen,hrs or amt,$,rate,hrs/units,group,Group required,date,emp,"
       "type,pymt to Dummy case,Case closed,case"},
      // Never written by the import: the known bits still read as they are.
      {"+++8193", "Error: unknown 8192,case"},
      {"+++9999", "Error: unknown 8192,$,rate,hrs/units,type,pymt to Dummy case,Case closed,case"},
      {"+++1x  ", "Error: unreadable reasons '1x'"},
      {"+++-1  ", "Error: unreadable reasons '-1'"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(RejectReasonsText(row.unassigned2), row.shown) << row.unassigned2;
}

// With 30 rows, moves stop at 0 and 29: PriorTen from 7 gives 0, and NextTen from 25 gives 29.
TEST(ViewerRules, NavigatorMovesStopAtTheEnds) {
  struct Row {
    NavButton button;
    std::uint64_t current;
    std::uint64_t target;
  };
  const Row rows[] = {
      {NavButton::First, 7, 0},     {NavButton::PriorTen, 7, 0}, {NavButton::PriorTen, 25, 15},
      {NavButton::Prior, 0, 0},     {NavButton::Next, 7, 8},     {NavButton::Next, 29, 29},
      {NavButton::NextTen, 25, 29}, {NavButton::NextTen, 3, 13}, {NavButton::Last, 3, 29},
  };
  for (const Row& row : rows)
    EXPECT_EQ(NavTarget(row.button, row.current, 30), row.target)
        << static_cast<int>(row.button) << " from " << row.current;
  // With no rows there is no target at all.
  EXPECT_FALSE(NavTarget(NavButton::First, 0, 0));
  EXPECT_FALSE(NavEnabled(NavButton::Prior, 0, 30, false));
  EXPECT_TRUE(NavEnabled(NavButton::Next, 0, 30, false));
  EXPECT_FALSE(NavEnabled(NavButton::Last, 29, 30, false));
  // Go to bookmark is enabled only when a bookmark is set, whatever the row.
  EXPECT_FALSE(NavEnabled(NavButton::GotoBookmark, 3, 30, false));
  EXPECT_TRUE(NavEnabled(NavButton::GotoBookmark, 3, 30, true));
}

}  // namespace
}  // namespace upfold
