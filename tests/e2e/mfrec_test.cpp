// mfrec run as a program: create, load, dump and stat on files in a temporary folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "data/Layout.h"
#include "data/RecordField.h"
#include "recman/DataFile.h"
#include "support/TempDir.h"

namespace upfold {
namespace {

using nlohmann::json;

// Outcome of one mfrec run: the exit code (-1 when the process did not exit normally, for example
// when a signal ended it) and everything it wrote to standard output and standard error.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Wraps text in single quotes for the shell, and writes each embedded quote as '\'' (close,
// escaped quote, reopen). For example, it's becomes 'it'\''s', so spaces, backslashes and quotes
// in DOS paths reach mfrec unchanged.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The built program: under UPFOLD_BINARY_DIR, or else found from this test's own place in
// the build folder (tests/e2e/e2e_tests).
std::string MfrecPath() {
  // The environment variable wins; the /proc path below is used only when it is unset.
  if (const char* binary = std::getenv("UPFOLD_BINARY_DIR"))
    return std::string(binary) + "/tools/mfrec/mfrec";
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  // Three parent_path steps climb from <build>/tests/e2e/e2e_tests to tests/e2e, then tests, then
  // <build>.
  return (self.parent_path().parent_path().parent_path() / "tools/mfrec/mfrec").string();
}

// Splits on '\n'. A trailing newline adds no empty last entry, so "a\nb\n" gives two lines and ""
// gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each test gets a fresh temporary folder, and the YCase layout is looked up once, for building
// expected records.
class MfrecTest : public testing::Test {
 protected:
  // Runs mfrec with the arguments, `input` on standard input.
  Result Run(const std::vector<std::string>& args, const std::string& input = "") {
    // The whole command goes through the shell, so every part is quoted. Standard input is a file
    // written into the test folder, and both outputs go to files there.
    std::string command = Quote(MfrecPath());
    for (const std::string& arg : args) command += " " + Quote(arg);
    // The stdin, stdout and stderr files are overwritten on each run, so a Result must be read
    // before the next Run.
    command += " <" + Quote(dir.Write("stdin", input)) + " >" + Quote(dir / "stdout") + " 2>" +
               Quote(dir / "stderr");
    Result result;
    // std::system returns a wait status, not the exit code. WEXITSTATUS extracts the code only
    // when WIFEXITED reports a normal exit.
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = dir.Read("stdout");
    result.err = dir.Read("stderr");
    return result;
  }

  // The JSON of a record with every field empty, with `given` laid over it.
  static json EmptyJson(const Layout& layout, const json& given) {
    // Text fields default to their full length in spaces, Date fields to null and every other type
    // to 0, matching what dump prints for an untouched record.
    json object = json::object();
    for (const FieldDef& field : layout.fields) {
      const std::string name(field.name);
      if (field.type == FieldType::Text)
        object[name] = std::string(field.length, ' ');
      else if (field.type == FieldType::Date)
        object[name] = nullptr;
      else
        object[name] = 0;
    }
    // Keys in `given` replace the defaults. A key absent from the layout would be added, which
    // would make the comparison fail.
    object.update(given);
    return object;
  }

