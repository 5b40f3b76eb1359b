// The register of imported transactions: which fields make a transaction's identity, what a
// run notes (posted transactions with their host rows, never rejects), and what is removed
// after an interrupted run's host rows were rolled back.

#include <gtest/gtest.h>

#include <set>

#include "ImportFixture.h"
#include "data/FixedText.h"
#include "data/Layout.h"
#include "import/DuplicateCheck.h"
#include "import/ImportRegister.h"
#include "recman/DataFile.h"

namespace upfold::test {
namespace {

class RegisterTest : public ImportFixture {
 protected:
  RegisterTest() {
    AddCase("ACME", "1");
    AddEmployee("DBE", "LI", "AS");
    AddGroup("F", "CT");
  }

  // The identity of the first record of a batch holding one transaction with `fields`.
  std::string IdentityOf(const std::string& batch, const Fields& fields) {
    AddRemote(batch, fields);
    Table remote(*fs, "RemoteTB");
    remote.SetTableName(RemotePath(batch) + ";RES:RemBatch");
    remote.Open();
    return TransactionIdentity(remote, RemoteWsOf(batch));
  }
};

TEST_F(RegisterTest, IdentityTakesTheTransactionsOwnFieldsAndNothingElse) {
  const Fields base{{"SequenceNumber", "       7"}, {"ActualAmount", "150"}};
  const std::string reference = IdentityOf("TRIN12.RME", base);
  EXPECT_EQ(reference.size(), 32u);
  struct Case {
    const char* what;
    std::string batch;
    Fields fields;
    bool same;
  };
  const Case cases[] = {
      {"the same, renamed", "TRIN12.001", base, true},
      {"the same, numbered without padding",
       "TRIN12.002",
       {{"SequenceNumber", "7"}, {"ActualAmount", "150"}},
       true},
      {"another grouping and entry date",
       "TRIN12.003",
       {{"SequenceNumber", "       7"},
        {"ActualAmount", "150"},
        {"GroupingCode", "DR"},
        {"StringEntryDate", "461205"}},
       true},
      {"another workstation", "TRIN13.RME", base, false},
      {"another sequence number",
       "TRIN12.004",
       {{"SequenceNumber", "       8"}, {"ActualAmount", "150"}},
       false},
      {"another amount",
       "TRIN12.005",
       {{"SequenceNumber", "       7"}, {"ActualAmount", "151"}},
       false},
      {"other hours",
       "TRIN12.006",
       {{"SequenceNumber", "       7"}, {"ActualAmount", "150"}, {"BillableHours", "2"}},
       false},
      {"another client",
       "TRIN12.007",
       {{"SequenceNumber", "       7"}, {"ActualAmount", "150"}, {"ClientCode", "BRISK"}},
       false},
      {"another date",
       "TRIN12.008",
       {{"SequenceNumber", "       7"}, {"ActualAmount", "150"}, {"StringTransDate", "461202"}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IdentityOf(c.batch, c.fields) == reference, c.same);
  }
}

// Registers written by earlier runs hold identities: the way one is made never changes. The
// SHA-256 of "12", then each field trimmed and upper case after a 0x1f, numbers as the tables
// read them.
TEST_F(RegisterTest, AnIdentityIsTheSameAsEverWritten) {
  const Fields fields{{"SequenceNumber", "       7"}, {"StringTransDate", "461201"},
                      {"ClientCode", "Acme"},         {"CaseSuffix", "1"},
                      {"EmployeeCode", "DBE"},        {"Type", "F"},
                      {"ActualHours", "1.5"},         {"ActualAmount", "150"},
                      {"BillableHours", "1.25"},      {"BillableAmount", "-12.5"}};
  EXPECT_EQ(IdentityOf("TRIN12.RME", fields), "3c086948a20e2d265fa9e70904df882c");
}

// One reader goes from record to record and from batch to batch; a packed amount that does not
// read stops it with the table's own error, as reading the field does.
TEST_F(RegisterTest, TheReaderFollowsEachRecordAndReportsAnUnreadableAmount) {
  AddRemote("TRIN12.RME", {{"SequenceNumber", "1"}, {"ActualAmount", "10"}});
  AddRemote("TRIN12.RME", {{"SequenceNumber", "2"}, {"ActualAmount", "20"}});
  AddRemote("TRIN13.RME", {{"SequenceNumber", "1"}, {"ActualAmount", "10"}});
  TransactionReader reader;
  std::vector<std::string> identities;
  for (const char* batch : {"TRIN12.RME", "TRIN13.RME"}) {
    Table remote(*fs, "RemoteTB");
    remote.SetTableName(RemotePath(batch) + ";RES:RemBatch");
    remote.Open();
    for (remote.First(); !remote.Eof(); remote.Next()) {
      const RegisterEntry e = reader.Entry(remote, RemoteWsOf(batch));
      EXPECT_EQ(e.identity, TransactionIdentity(remote, RemoteWsOf(batch)));
      EXPECT_EQ(e.sequence, remote.AsString("SequenceNumber"));
      identities.push_back(e.identity);
    }
  }
  ASSERT_EQ(identities.size(), 3u);
  EXPECT_EQ(std::set<std::string>(identities.begin(), identities.end()).size(), 3u);

  // A packed field's digits are nibbles 0-9; 0xAA is none.
  Table remote(*fs, "RemoteTB");
  remote.SetTableName(RemotePath("TRIN12.RME") + ";RES:RemBatch");
  remote.Open();
  remote.First();
  std::string damaged = remote.Record();
  const FieldDef* amount = remote.GetLayout()->Field("ActualAmount");
  ASSERT_NE(amount, nullptr);
  damaged[amount->offset] = '\xAA';
  remote.Close();
  DataFile file;
  ASSERT_EQ(file.Open(*fs->ToDataFile(RemotePath("TRIN12.RME"))), RmStatus::Success);
  std::string key, record;
  ASSERT_EQ(file.GetFirst(0, key, record), RmStatus::Success);
  ASSERT_EQ(file.Update(damaged), RmStatus::Success);
  ASSERT_EQ(file.Close(), RmStatus::Success);
  remote.Open();
  remote.First();
  EXPECT_THROW(reader.Entry(remote, "12"), TableError);
}

TEST_F(RegisterTest, ARunNotesEachPostedTransactionWithItsHostRowAndNoReject) {
  AddRemote("TRIN12.RME", {{"ActualAmount", "100"}});
  AddRemote("TRIN12.RME", {{"ClientCode", "NOSUCH"}});  // rejected
  AddRemote("TRIN12.RME", {{"ActualAmount", "200"}});
  ImportRegister reg(*fs, kData);
  std::string error;
  ASSERT_TRUE(reg.Open(true, &error)) << error;
  auto run = MakeRun({"TRIN12.RME"});
  const std::string hostId = HostFileId(*fs, std::string(kData) + "\\Trin01.s");
  ASSERT_FALSE(hostId.empty());
  run->SetRegister(&reg, 5, hostId);
  ASSERT_TRUE(run->RunVantro());
  ASSERT_FALSE(run->ErrorsOccurred());

  const std::vector<RegisterEntry> noted = reg.OfRun(5, &error);
  ASSERT_EQ(noted.size(), 2u);
  const std::vector<Record> host = HostBatch();
  for (const RegisterEntry& e : noted) {
    SCOPED_TRACE(e.sequence);
    EXPECT_EQ(e.remoteWs, "12");
    EXPECT_EQ(e.hostWs, "01");
    EXPECT_EQ(e.hostId, hostId);
    EXPECT_EQ(e.workingDate, "461211");
    ASSERT_GE(e.hostAuto, 1u);
    ASSERT_LE(e.hostAuto, host.size());
    const Record& row = host[e.hostAuto - 1];
    EXPECT_EQ(row.at("SeqNumber"), e.hostSeq);
    EXPECT_EQ(row.at("Client"), e.client);
    EXPECT_EQ(reg.Find("12", e.sequence, e.identity, &error).size(), 1u);
  }
  EXPECT_EQ(Trim(noted[0].sequence) + Trim(noted[1].sequence), "13");
  EXPECT_TRUE(reg.OfRun(4, &error).empty());
}

TEST_F(RegisterTest, ReconcileDropsEntriesAboveTheHostBatchsRowsAndKeepsAMergedBatchs) {
  ImportRegister reg(*fs, kData);
  std::string error;
  ASSERT_TRUE(reg.Open(true, &error)) << error;
  for (std::uint64_t row = 1; row <= 5; ++row) {
    RegisterEntry e;
    e.identity = "ID" + std::to_string(row);
    e.run = 3;
    e.hostWs = row == 4 ? "02" : "01";  // another workstation's run came between
    e.hostId = row == 4 ? "otherbatch" : "thisbatch";
    e.hostAuto = row == 4 ? 9 : row == 5 ? 4 : row;
    reg.Note(e);
  }
  ASSERT_TRUE(reg.Commit(&error)) << error;
  // Merged: no rows left, nothing to tell rolled back from merged, so everything stays.
  ASSERT_TRUE(reg.Reconcile("01", "thisbatch", 0, false, &error)) << error;
  EXPECT_EQ(reg.OfRun(3, &error).size(), 5u);
  // Rows 3 and 4 were rolled back: their entries go; the other workstation's entry stays.
  ASSERT_TRUE(reg.Reconcile("01", "thisbatch", 2, true, &error)) << error;
  std::vector<std::uint64_t> left;
  for (const RegisterEntry& e : reg.OfRun(3, &error)) left.push_back(e.hostAuto);
  EXPECT_EQ(left, (std::vector<std::uint64_t>{1, 2, 9}));
  // A batch started afresh took every row back: none of the host batch's entries stays.
  ASSERT_TRUE(reg.Reconcile("01", "thisbatch", 0, true, &error)) << error;
  left.clear();
  for (const RegisterEntry& e : reg.OfRun(3, &error)) left.push_back(e.hostAuto);
  EXPECT_EQ(left, (std::vector<std::uint64_t>{9}));
  ASSERT_TRUE(reg.Renumber(3, 4, &error)) << error;
  EXPECT_EQ(reg.OfRun(4, &error).size(), 1u);
  ASSERT_TRUE(reg.ForgetRun(4, &error)) << error;
  EXPECT_TRUE(reg.OfRun(4, &error).empty());
}

TEST_F(RegisterTest, AGroupIsWrittenWholeInShortTransactionsOrDroppedWhole) {
  ImportRegister reg(*fs, kData);
  std::string error;
  ASSERT_TRUE(reg.Open(true, &error)) << error;
  // Noted out of number order, as a run posts by client, more than one transaction takes.
  const std::size_t count = 2 * ImportRegister::kEntriesPerTransaction + 7;
  const auto sequence = [&](std::size_t i) { return std::to_string(i * 7919 % count + 1); };
  const auto note = [&](std::uint64_t run) {
    for (std::size_t i = 0; i < count; ++i) {
      RegisterEntry e;
      e.identity = "ID" + std::to_string(i);
      e.remoteWs = "12";
      e.sequence = sequence(i);
      e.run = run;
      e.hostWs = "01";
      e.hostAuto = i + 1;
      reg.Note(e);
    }
  };
  note(3);
  reg.Rollback();
  ASSERT_TRUE(reg.Commit(&error)) << error;
  EXPECT_TRUE(reg.OfRun(3, &error).empty());

  note(3);
  ASSERT_TRUE(reg.Commit(&error)) << error;
  std::set<std::uint64_t> rows;
  for (const RegisterEntry& e : reg.OfRun(3, &error)) rows.insert(e.hostAuto);
  EXPECT_EQ(rows.size(), count);
  for (std::size_t i : {std::size_t{0}, count / 2, count - 1}) {
    const std::vector<RegisterEntry> found =
        reg.Find("12", sequence(i), "ID" + std::to_string(i), &error);
    ASSERT_EQ(found.size(), 1u) << i;
    EXPECT_EQ(found[0].hostAuto, i + 1);
  }

  // Another workstation writing the register: the group is refused, and dropped.
  DataFile other;
  ASSERT_EQ(other.Open(HostPath(reg.DosPath())), RmStatus::Success);
  ASSERT_EQ(other.BeginTransaction(), RmStatus::Success);
  note(4);
  EXPECT_FALSE(reg.Commit(&error));
  EXPECT_FALSE(error.empty());
  ASSERT_EQ(other.EndTransaction(), RmStatus::Success);
  ASSERT_TRUE(reg.Commit(&error)) << error;
  EXPECT_TRUE(reg.OfRun(4, &error).empty());
}

// Counts, through a handle of its own, the register's entries when each mark arrives.
class RegisterCountJournal : public RecordingJournal {
 public:
  explicit RegisterCountJournal(std::string registerPath) : path_(std::move(registerPath)) {}
  void RecordDone(const RecordMark& mark) override {
    RecordingJournal::RecordDone(mark);
    DataFile file;
    std::uint64_t count = 0;
    EXPECT_EQ(file.Open(path_), RmStatus::Success);
    EXPECT_EQ(file.RecordCount(count), RmStatus::Success);
    entries.push_back(count);
  }
  std::vector<std::uint64_t> entries;

 private:
  std::string path_;
};

// A group's entries are written while the run goes on with the next group: its mark waits for
// them, so the journal never names a posted transaction the register does not hold. A write
// that fails meanwhile fails the batch at the next commit, and the batch leaves nothing.
TEST_F(RegisterTest, EntriesWrittenBehindAGroupAreThereBeforeItsMark) {
  const int records = static_cast<int>(2 * ImportRun::kGroupRecords + 30);
  for (int i = 1; i <= records; ++i)
    AddRemote("TRIN12.RME", i % 7 == 0 ? Fields{{"ClientCode", "NOSUCH"}} : Fields{});
  const std::string hostId = HostFileId(*fs, std::string(kData) + "\\Trin01.s");
  {
    ImportRegister reg(*fs, kData);
    std::string error;
    ASSERT_TRUE(reg.Open(true, &error)) << error;
    RegisterCountJournal counting(HostPath(reg.DosPath()));
    ImportRun run(*ctx, *data, view, counting, {RemotePath("TRIN12.RME")}, records);
    run.SetRegister(&reg, 1, hostId);
    ASSERT_TRUE(run.RunVantro());
    ASSERT_FALSE(run.ErrorsOccurred());
    ASSERT_GE(counting.marks.size(), 3u);
    for (std::size_t i = 0; i < counting.marks.size(); ++i) {
      const RecordMark& m = counting.marks[i];
      EXPECT_EQ(counting.entries[i], m.recordsDone - m.fileRejects) << "mark " << i;
    }
    EXPECT_EQ(counting.marks.back().recordsDone, static_cast<std::uint64_t>(records));
    EXPECT_EQ(reg.OfRun(1, &error).size(), HostBatch().size());
  }

  // Another workstation holds the register while the next batch is imported.
  const int more = static_cast<int>(ImportRun::kGroupRecords + 10);
  for (int i = 1; i <= more; ++i) AddRemote("TRIN13.RME", {});
  ImportRegister reg(*fs, kData);
  std::string error;
  ASSERT_TRUE(reg.Open(true, &error)) << error;
  const std::size_t hostRows = HostBatch().size();
  DataFile other;
  ASSERT_EQ(other.Open(HostPath(reg.DosPath())), RmStatus::Success);
  ASSERT_EQ(other.BeginTransaction(), RmStatus::Success);
  ui.ExpectShow(MessageKind::Information, "Unable to post to " + reg.DosPath() + "\r\r" +
                                              StatusText(RmStatus::FileLocked) + kContactLine);
  ImportRun run(*ctx, *data, view, journal, {RemotePath("TRIN13.RME")}, more);
  run.SetRegister(&reg, 2, hostId);
  run.RunVantro();
  EXPECT_TRUE(run.ErrorsOccurred());
  ASSERT_EQ(other.EndTransaction(), RmStatus::Success);
  EXPECT_EQ(HostBatch().size(), hostRows);
  EXPECT_TRUE(reg.OfRun(2, &error).empty());
  EXPECT_TRUE(Exists(RemotePath("TRIN13.RME")));
}

TEST_F(RegisterTest, KnownSequencesFindsTheWorkstationsNumbersWhereverTheyLie) {
  ImportRegister reg(*fs, kData);
  std::string error;
  ASSERT_TRUE(reg.Open(true, &error)) << error;
  // A long run of numbers, read on in growing chunks; numbers far apart, reached by seeking;
  // a number registered twice; the same numbers of neighbouring workstations.
  std::vector<std::pair<std::string, int>> entries;
  for (int seq = 1; seq <= 300; ++seq) entries.emplace_back("12", seq);
  for (int seq : {1000, 1002, 1002, 5000}) entries.emplace_back("12", seq);
  for (int seq : {301, 999, 1001, 4000}) entries.emplace_back("13", seq);
  for (int seq : {301, 999}) entries.emplace_back("11", seq);
  for (const auto& [ws, seq] : entries) {
    RegisterEntry e;
    e.identity = "ID";
    e.remoteWs = ws;
    e.sequence = std::to_string(seq);
    e.run = 1;
    reg.Note(e);
  }
  ASSERT_TRUE(reg.Commit(&error)) << error;

  const std::vector<std::string> batch = {"     300", "2",    "     301", "999",  "1000",
                                          "    1001", "1002", "1002",     "4000", "5001",
                                          "       1", "150",  "     299", "5000"};
  std::set<std::string> known;
  ASSERT_TRUE(reg.KnownSequences("12", batch, &known, &error)) << error;
  EXPECT_EQ(known, (std::set<std::string>{"1", "2", "150", "299", "300", "1000", "1002", "5000"}));
  known.clear();
  ASSERT_TRUE(reg.KnownSequences("14", batch, &known, &error)) << error;
  EXPECT_TRUE(known.empty());
}

TEST_F(RegisterTest, TheQuestionNamesTheCountsTheLatestRunAndItsHostBatch) {
  AddRemote("TRIN12.RME", {{"ActualAmount", "100"}});
  AddRemote("TRIN12.RME", {{"ActualAmount", "200"}});
  AddRemote("TRIN12.RME", {{"ActualAmount", "300"}});
  DuplicateFinding none;
  ASSERT_TRUE(FindDuplicates(*ctx, RemotePath("TRIN12.RME"), none));  // no register yet
  EXPECT_EQ(none.found, 0u);
  EXPECT_FALSE(Exists(std::string(kData) + "\\Upfold\\Register.dat"));

  ImportRegister reg(*fs, kData);
  std::string error;
  ASSERT_TRUE(reg.Open(true, &error)) << error;
  Table remote(*fs, "RemoteTB");
  remote.SetTableName(RemotePath("TRIN12.RME") + ";RES:RemBatch");
  remote.Open();
  for (std::uint64_t run : {2, 6}) {
    RegisterEntry e;
    e.identity = TransactionIdentity(remote, "12");
    e.remoteWs = "12";
    e.sequence = remote.AsString("SequenceNumber");
    e.run = run;
    e.workingDate = run == 2 ? "461201" : "461210";
    e.hostWs = run == 2 ? "01" : "02";
    reg.Note(e);
  }
  remote.Next();
  RegisterEntry second;
  second.identity = TransactionIdentity(remote, "12");
  second.remoteWs = "12";
  second.sequence = remote.AsString("SequenceNumber");
  second.run = 4;
  second.workingDate = "461205";
  second.hostWs = "01";
  reg.Note(second);
  ASSERT_TRUE(reg.Commit(&error));
  remote.Close();

  DuplicateFinding found;
  ASSERT_TRUE(FindDuplicates(*ctx, RemotePath("TRIN12.RME"), found));
  EXPECT_EQ(found.found, 2u);
  EXPECT_EQ(found.total, 3u);
  EXPECT_EQ(DuplicatesQuestion(*ctx, RemotePath("TRIN12.RME"), found),
            "2 of 3 transactions in C:\\REMOTE\\TRIN12.RME were already imported on 12/10/2026 "
            "(run 6, C:\\MFW\\DATA\\Trin02.s). Import them again?");
  ui.ExpectAsk(MessageKind::Question, DuplicatesQuestion(*ctx, RemotePath("TRIN12.RME"), found),
               Answer::No, Buttons::YesNoDefaultNo);
  EXPECT_FALSE(ImportDespiteDuplicates(*ctx, RemotePath("TRIN12.RME")));
}

}  // namespace
}  // namespace upfold::test
