// The name rules of reject files and of backups of imported batches: the only files the
// import reuses and the deletion windows delete.

#include <gtest/gtest.h>

#include "import/RejectAndBackupNames.h"

namespace upfold {
namespace {

// A reject name is a six-character TRIN stem in any case with extension R and two digits from 01
// to 99. A backup is the same stem with exactly three digits, 000 and 999 included. DESC stems,
// shorter stems and other extensions are neither.
TEST(RejectAndBackupNames, WhichNamesAreRejectFilesAndWhichAreBackups) {
  struct Row {
    const char* name;
    bool reject;
    bool backup;
  };
  const Row rows[] = {
      {"TRIN01.R01", true, false},   {"trin01.r99", true, false},   {"TRINAB.R07", true, false},
      {"TRIN01.R00", false, false},  {"TRIN01.RME", false, false},  {"TRIN01.RXY", false, false},
      {"TRIN01.R1", false, false},   {"TRIN01.R100", false, false}, {"DESC01.R01", false, false},
      {"TRIN.S.R01", false, false},  {"Trin01.s", false, false},    {"TRIN1.R01", false, false},
      {"TRIN01.007", false, true},   {"TRIN01.000", false, true},   {"trin01.999", false, true},
      {"TRIN01.RM", false, false},   {"TRIN01.07", false, false},   {"TRIN01.0A7", false, false},
      {"TRIN01.1000", false, false}, {"DESC01.001", false, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(IsRejectFileName(row.name), row.reject) << row.name;
    EXPECT_EQ(IsBatchBackupName(row.name), row.backup) << row.name;
  }
}

// RejectFileName pads the number to two digits. IsRejectFileNameOf compares the whole stem without
// regard to case. StemOf keeps a name that begins with its dot whole. PairedDescFileName replaces
// the stem's first four letters with "Desc" and keeps the rest and the extension.
TEST(RejectAndBackupNames, RejectFilesOfOneStem) {
  EXPECT_EQ(RejectFileName("TRIN01", 7), "TRIN01.R07");
  EXPECT_EQ(RejectFileName("TRIN01", 99), "TRIN01.R99");
  EXPECT_TRUE(IsRejectFileNameOf("TRIN01", "trin01.R42"));
  EXPECT_FALSE(IsRejectFileNameOf("TRIN01", "TRIN02.R42"));
  EXPECT_FALSE(IsRejectFileNameOf("TRIN01", "TRIN01.RME"));
  EXPECT_FALSE(IsRejectFileNameOf("TRIN01", "TRIN01X.R42"));
  EXPECT_EQ(StemOf("TRIN01.RME"), "TRIN01");
  EXPECT_EQ(StemOf(".RME"), ".RME");
  EXPECT_EQ(PairedDescFileName("TRIN01.R07"), "Desc01.R07");
  EXPECT_EQ(PairedDescFileName("TRIN01.005"), "Desc01.005");
}

}  // namespace
}  // namespace upfold