  test::TempDir dir;
  const Layout& ycase = *FindLayout("YCase");
};

// SMITH is loaded first and gets AutoIncrement 1; ADAMS gets 2.
TEST_F(MfrecTest, CreateLoadAndDumpCasesInKeyOrder) {
  const std::string file = dir / "YCase.lf";
  ASSERT_EQ(Run({"create", file, "YCase"}).status, 0);
  const std::string input =
      R"({"Client Code": "SMITH", "Case Suffix": "      2", "Description Line 1": "Smith estate – Müller", "Fee Budget $": 1500.5, "Threshhold": 90, "Date Opened": "461201"})"
      "\n"
      R"({"Client Code": "ADAMS", "Case Suffix": "     10", "Billing Rate Code": "R1", "CTD fee hours": -12.25})"
      "\n";
  // The layout is named "ycase" here and "YCASE" in the dump below; both runs succeed, so layout
  // names match without regard to case.
  const Result load = Run({"load", file, "ycase"}, input);
  ASSERT_EQ(load.status, 0) << load.err;
  EXPECT_EQ(load.err, "");

  // Key 1 is Client Code followed by Case Suffix (see the stat test), so ADAMS comes before SMITH
  // even though it was loaded second.
  const Result dump = Run({"dump", file, "YCASE", "--key", "1"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  const std::vector<std::string> lines = Lines(dump.out);
  ASSERT_EQ(lines.size(), 2u) << dump.out;
  // "ADAMS" is padded with two spaces to the 7-character Client Code field. Fields the input left
  // out come back as empty defaults. Because parsed JSON compares without regard to key order, the
  // raw line is also checked as a prefix below.
  EXPECT_EQ(json::parse(lines[0]), EmptyJson(ycase, {{"AutoIncrement", 2},
                                                     {"Client Code", "ADAMS  "},
                                                     {"Case Suffix", "     10"},
                                                     {"Billing Rate Code", "R1"},
                                                     {"CTD fee hours", -12.25}}));
  // The 21-character description plus 29 spaces fills the 50-character field. The 1500.5 budget
  // and the "461201" date come back exactly as loaded.
  EXPECT_EQ(
      json::parse(lines[1]),
      EmptyJson(ycase, {{"AutoIncrement", 1},
                        {"Client Code", "SMITH  "},
                        {"Case Suffix", "      2"},
                        {"Description Line 1", "Smith estate – Müller" + std::string(29, ' ')},
                        {"Fee Budget $", 1500.5},
                        {"Threshhold", 90},
                        {"Date Opened", "461201"}}));
  // Fields come in record order.
  EXPECT_EQ(lines[0].rfind(R"({"AutoIncrement":2,"Client Code":"ADAMS  ","Case Suffix":)", 0), 0u);

  // Key 0 is the order of loading.
  const std::vector<std::string> byAuto = Lines(Run({"dump", file, "YCase"}).out);
  // With no --key, dump uses key 0, the autoincrement, so SMITH (1) comes first.
  ASSERT_EQ(byAuto.size(), 2u);
  EXPECT_EQ(json::parse(byAuto[0])["Client Code"], "SMITH  ");

  // Texts are stored as Windows-1252 bytes.
  DataFile data;
  // Opens the file directly through the record manager, without mfrec, to inspect the stored
  // bytes.
  ASSERT_EQ(data.Open(file), RmStatus::Success);
  std::string key, record;
  // The first record on key 0 is SMITH, the record that holds the description.
  ASSERT_EQ(data.GetFirst(0, key, record), RmStatus::Success);
  // In Windows-1252 each of the 21 characters takes exactly one byte, so the first 21 bytes hold
  // the whole text.
  EXPECT_EQ(FieldBytes(record, *ycase.Field("Description Line 1")).substr(0, 21),
            "Smith estate \x96 M\xFCller");
}

TEST_F(MfrecTest, StatShowsLengthCountAndKeys) {
  const std::string file = dir / "YCase.lf";
  ASSERT_EQ(Run({"create", file, "YCase"}).status, 0);
  // An empty object and a Client Code of "B" give different key-1 values (blank versus "B"), so
  // both load under the unique key.
  ASSERT_EQ(Run({"load", file, "YCase"}, "{}\n{\"Client Code\": \"B\"}\n").status, 0);
  const Result stat = Run({"stat", file});
  EXPECT_EQ(stat.status, 0);
  // Key 0 is a 4-byte autoincrement at offset 0. Key 1 has two 7-byte string segments, at offsets
  // 4 and 11, which together make 4 + 7 = 11 and 11 + 7 = 18 bytes of key space.
  EXPECT_EQ(stat.out,
            "record length 439\n"
            "records 2\n"
            "keys 2\n"
            "key 0 unique: offset 0 length 4 autoinc\n"
            "key 1 unique: offset 4 length 7 string, offset 11 length 7 string\n");

  // create never replaces a file.
  const Result again = Run({"create", file, "YCase"});
  // A refused operation exits with 1, while usage errors exit with 2 (see UsageErrors). Status 59
  // is the record manager's answer when the file already exists.
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("Btrieve status 59"), std::string::npos) << again.err;
  // The record count is unchanged, so the refused create left the file untouched.
  EXPECT_EQ(Lines(Run({"stat", file}).out)[1], "records 2");
}

// DOS paths reach data files through the registry's drive letters: a folder drive, a database
// drive (when the test run has its database) and a drive that is not mapped.
TEST_F(MfrecTest, DosPathsAreResolvedThroughTheRegistrysDrives) {
  // The folder is created in upper case, while the paths below use lower case, so path components
  // must resolve without regard to case.
  std::filesystem::create_directories(dir / "c/MFW/DATA");
  // Registry export text with CRLF line endings; its DOS Devices key maps each drive letter to a
  // host folder.
  std::string registry =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices]\r\n"
      "\"C:\"=\"" +
      dir / "c" + "\"\r\n";
  // The M: drive, and the second file on it, exist only when the run has a database. The folder
  // name carries this process's id, so it differs between processes.
  const char* database = std::getenv("UPFOLD_TEST_DATABASE");
  if (database != nullptr) registry += "\"M:\"=\"" + std::string(database) + "\"\r\n";
  ::setenv("MARROWFIELD_REGISTRY", dir.Write("registry.reg", registry).c_str(), 1);

  std::vector<std::string> files = {"c:\\mfw\\data\\YCase.lf"};
  if (database != nullptr)
    files.push_back("M:\\T" + std::to_string(::getpid()) + "\\DATA\\YCase.lf");
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ASSERT_EQ(Run({"create", file, "YCase"}).status, 0);
    ASSERT_EQ(
        Run({"load", file, "YCase"}, "{\"Client Code\": \"SMITH\"}\n{\"Client Code\": \"ADAMS\"}\n")
            .status,
        0);
    // Upper-casing the whole path, drive letter included, must still reach the file that was just
    // created.
    std::string other = file;  // the same file in another case
    for (char& c : other) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const Result dump = Run({"dump", other, "YCase", "--key", "1"});
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::vector<std::string> lines = Lines(dump.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[0])["Client Code"], "ADAMS  ");
    // The second line by key 1 is SMITH, which was loaded first and so holds AutoIncrement 1.
    EXPECT_EQ(json::parse(lines[1])["AutoIncrement"], 1);
    EXPECT_EQ(Lines(Run({"stat", file}).out)[1], "records 2");
    // The differently cased path names the existing file, so create is refused just as in the stat
    // test.
    const Result again = Run({"create", other, "YCase"});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("Btrieve status 59"), std::string::npos) << again.err;
  }
  // The file was placed in the folder created above, not in a new lower-case folder.
  EXPECT_TRUE(std::filesystem::exists(dir / "c/MFW/DATA/YCase.lf"));

  // Q: has no entry in the registry, so even stat fails with exit code 1 and names the path.
  const Result unmapped = Run({"stat", "Q:\\x.lf"});
  EXPECT_EQ(unmapped.status, 1);
  EXPECT_EQ(unmapped.err, "mfrec: the drive of Q:\\x.lf is not mapped in the registry\n");
  ::unsetenv("MARROWFIELD_REGISTRY");
}

