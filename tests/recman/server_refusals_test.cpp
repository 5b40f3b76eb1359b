// Writes that the database server refuses (a full disk, an I/O error), at the statement or at
// the commit, give the cause as a status, keep nothing, and leave the handle working.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "RecmanSupport.h"
#include "ServerSession.h"
#include "recman/DataFile.h"

namespace upfold::test {
namespace {

TEST(ServerRefusals, ARefusedWriteGivesItsCauseAndTheHandleGoesOn) {
  const FileHome home(Backend::Postgres);
  if (!home.Available()) GTEST_SKIP() << "no test database: UPFOLD_TEST_DATABASE is not set";
  ServerSession server(home.Uri());
  ASSERT_TRUE(server.Connected()) << server.Error();
  const auto sql = [&server](const std::string& text) { return server.Sql(text); };

  struct Case {
    const char* what;
    const char* state;   // raised by a trigger on the record table
    bool atCommit;       // the trigger deferred to the commit
    bool inTransaction;  // the delete inside BeginTransaction/EndTransaction
    RmStatus erase;
    RmStatus end;  // EndTransaction's, in a transaction
  };
  const Case cases[] = {
      {"full disk at the statement", "53100", false, false, RmStatus::DiskFull, {}},
      {"I/O error at the statement", "58030", false, false, RmStatus::IoError, {}},
      // The write's own transaction commits with it, in the same round trip.
      {"full disk at the commit", "53100", true, false, RmStatus::DiskFull, {}},
      {"I/O error at the commit", "58030", true, false, RmStatus::IoError, {}},
      {"full disk at the end of a transaction", "53100", true, true, RmStatus::Success,
       RmStatus::DiskFull},
      {"I/O error at the end of a transaction", "58030", true, true, RmStatus::Success,
       RmStatus::TransactionError},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string locator = home / ("REFUSED" + std::to_string(++n) + ".DAT");
    ASSERT_EQ(DataFile::Create(locator, SampleSpec()), RmStatus::Success) << c.what;
    DataFile file;
    ASSERT_EQ(file.Open(locator), RmStatus::Success) << c.what;
    std::string record = Sample{.name = "first", .code = "A1"}.Record();
    ASSERT_EQ(file.Insert(record), RmStatus::Success) << c.what;

    const std::string path = ParseDatabaseLocator(locator).value().path;
    const std::string table =
        "rm_record_" + sql("SELECT file_id FROM rm_file WHERE path = '" + path + "'");
    sql("CREATE FUNCTION pg_temp.refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
        " RAISE EXCEPTION 'refused' USING ERRCODE = '" +
        std::string(c.state) + "'; END $$");
    sql("CREATE CONSTRAINT TRIGGER refuse AFTER DELETE ON " + table +
        (c.atCommit ? " DEFERRABLE INITIALLY DEFERRED" : "") +
        " FOR EACH ROW EXECUTE FUNCTION pg_temp.refuse()");

    if (c.inTransaction) {
      ASSERT_EQ(file.BeginTransaction(), RmStatus::Success) << c.what;
    }
    EXPECT_EQ(file.Delete(), c.erase) << c.what;
    if (c.inTransaction) {
      EXPECT_EQ(file.EndTransaction(), c.end) << c.what;
    }
    sql("DROP TRIGGER refuse ON " + table + "; DROP FUNCTION pg_temp.refuse()");

    // Nothing of the refused write was kept, and the same handle reads and writes on.
    std::string key;
    ASSERT_EQ(file.GetFirst(1, key, record), RmStatus::Success) << c.what;
    EXPECT_EQ(record.substr(4, 6), "first ") << c.what;
    EXPECT_EQ(file.Delete(), RmStatus::Success) << c.what;
    EXPECT_EQ(file.GetFirst(1, key, record), RmStatus::EndOfFile) << c.what;
  }
}

// An insert that cannot meet a duplicate goes to the server without waiting: its refusal
// answers at the end of the transaction, with its cause, and nothing of it is kept.
TEST(ServerRefusals, AnInsertRefusedAfterItReturnedGivesItsCauseAtTheEnd) {
  const FileHome home(Backend::Postgres);
  if (!home.Available()) GTEST_SKIP() << "no test database: UPFOLD_TEST_DATABASE is not set";
  ServerSession server(home.Uri());
  ASSERT_TRUE(server.Connected()) << server.Error();
  FileSpec fileSpec = SampleSpec();
  fileSpec.keys.pop_back();  // no unique key but the auto-increment one
  const std::pair<const char*, RmStatus> cases[] = {{"53100", RmStatus::DiskFull},
                                                    {"58030", RmStatus::IoError}};
  int n = 0;
  for (const auto& [state, end] : cases) {
    const std::string locator = home / ("LATE" + std::to_string(++n) + ".DAT");
    ASSERT_EQ(DataFile::Create(locator, fileSpec), RmStatus::Success) << state;
    DataFile file;
    ASSERT_EQ(file.Open(locator), RmStatus::Success) << state;
    std::string record = Sample{.name = "first"}.Record();
    ASSERT_EQ(file.Insert(record), RmStatus::Success) << state;

    const std::string path = ParseDatabaseLocator(locator).value().path;
    const std::string table =
        "rm_record_" + server.Sql("SELECT file_id FROM rm_file WHERE path = '" + path + "'");
    server.Sql(
        "CREATE FUNCTION pg_temp.refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
        " RAISE EXCEPTION 'refused' USING ERRCODE = '" +
        std::string(state) + "'; END $$");
    server.Sql("CREATE CONSTRAINT TRIGGER refuse AFTER INSERT ON " + table +
               " FOR EACH ROW EXECUTE FUNCTION pg_temp.refuse()");
    ASSERT_EQ(file.BeginTransaction(), RmStatus::Success) << state;
    record = Sample{.name = "second"}.Record();
    EXPECT_EQ(file.Insert(record), RmStatus::Success) << state << ": not waited for";
    record = Sample{.name = "third"}.Record();
    const RmStatus after = file.Insert(record);
    EXPECT_TRUE(after == RmStatus::Success || after == RmStatus::TransactionError) << state;
    EXPECT_EQ(file.EndTransaction(), end) << state;
    server.Sql("DROP TRIGGER refuse ON " + table + "; DROP FUNCTION pg_temp.refuse()");

    // Nothing of the transaction was kept, and the same handle writes on.
    std::uint64_t count = 0;
    ASSERT_EQ(file.RecordCount(count), RmStatus::Success) << state;
    EXPECT_EQ(count, 1u) << state;
    ASSERT_EQ(file.BeginTransaction(), RmStatus::Success) << state;
    record = Sample{.name = "fourth"}.Record();
    ASSERT_EQ(file.Insert(record), RmStatus::Success) << state;
    ASSERT_EQ(file.EndTransaction(), RmStatus::Success) << state;
    std::string key;
    ASSERT_EQ(file.GetLast(0, key, record), RmStatus::Success) << state;
    EXPECT_EQ(NameOf(record), "fourth") << state;
  }
}

}  // namespace
}  // namespace upfold::test
