/*
 * Exercises Registry, which keeps registry keys and values in one .reg text file, purely through
 * its public calls. The first tests cover reading an absent file as empty, text values that a
 * second object reads back from the file, key and value names that ignore case, separate hives,
 * and key trees. Tests with hand-written files show that values of other types and comments
 * survive rewrites, and that UTF-16 input is rewritten as UTF-8. A damaged file raises
 * RegistryError naming the path and line, and its bytes are left as they were. The last tests
 * check that a group write replaces the file once or not at all, and that separate objects and
 * processes see each other's writes.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/RegDocument.h"
#include "platform/TextEncoding.h"
#include "support/TempDir.h"

namespace upfold {
namespace {

using test::TempDir;

// The leading backslash is not significant: other tests reach this key without it, or with
// different letter case.
const std::string kHost = "\\Software\\Verrin\\Marrowfield\\Host";

// Each test gets a fresh temporary folder. The registry file sits in a subfolder that does not
// exist yet, so the first write must create that folder.
class RegistryTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Declared between dir and reg because members are initialised in declaration order: the path
  // needs the folder, and the Registry needs the path.
  std::string path = dir / "config/registry.reg";
  // Constructing the Registry must not create the file; the first test checks that only a write
  // does.
  Registry reg{path};
};

// The exact expected text shows the layout: the version header, a blank line, each key in brackets
// with the full root name, its values, then a blank line.
TEST_F(RegistryTest, MissingFileReadsAsEmptyAndIsCreatedWithItsFolderOnFirstWrite) {
  EXPECT_FALSE(reg.KeyExists(Hive::LocalMachine, kHost));
  EXPECT_EQ(reg.ReadString(Hive::LocalMachine, kHost, "WSID"), std::nullopt);
  EXPECT_TRUE(reg.ValueNames(Hive::LocalMachine, kHost).empty());
  // Reads alone, including lookups of a missing key, leave no file behind.
  EXPECT_FALSE(std::filesystem::exists(path));

  reg.WriteString(Hive::LocalMachine, kHost, "WSID", "01");
  EXPECT_EQ(dir.Read("config/registry.reg"),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Verrin\\Marrowfield\\Host]\n"
            "\"WSID\"=\"01\"\n\n");
}

TEST_F(RegistryTest, TextValuesRoundTrip) {
  // Covers an empty value, the empty (default) name, quotes and backslashes, leading and trailing
  // blanks, and line breaks inside a value.
  struct Case {
    std::string name, value;
  } cases[] = {
      {"Path", "C:\\MFW\\DATA\\"},
      {"Quoted", "say \"hi\" \\\" done"},
      {"Empty", ""},
      {"", "the default value"},
      {"Caf\xE9",
       "Stra\xDF"
       "e \x80 5"},                         // Windows-1252 text in names and values
      {"Lines", "first\rsecond\r\nthird"},  // cannot stand in a quoted string
      {"Blanks", "  padded  "},
  };
  // A second Registry opened only on the path must find every value, so the values are read back
  // from the file, not from the first object's memory.
  for (const Case& c : cases) reg.WriteString(Hive::LocalMachine, kHost, c.name, c.value);
  Registry other(path);
  for (const Case& c : cases)
    EXPECT_EQ(other.ReadString(Hive::LocalMachine, kHost, c.name), c.value) << c.name;

  std::string file = dir.Read("config/registry.reg");
  EXPECT_NE(file.find("\"Path\"=\"C:\\\\MFW\\\\DATA\\\\\"\n"), std::string::npos) << file;
  // The empty name is the key's default value and is written as @ with no quotes.
  EXPECT_NE(file.find("@=\"the default value\"\n"), std::string::npos) << file;
  // Names and values given in Windows-1252 are stored in the file as UTF-8 and converted back on
  // reading.
  EXPECT_NE(file.find("\"Caf\xC3\xA9\"=\"Stra\xC3\x9F"
                      "e \xE2\x82\xAC 5\"\n"),
            std::string::npos)
      << "the file is UTF-8";
  // Text holding a carriage return or line feed is stored as hex(1) data instead of a quoted
  // string, yet still reads back as the same text.
  EXPECT_NE(file.find("\"Lines\"=hex(1):"), std::string::npos) << file;

  // A name with a line break cannot be written without damaging the file.
  EXPECT_THROW(reg.WriteString(Hive::LocalMachine, kHost, "two\nlines", "x"), RegistryError);
  // A key path holding a carriage return is refused in the same way.
  EXPECT_THROW(reg.CreateKey(Hive::LocalMachine, kHost + "\two\rlines"), RegistryError);
  // Neither refused call touches the file: it stays byte for byte as before.
  EXPECT_EQ(dir.Read("config/registry.reg"), file);
}

TEST_F(RegistryTest, KeyAndValueNamesIgnoreCase) {
  reg.WriteString(Hive::LocalMachine, kHost, "DefaultRemotePath", "C:\\REMOTE");
  // Different case and no leading backslash still name the same key and value, so this call
  // overwrites the value rather than adding one.
  reg.WriteString(Hive::LocalMachine, "software\\VERRIN\\marrowfield\\HOST", "defaultremotepath",
                  "D:\\OTHER");
  // Reading with yet another spelling finds the latest value.
  EXPECT_EQ(reg.ReadString(Hive::LocalMachine, "\\SOFTWARE\\verrin\\Marrowfield\\Host",
                           "DEFAULTREMOTEPATH"),
            "D:\\OTHER");
  // One value, keeping the spelling it was created with.
  EXPECT_EQ(reg.ValueNames(Hive::LocalMachine, kHost),
            std::vector<std::string>{"DefaultRemotePath"});
  // Lookup, deletion and the deletion's boolean result all ignore case.
  EXPECT_TRUE(reg.ValueExists(Hive::LocalMachine, kHost, "defaultREMOTEpath"));
  EXPECT_TRUE(reg.DeleteValue(Hive::LocalMachine, kHost, "DEFAULTREMOTEPATH"));
  // A second delete finds nothing and returns false rather than throwing.
  EXPECT_FALSE(reg.DeleteValue(Hive::LocalMachine, kHost, "DefaultRemotePath"));
  EXPECT_FALSE(reg.ValueExists(Hive::LocalMachine, kHost, "DefaultRemotePath"));
}

TEST_F(RegistryTest, HivesAreSeparate) {
  // Key paths in any hive may omit the leading backslash.
  reg.WriteString(Hive::CurrentUser, "Control Panel\\International", "sDate", ".");
  EXPECT_EQ(reg.ReadString(Hive::CurrentUser, "Control Panel\\International", "sDate"), ".");
  // The same path under another hive finds nothing.
  EXPECT_FALSE(reg.KeyExists(Hive::LocalMachine, "Control Panel\\International"));
  EXPECT_FALSE(reg.KeyExists(Hive::ClassesRoot, "Control Panel"));
}

TEST_F(RegistryTest, KeysAreCreatedListedAndDeletedWithTheirSubkeys) {
  // CreateKey also makes every missing parent key, as the KeyExists checks below show.
  reg.CreateKey(Hive::LocalMachine, kHost + "\\H_Data");
  reg.WriteString(Hive::LocalMachine, kHost + "\\H_Data", "H_0", "C:\\MFW\\DATA");
  reg.CreateKey(Hive::LocalMachine, "\\Software\\Verrin\\Other");
  reg.CreateKey(Hive::LocalMachine, "\\Software\\Titan\\Btrieve\\Aliases\\MFWIN");

  EXPECT_TRUE(reg.KeyExists(Hive::LocalMachine, "\\Software\\Verrin"));  // parents too
  EXPECT_TRUE(reg.KeyExists(Hive::LocalMachine, kHost));
  // Subkeys are listed in the order they were first created, not sorted, and with the spelling
  // used at creation.
  EXPECT_EQ(reg.SubKeyNames(Hive::LocalMachine, "Software"),
            (std::vector<std::string>{"Verrin", "Titan"}));
  EXPECT_EQ(reg.SubKeyNames(Hive::LocalMachine, "\\software\\verrin"),
            (std::vector<std::string>{"Marrowfield", "Other"}));
  // A missing key lists as empty rather than raising an error.
  EXPECT_TRUE(reg.SubKeyNames(Hive::LocalMachine, "\\Software\\Nobody").empty());

  // Deleting a key removes its whole subtree with all values and returns true. Matching ignores
  // case, so this upper-case path deletes the key created with mixed case.
  EXPECT_TRUE(reg.DeleteKey(Hive::LocalMachine, "\\SOFTWARE\\VERRIN\\MARROWFIELD"));
  EXPECT_FALSE(reg.KeyExists(Hive::LocalMachine, kHost + "\\H_Data"));
  EXPECT_FALSE(reg.KeyExists(Hive::LocalMachine, kHost));
  // A sibling of the deleted key stays.
  EXPECT_TRUE(reg.KeyExists(Hive::LocalMachine, "\\Software\\Verrin\\Other"));
  // The key is already gone, so the delete returns false.
  EXPECT_FALSE(reg.DeleteKey(Hive::LocalMachine, kHost));
  // The hive root itself cannot be deleted; the attempt throws.
  EXPECT_THROW(reg.DeleteKey(Hive::LocalMachine, "\\"), RegistryError);
}

// A file as another program of the suite (or regedit) leaves it: values of other types,
// comments, a key known only through its subkey, hex data over several lines.
const std::string kMixedFile =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "; kept by the installer\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Verrin\\Marrowfield\\Host]\n"
    "\"WSID\"=\"01\"\n"
    "\"Count\"=dword:0000001f\n"
    "\"Blob\"=hex:01,ff,00\n"
    "; a note about the list\n"
    "\"List\"=hex(7):41,00,00,00,42,00,00,00,\\\n"
    "  00,00\n"
    "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\n"
    "\n"
    "[HKLM\\Software\\Titan\\Btrieve\\Aliases\\MFWIN]\n"
    "\"PhysicalName\"=\"C:\\\\MFW\\\\DATA\"\n";

TEST_F(RegistryTest, ValuesOfOtherTypesSurviveWritesAndAreNotText) {
  // The file is written directly after reg was constructed, so the next call must read the new
  // content.
  dir.Write("config/registry.reg", kMixedFile);
  reg.WriteString(Hive::LocalMachine, kHost, "WSID", "02");
  // The second key appears in the file under the short root name HKLM, which the reader accepts as
  // the local machine hive.
  reg.WriteString(Hive::LocalMachine, "\\Software\\Titan\\Btrieve\\Aliases\\MFWIN", "Description",
                  "Data");

  std::string file = dir.Read("config/registry.reg");
  // Each listed fragment must appear unchanged after both writes. These include comments and a hex
  // value continued onto a second line after a trailing backslash.
  for (const char* kept :
       {"; kept by the installer\n", "\"Count\"=dword:0000001f\n", "\"Blob\"=hex:01,ff,00\n",
        "; a note about the list\n", "\"List\"=hex(7):41,00,00,00,42,00,00,00,\\\n  00,00\n",
        "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\n"})
    EXPECT_NE(file.find(kept), std::string::npos) << "lost: " << kept << "\nin:\n" << file;

  EXPECT_EQ(reg.ReadString(Hive::LocalMachine, kHost, "WSID"), "02");
  EXPECT_EQ(reg.ReadString(Hive::LocalMachine, "Software\\Titan\\Btrieve\\Aliases\\MFWIN",
                           "PhysicalName"),
            "C:\\MFW\\DATA");
  // A hex(2) value reads as text: its data is decoded, and references such as %A% are not
  // expanded.
  EXPECT_EQ(reg.ReadString(Hive::LocalMachine, kHost, "Expand"), "%A%");  // unexpanded text
  // Value names come back in file order, whatever their type.
  EXPECT_EQ(reg.ValueNames(Hive::LocalMachine, kHost),
            (std::vector<std::string>{"WSID", "Count", "Blob", "List", "Expand"}));
  // A key that appears in the file only as the parent of a deeper section still exists.
  EXPECT_TRUE(reg.KeyExists(Hive::LocalMachine, "\\Software\\Titan\\Btrieve"));

  // The dword, hex and hex(7) values are not text. Reading any of them throws a RegistryError
  // whose message says so and names the value.
  for (const char* name : {"Count", "Blob", "List"}) {
    try {
      reg.ReadString(Hive::LocalMachine, kHost, name);
      ADD_FAILURE() << name << " read as text";
    } catch (const RegistryError& e) {
      EXPECT_NE(std::string(e.what()).find("is not a text value"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
  // Overwriting with text makes it a text value.
  reg.WriteString(Hive::LocalMachine, kHost, "Count", "31");
  // The dword type is replaced, so the value now reads as text.
  EXPECT_EQ(reg.ReadString(Hive::LocalMachine, kHost, "Count"), "31");
}

// Found by fuzzing: a comment that ended in stray carriage returns changed on every rewrite.
TEST(RegDocumentTest, CommentsAreWrittenBackAsReadThroughRewrites) {
  // Mixed CRLF endings and stray carriage returns at the end of comment lines.
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n"
      "; before the keys \r\r\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Verrin]\r\n"
      ";\r\r\n"
      "; a\rnote \t\r\r\n"
      "\"WSID\"=\"01\"\r\n";
  // Parsing and serializing once normalises the text.
  const std::string once = RegDocument::Parse(text, "x.reg").Serialize();
  // A second round trip must reproduce the first exactly; otherwise every rewrite of the file
  // would keep changing its comments.
  EXPECT_EQ(RegDocument::Parse(once, "x.reg").Serialize(), once);
  // Trailing blanks, tabs and carriage returns are trimmed from a comment line, while a carriage
  // return inside the comment is kept.
  for (const char* kept : {"\n; before the keys\n", "\n;\n", "\n; a\rnote\n"})
    EXPECT_NE(once.find(kept), std::string::npos) << kept << " in\n" << once;
}

TEST_F(RegistryTest, ReadsUtf16FileWithCrlfAndRewritesItAsUtf8) {
  std::string text =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Control Panel\\International]\r\n"
      "\"sShortDate\"=\"dd.MM.yyyy\"\r\n"
      "\"sDate\"=\".\"\r\n"
      "\"s1159\"=\"vorm. \xC3\xA4\"\r\n"
      "\"iCount\"=dword:00000002\r\n";
  // The file starts with the little-endian byte-order mark, followed by the text in UTF-16LE with
  // CRLF line ends.
  dir.Write("config/registry.reg", "\xFF\xFE" + Utf8ToUtf16Le(text));

  const std::string intl = "Control Panel\\International";
  EXPECT_EQ(reg.ReadString(Hive::CurrentUser, intl, "sShortDate"), "dd.MM.yyyy");
  // Text read from a UTF-16 file is returned in Windows-1252, the same as text read from a UTF-8
  // file.
  EXPECT_EQ(reg.ReadString(Hive::CurrentUser, intl, "s1159"), "vorm. \xE4");

  reg.WriteString(Hive::CurrentUser, intl, "sTime", ":");
  std::string file = dir.Read("config/registry.reg");
  // After one write the whole file is UTF-8 with LF line ends. Values not touched by the write,
  // including the dword, are carried over.
  EXPECT_EQ(file.find('\r'), std::string::npos);
  EXPECT_EQ(file.rfind("Windows Registry Editor Version 5.00\n", 0), 0u) << file;
  EXPECT_NE(file.find("\"s1159\"=\"vorm. \xC3\xA4\"\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\"iCount\"=dword:00000002\n"), std::string::npos) << file;
  EXPECT_EQ(reg.ReadString(Hive::CurrentUser, intl, "sDate"), ".");
}

TEST_F(RegistryTest, DamagedFileIsReportedWithFileAndLineAndNeverOverwritten) {
  const std::string header = "Windows Registry Editor Version 5.00\n\n";
  struct Case {
    const char* what;
    std::string content;
    int line;
  } cases[] = {
      {"bad header", "Windows Registry Editor Version 4.00\n\n[HKEY_LOCAL_MACHINE\\A]\n", 1},
      {"not a .reg file at all", "hello\n", 1},
      {"unterminated section", header + "[HKEY_LOCAL_MACHINE\\Software\n\"A\"=\"1\"\n", 3},
      {"unknown root key", header + "[HKEY_USERS\\S-1-5]\n", 3},
      {"unterminated string", header + "[HKCU\\A]\n\"A\"=\"1\"\n\"B\"=\"no end\n", 5},
      {"unterminated name", header + "[HKCU\\A]\n\"B=\"1\n", 4},
      {"garbage line", header + "[HKCU\\A]\n\"A\"=\"1\"\nsome garbage\n", 5},
      {"value before any key", header + "\"A\"=\"1\"\n", 3},
      {"text after a string", header + "[HKCU\\A]\n\"A\"=\"1\" x\n", 4},
      {"bad dword", header + "[HKCU\\A]\n\"A\"=dword:00zz\n", 4},
      {"bad hex", header + "[HKCU\\A]\n\"A\"=hex:01,0g\n", 4},
      {"hex cut off", header + "[HKCU\\A]\n\"A\"=hex:01,\\\n", 4},
      {"no '='", header + "[HKCU\\A]\n\"A\" \"1\"\n", 4},
      {"not UTF-8", header + "[HKCU\\A]\n\"A\"=\"caf\xE9\"\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("config/registry.reg", c.content);
    std::string expected = path + " is damaged at line " + std::to_string(c.line) + ":";
    auto expectDamage = [&](auto call) {
      try {
        call();
        ADD_FAILURE() << "no error";
      } catch (const RegistryError& e) {
        EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
      }
    };
    // Reads, single writes, group writes and deletes all parse the file first and fail in the same
    // way.
    expectDamage([&] { reg.ReadString(Hive::CurrentUser, "A", "A"); });
    expectDamage([&] { reg.WriteString(Hive::CurrentUser, "A", "A", "2"); });
    expectDamage([&] { reg.WriteStrings(Hive::CurrentUser, "A", {{"A", "2"}, {"B", "3"}}); });
    expectDamage([&] { reg.DeleteKey(Hive::CurrentUser, "A"); });
    // None of the failing calls may rewrite the damaged file.
    EXPECT_EQ(dir.Read("config/registry.reg"), c.content);
  }
}

TEST_F(RegistryTest, SeveralValuesAreWrittenInOneReplacementOrNotAtAll) {
  reg.WriteString(Hive::LocalMachine, kHost, "WSID", "01");
  // Each replacement of the file is a new file.
  const auto inode = [&] {
    struct stat st {};
    // Returns -1 when stat fails, e.g. when the file does not exist.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_ino) : -1L;
  };
  const long before = inode();
  // Three values in one call. The name wsid matches the stored WSID and updates it in place,
  // keeping its spelling; the new names are appended in the order given.
  reg.WriteStrings(Hive::LocalMachine, kHost,
                   {{"UpfoldDate", "461211"}, {"wsid", "02"}, {"HD", ""}});
  EXPECT_NE(inode(), before);
  EXPECT_EQ(dir.Read("config/registry.reg"),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Verrin\\Marrowfield\\Host]\n"
            "\"WSID\"=\"02\"\n\"UpfoldDate\"=\"461211\"\n\"HD\"=\"\"\n\n");

  // Values as they stand already leave the file alone; a name that cannot be written stops
  // every value of the group.
  const long unchanged = inode();
  // Values equal to those stored, and an empty group, cause no rewrite: the inode stays the same.
  reg.WriteStrings(Hive::LocalMachine, kHost, {{"UpfoldDate", "461211"}, {"WSID", "02"}});
  reg.WriteStrings(Hive::LocalMachine, kHost, {});
  EXPECT_EQ(inode(), unchanged);
  // The second name holds a line break, so the whole call throws before anything is written, and
  // UpfoldDate keeps 461211.
  EXPECT_THROW(reg.WriteStrings(Hive::LocalMachine, kHost, {{"UpfoldDate", "1"}, {"A\nB", "2"}}),
               RegistryError);
  EXPECT_EQ(reg.ReadString(Hive::LocalMachine, kHost, "UpfoldDate"), "461211");
  EXPECT_EQ(inode(), unchanged);
}

TEST_F(RegistryTest, TwoObjectsOnOneFileSeeEachOthersWrites) {
  // Both objects work on one path and see each other's writes without being reopened, so neither
  // may answer from a copy older than the file.
  Registry other(path);
  reg.WriteString(Hive::LocalMachine, kHost, "WSID", "01");
  EXPECT_EQ(other.ReadString(Hive::LocalMachine, kHost, "WSID"), "01");
  other.WriteString(Hive::LocalMachine, kHost, "WSID", "02");
  other.WriteString(Hive::LocalMachine, kHost, "HD", "C:\\APPS");
  EXPECT_EQ(reg.ReadString(Hive::LocalMachine, kHost, "WSID"), "02");
  EXPECT_EQ(reg.ReadString(Hive::LocalMachine, kHost, "HD"), "C:\\APPS");
  // A delete by one object is seen by the other as well.
  other.DeleteKey(Hive::LocalMachine, kHost);
  EXPECT_FALSE(reg.KeyExists(Hive::LocalMachine, kHost));
}

TEST_F(RegistryTest, WritersInSeveralProcessesLoseNoChange) {
  // 3 processes times 10 writes gives 30 distinct value names expected at the end.
  constexpr int kProcesses = 3, kWrites = 10;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    // Each child writes through its own Registry. Names differ by process and index, so a lost
    // update shows up as a missing name.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      try {
        Registry mine(path);
        for (int i = 0; i < kWrites; ++i)
          mine.WriteString(Hive::LocalMachine, kHost,
                           "V" + std::to_string(p) + "_" + std::to_string(i), std::to_string(i));
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child that crashed or threw fails the test here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(reg.ValueNames(Hive::LocalMachine, kHost).size(),
            static_cast<std::size_t>(kProcesses * kWrites));
}

TEST(RegistryDefaultPath, FollowsTheEnvironment) {
  // Restores each variable to its value before the test, or unsets it, when the test ends,
  // including after a failed expectation.
  struct Env {
    const char* name;
    std::optional<std::string> saved;
    explicit Env(const char* n) : name(n) {
      if (const char* v = std::getenv(n)) saved = v;
    }
    ~Env() {
      if (saved)
        ::setenv(name, saved->c_str(), 1);
      else
        ::unsetenv(name);
    }
  } registry("MARROWFIELD_REGISTRY"), xdg("XDG_CONFIG_HOME"), home("HOME");

  ::setenv("MARROWFIELD_REGISTRY", "/tmp/x/my.reg", 1);
  // The registry variable is used exactly as given. Without it, the path is built under
  // XDG_CONFIG_HOME, and without that, under HOME/.config.
  EXPECT_EQ(Registry::DefaultPath(), "/tmp/x/my.reg");
  ::unsetenv("MARROWFIELD_REGISTRY");
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(Registry::DefaultPath(), "/cfg/marrowfield/registry.reg");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", "/home/clerk", 1);
  EXPECT_EQ(Registry::DefaultPath(), "/home/clerk/.config/marrowfield/registry.reg");
}

}  // namespace
}  // namespace upfold