TEST_F(MfrecTest, BadInputIsRefusedWithLineAndField) {
  const std::string good = R"({"Client Code": "GOOD"})";
  // `what` labels the trace, and `message` must be the start of stderr.
  struct Case {
    const char* what;
    std::string input;
    std::string message;
  };
  const Case cases[] = {
      {"bad JSON", good + "\n{\"Client Code\": \"X\"\n", "mfrec: line 2: not valid JSON"},
      {"not an object", good + "\n[1, 2]\n", "mfrec: line 2: not a JSON object"},
      {"unknown field", good + "\n\n{\"Client code\": \"X\"}\n",
       "mfrec: line 3, field \"Client code\": no such field in layout YCase (did you mean "
       "\"Client Code\"?)"},
      {"text too long", "{\"Case Suffix\": \"12345678\"}\n" + good,
       "mfrec: line 1, field \"Case Suffix\": text of 8 characters is longer than the field (7)"},
      {"number too big", good + "\n{\"Fee Budget $\": 1000000000}\n",
       "mfrec: line 2, field \"Fee Budget $\": 1000000000 does not fit the field (11 digits, 2 "
       "decimals)"},
      {"text for a number", good + "\n{\"Fee Budget $\": \"12\"}\n",
       "mfrec: line 2, field \"Fee Budget $\": takes a number"},
      {"outside Windows-1252", good + "\n{\"Client Code\": \"\xE6\x97\xA5\"}\n",
       "mfrec: line 2, field \"Client Code\": holds a character that Windows-1252 cannot hold"},
      {"number beyond a double", good + "\n{\"Fee Budget $\": 1e400}\n",
       "mfrec: line 2: not valid JSON at character 22"},
      {"bad field, then bad JSON", good + "\n{\"Nope\": 1, \n", "mfrec: line 2: not valid JSON"},
      {"object as a value", good + "\n{\"Client Code\": {\"A\": 1}}\n",
       "mfrec: line 2, field \"Client Code\": takes a text"},
  };
  // A fresh folder per case means a case that wrongly wrote records cannot affect the next one.
  // The run's stdin and output files still live in `dir`.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir fresh;
    const std::string file = fresh / "YCase.lf";
    ASSERT_EQ(Run({"create", file, "YCase"}).status, 0);
    const Result load = Run({"load", file, "YCase"}, c.input);
    EXPECT_EQ(load.status, 1);
    // The message must start stderr; the note that nothing was written follows it.
    EXPECT_EQ(load.err.rfind(c.message, 0), 0u) << load.err;
    EXPECT_NE(load.err.find("nothing was written"), std::string::npos) << load.err;
    // An empty dump shows that even the good line in each input was not stored.
    EXPECT_EQ(Run({"dump", file, "YCase"}).out, "");
  }
}

TEST_F(MfrecTest, ALoadThatFailsPartWayWritesTheOthersOrNothingAsDocumented) {
  const std::string file = dir / "YCase.lf";
  ASSERT_EQ(Run({"create", file, "YCase"}).status, 0);
  // The file starts with one record, A.
  ASSERT_EQ(Run({"load", file, "YCase"}, "{\"Client Code\": \"A\"}\n").status, 0);

  // A record the record manager refuses is reported; the rest are written together.
  const Result refused = Run({"load", file, "YCase"},
                             "{\"Client Code\": \"B\"}\n{\"Client Code\": \"A\"}\n"
                             "\n{\"Client Code\": \"C\"}\n{\"Client Code\": \"B\"}\n");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(Lines(refused.err),
            (std::vector<std::string>{"mfrec: line 2: record not written: Btrieve status 5 (" +
                                          std::string(StatusText(RmStatus::DuplicateKey)) + ")",
                                      "mfrec: line 5: record not written: Btrieve status 5 (" +
                                          std::string(StatusText(RmStatus::DuplicateKey)) + ")",
                                      "mfrec: 2 of 4 records were not written to " + file}));
  const std::string written = Run({"dump", file, "YCase", "--key", "1"}).out;
  // A, B and C are now stored, and C sorts last by client code.
  ASSERT_EQ(Lines(written).size(), 3u);
  EXPECT_EQ(json::parse(Lines(written)[2])["Client Code"], "C      ");

  // A bad line anywhere writes nothing, however many good lines come before it.
  std::string input;
  // 300 good lines come first; the final line gives a number where a text is expected, so the
  // whole input is rejected before any write.
  for (int n = 0; n < 300; ++n) input += "{\"Client Code\": \"N" + std::to_string(n) + "\"}\n";
  const Result bad = Run({"load", file, "YCase"}, input + "{\"Client Code\": 5}\n");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("nothing was written"), std::string::npos) << bad.err;
  EXPECT_EQ(Run({"dump", file, "YCase", "--key", "1"}).out, written);
}

// A load killed while it writes leaves the file as it was. The kill comes as the load first
// writes into the file itself, with its transaction under way: it is large enough that the
// storage must write pages out long before it ends.
TEST_F(MfrecTest, AKilledLoadLeavesTheFileAsBefore) {
  // The file is seeded with two records; after the kill, the dump must still match `before`.
  const std::string file = dir / "TRIN12.RME";
  ASSERT_EQ(Run({"create", file, "RemBatch"}).status, 0);
  ASSERT_EQ(Run({"load", file, "RemBatch"},
                "{\"ClientCode\": \"KEPT\"}\n{\"ClientCode\": \"ALSO\", \"Fees\": 12.5}\n")
                .status,
            0);
  const std::string before = Run({"dump", file, "RemBatch"}).out;
  std::string input;
  // 40000 lines, with client codes repeating every 997 lines and every sequence number different,
  // make the load long enough to be caught mid-write.
  for (int n = 0; n < 40000; ++n)
    input += "{\"ClientCode\": \"C" + std::to_string(n % 997) +
             "\", \"EmployeeCode\": \"E1\", \"ActualHours\": 1.25, \"SequenceNumber\": \"" +
             std::to_string(n) + "\"}\n";
  const std::string inputPath = dir.Write("big.jsonl", input);

  // The watch is registered before the fork, so the child's first modification of the file cannot
  // happen unobserved.
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, file.c_str(), IN_MODIFY), 0);
  const std::string mfrec = MfrecPath();
  // fork and exec are used instead of Run because the parent needs the child's pid to kill it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child reads the large input and discards its output. _exit(127) ends it if exec fails,
    // without running the test framework's cleanup.
    const int in = ::open(inputPath.c_str(), O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execl(mfrec.c_str(), "mfrec", "load", file.c_str(), "RemBatch", nullptr);
    ::_exit(127);
  }
  pollfd event{watch, POLLIN, 0};
  // Waits up to 120000 ms, that is 2 minutes, for the first IN_MODIFY event; poll returns 1 once
  // the watch descriptor is readable.
  const bool modified = ::poll(&event, 1, 120000) == 1;
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(watch);
  ASSERT_TRUE(modified) << "the load never wrote into the file";
  // If the child exited on its own, the load finished (or failed) before the kill, and the checks
  // below would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the load ended before it was killed";
  // A journal beside the data file shows that the kill interrupted a transaction in progress.
  EXPECT_TRUE(std::filesystem::exists(file + "-journal")) << "killed with its journal in place";

  // The next run sees only the two original records, and after it the journal no longer exists.
  EXPECT_EQ(Run({"dump", file, "RemBatch"}).out, before);
  EXPECT_EQ(Lines(Run({"stat", file}).out).at(1), "records 2");
  EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
}

// Many records, in runs longer than a dump reads at once, with every kind of text: loading
// the dump reproduces them, and each dumped line is exactly JSON's own compact form of it.
TEST_F(MfrecTest, LoadingADumpReproducesTheRecords) {
  const std::string first = dir / "a.rme", second = dir / "b.rme";
  ASSERT_EQ(Run({"create", first, "RemBatch"}).status, 0);
  ASSERT_EQ(Run({"create", second, "RemBatch"}).status, 0);
  const std::string texts[] = {"PLAIN",           "quo\\\"te", "back\\\\s",   "t\\tab", "c\\u0001x",
                               "\\u00e9t\\u00e9", "\\u20ac5",  "\\u0041SCII", "sp  ace"};
  std::string input;
  // Line n uses texts[n % 9], suffix n % 13 and an amount built from (n*37 - 9000) and n % 100; n
  // = 250 gives 250.50, and n = 1 gives -8963.1. The date is null when n % 5 == 0; otherwise month
  // n % 12 + 1 is zero-padded below 10, so n = 8 gives 09. Every 50th line sets AutoInc to 5000 +
  // n.
  for (int n = 0; n < 700; ++n) {
    input +=
        "{\"ClientCode\": \"" + texts[n % 9] + "\", \"CaseSuffix\": \"" + std::to_string(n % 13) +
        "\", \"ActualAmount\": " + std::to_string(n * 37 - 9000) + "." + std::to_string(n % 100) +
        ", \"ActualHours\": " + std::to_string(n % 7) + ".25, \"TransactionDate\": " +
        (n % 5
             ? "\"2026-" + std::string(n % 12 < 9 ? "0" : "") + std::to_string(n % 12 + 1) + "-15\""
             : std::string("null")) +
        (n % 50 == 0 ? ", \"AutoInc\": " + std::to_string(5000 + n) : std::string()) + "}\n";
  }
  const Result load = Run({"load", first, "RemBatch"}, input);
  ASSERT_EQ(load.status, 0) << load.err;
  // Each of keys 0, 1 and 3 must list all 700 records.
  for (const char* key : {"0", "1", "3"}) {
    SCOPED_TRACE(std::string("key ") + key);
    const Result dump = Run({"dump", first, "RemBatch", "--key", key});
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::vector<std::string> lines = Lines(dump.out);
    ASSERT_EQ(lines.size(), 700u);
    // ordered_json keeps key order, so a compact re-dump must equal the line byte for byte.
    for (const std::string& line : lines)
      ASSERT_EQ(nlohmann::ordered_json::parse(line).dump(), line);
    // Loaded again (in this key's order, numbers and all), the file dumps the same.
    std::filesystem::remove(second);
    ASSERT_EQ(Run({"create", second, "RemBatch"}).status, 0);
    ASSERT_EQ(Run({"load", second, "RemBatch"}, dump.out).status, 0);
    EXPECT_EQ(Run({"dump", second, "RemBatch", "--key", key}).out, dump.out);
    EXPECT_EQ(Run({"dump", second, "RemBatch"}).out, Run({"dump", first, "RemBatch"}).out);
  }
  const std::vector<std::string> byClient =
      Lines(Run({"dump", first, "RemBatch", "--key", "1"}).out);
  // Client codes in the order of their Windows-1252 bytes.
  EXPECT_EQ(json::parse(byClient.front())["ClientCode"], "ASCII  ");
  // In byte order, the upper-case ASCII text comes first and the é-led text last. Its 3 characters
  // are padded with 4 spaces to 7.
  EXPECT_EQ(json::parse(byClient.back())["ClientCode"], "\u00e9t\u00e9    ");
}

TEST_F(MfrecTest, DumpLoadsBackToTheSameRecords) {
  const std::string first = dir / "a.rme", second = dir / "b.rme";
  ASSERT_EQ(Run({"create", first, "RemBatch"}).status, 0);
  ASSERT_EQ(Run({"create", second, "RemBatch"}).status, 0);
  // The second line leaves most fields out and gives AutoInc and a null date explicitly.
  const std::string input =
      R"({"ClientCode": "ACME", "CaseSuffix": "      1", "Type": "F", "StringTransDate": "461130", "EmployeeCode": "JD", "ActualHours": 1.25, "ActualAmount": -99999.99, "TransactionDate": "2026-11-30", "Unassigned2": "+++"})"
      "\n"
      R"({"ClientCode": "\u00e9\u20ac\u0081", "AutoInc": 77, "Fees": 0.01, "TransactionDate": null})"
      "\n";
  ASSERT_EQ(Run({"load", first, "RemBatch"}, input).status, 0);
  const Result dump = Run({"dump", first, "RemBatch"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  ASSERT_EQ(Run({"load", second, "RemBatch"}, dump.out).status, 0);
  EXPECT_EQ(Run({"dump", second, "RemBatch"}).out, dump.out);

  const std::vector<std::string> lines = Lines(dump.out);
  ASSERT_EQ(lines.size(), 2u);
  const json one = json::parse(lines[0]), two = json::parse(lines[1]);
  EXPECT_EQ(one["TransactionDate"], "2026-11-30");
  EXPECT_EQ(one["ActualAmount"], -99999.99);
  EXPECT_EQ(two["AutoInc"], 77);
  // The three characters are padded with four spaces to the 7-character field.
  EXPECT_EQ(two["ClientCode"], "\u00e9\u20ac\u0081    ");
  EXPECT_EQ(two["TransactionDate"], nullptr);
}

TEST_F(MfrecTest, DumpNamesDamagedFields) {
  const std::string file = dir / "YCase.lf";
  ASSERT_EQ(Run({"create", file, "YCase"}).status, 0);
  {
    // The DataFile lives in this block, so it is closed before mfrec opens the file.
    DataFile data;
    ASSERT_EQ(data.Open(file), RmStatus::Success);
    std::string record = EmptyRecord(ycase);
    // 11 digits plus a sign take (11 + 1) / 2 = 6 packed-decimal bytes; spaces in those bytes are
    // not a valid packed number.
    record.replace(ycase.Field("Fee Budget $")->offset, 6, "      ");  // blanks, not packed
    ASSERT_EQ(data.Insert(record), RmStatus::Success);
  }
  const Result dump = Run({"dump", file, "YCase"});
  // Dump still prints the record but exits with 1 and names the record and field. Only the damaged
  // field becomes null.
  EXPECT_EQ(dump.status, 1);
  EXPECT_EQ(dump.err,
            "mfrec: record 1, field \"Fee Budget $\" does not hold a packed decimal number\n");
  ASSERT_EQ(Lines(dump.out).size(), 1u);
  EXPECT_EQ(json::parse(dump.out)["Fee Budget $"], nullptr);
  EXPECT_EQ(json::parse(dump.out)["Cost Budget $"], 0);
}

TEST_F(MfrecTest, UsageErrors) {
  const std::string file = dir / "x.lf";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{}, "mfrec: no command given"},
      {{"frob", file}, "mfrec: unknown command \"frob\""},
      {{"create", file}, "mfrec: create takes FILE and LAYOUT"},
      {{"create", file, "Nope"}, "mfrec: unknown layout \"Nope\""},
      {{"dump", file, "YCase", "--key"}, "mfrec: --key needs a key number"},
      {{"dump", file, "YCase", "--key", "one"}, "mfrec: key number \"one\" is not a number"},
      {{"load", file, "YCase", "--key", "1"}, "mfrec: --key belongs to dump only"},
      {{"stat"}, "mfrec: stat takes one FILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Result result = Run(c.args);
    // Every usage error exits with 2 and puts its message first on stderr, while --help exits with
    // 0.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.rfind(c.message + "\n", 0), 0u) << result.err;
  }
  const Result help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage:\n  mfrec create FILE LAYOUT", 0), 0u);
}

}  // namespace
}  // namespace upfold
