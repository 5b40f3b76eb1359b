// Print-file names: star-plus expansion, the checks on leaving the name field and the name
// check made on loading and on OK.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include "app/RunValues.h"
#include "platform/Clock.h"
#include "print/PrintChoices.h"
#include "print/PrintFileName.h"
#include "print/StarPlus.h"
#include "support/ScriptedUi.h"

namespace upfold {
namespace {

using test::ScriptedUi;

// The second line of every forbidden-character refusal from IsPrintFileNameOK; the tests append it
// to "The print-to-file name, X, is not valid.\r" or to the "suffix" form of that line.
constexpr const char* kNotAllowed =
    "File names must not contain the characters  / \\ : * ? \" < > |";

// Report 44 on 5 January 2024 at 09:05:07, month/day/four-digit-year settings.
StarPlusInputs Inputs(const std::string& shortDate = "M/d/yyyy",
                      const std::string& timeFormat = "h:mm:ss tt", TimeOfDay time = {9, 5, 7}) {
  // Every field StarPlus reads is set here, so each case depends only on the three parameters.
  // Report kImportReport is the one whose names start with "IR" in the expected results.
  StarPlusInputs inputs;
  inputs.reportNum = kImportReport;
  inputs.workingDate = {2024, 1, 5};
  inputs.time = time;
  inputs.formats.shortDate = shortDate;
  inputs.formats.timeFormat = timeFormat;
  return inputs;
}

// "*" gives the prefix and six date digits, and "+" gives the prefix and six time digits. Up to
// three letters after a lone "*" or "+" become an extension, cut to three and given a dot. A pair
// in either order always gives the same twelve-character name and drops whatever follows it.
TEST(StarPlus, ExpandsPatternsIntoDateAndTimeNames) {
  struct Case {
    std::string pattern;
    std::string expected;
  } cases[] = {
      {"*+", "IR0105T0.905"},    {"+*", "IR0105T0.905"},
      {"*+TXT", "IR0105T0.905"},  // nothing after the pair is used
      {"*", "IR010524"},         {"+", "IR090507"},
      {"*TXT", "IR010524.TXT"},  {"+LST", "IR090507.LST"},
      {"*ABCD", "IR010524.ABC"},  // the extension keeps three characters
      {"*.TXT", "IR010524"},      // a dot in second place gives no extension
  };
  // Streaming the pattern into the failure output names the case that broke.
  for (const Case& c : cases) {
    EXPECT_EQ(StarPlus(c.pattern, Inputs()), c.expected) << c.pattern;
  }
}

// The lone "*" follows the short-date order, so day-first gives 050124 and year-first gives
// 240105. The pair keeps only day and month in their short-date order, so "dd.MM.yy" gives 0501
// where month-first gives 0105. A 12-hour format turns 15:05:07 into 030507 and 00:30 into 123000.
// A 24-hour format keeps 15.
TEST(StarPlus, FollowsTheShortDateOrderAndTheClock) {
  struct Case {
    std::string shortDate;
    std::string timeFormat;
    TimeOfDay time;
    std::string pattern;
    std::string expected;
  } cases[] = {
      {"d/M/yyyy", "h:mm:ss tt", {9, 5, 7}, "*", "IR050124"},
      {"dd.MM.yy", "HH:mm:ss", {9, 5, 7}, "*+", "IR0501T0.905"},
      // Year first: month and day still make the "*+" name.
      {"yyyy-MM-dd", "HH:mm:ss", {9, 5, 7}, "*", "IR240105"},
      {"yyyy-MM-dd", "HH:mm:ss", {9, 5, 7}, "*+", "IR0105T0.905"},
      {"M/d/yyyy", "h:mm:ss tt", {15, 5, 7}, "+", "IR030507"},
      {"M/d/yyyy", "HH:mm:ss", {15, 5, 7}, "+", "IR150507"},
      {"M/d/yyyy", "h:mm:ss tt", {0, 30, 0}, "+", "IR123000"},
      // A format without seconds still gives six digits, not a blank and "AM".
      {"M/d/yyyy", "h:mm tt", {9, 5, 7}, "+", "IR090507"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StarPlus(c.pattern, Inputs(c.shortDate, c.timeFormat, c.time)), c.expected)
        << c.shortDate << " " << c.timeFormat << " " << c.pattern;
  }
}

// The two letters come from the report number: 38 gives TI and 41 gives UP. Numbers 1 and 91 have
// no prefix and give two blanks.
TEST(StarPlus, UsesTheReportsPrefix) {
  StarPlusInputs inputs = Inputs();
  inputs.reportNum = 38;
  EXPECT_EQ(StarPlus("*", inputs), "TI010524");
  inputs.reportNum = 41;
  EXPECT_EQ(StarPlus("*", inputs), "UP010524");
  EXPECT_EQ(ReportPrefix(1), "  ");
  EXPECT_EQ(ReportPrefix(91), "  ");
}

// Sets the time zone for one test and puts the old one back.
class TimeZone {
 public:
  // Any current TZ is saved before it is overwritten, so the destructor can restore it. tzset
  // makes the C library's local-time conversions use the new zone at once.
  explicit TimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  // Without the final tzset, later tests in the process would keep converting times in this test's
  // zone.
  ~TimeZone() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  // Empty when TZ was unset at construction, so the destructor removes TZ rather than setting it
  // to an empty value.
  std::optional<std::string> old_;
};

// The date part comes from run.SystemDate, not from the clock's day. Only the time of day is read
// from the clock, converted in the local zone. UTC0 makes that time equal the {9, 5, 7} used by
// Inputs(), so the result matches the explicit-settings expansion.
TEST(StarPlus, TakesTheWorkingDateFromTheRunAndTheTimeFromTheClock) {
  TimeZone utc("UTC0");
  RunValues run;
  run.SystemDate = {2024, 1, 5};
  FakeClock clock;
  // 2 March 2024, 09:05:07 UTC: today is not the working date.
  clock.SetNow(std::chrono::system_clock::from_time_t(1709370307));
  const StarPlusInputs inputs = StarPlusInputsNow(kImportReport, run, DateFormats{}, clock);
  EXPECT_EQ(StarPlus("*+", inputs), "IR0105T0.905");
}

// A backslash is added only when the directory does not already end in one. An empty directory
// still gets one, giving "\A.TXT".
TEST(DoPrintPathFileName, JoinsWithExactlyOneBackslash) {
  EXPECT_EQ(DoPrintPathFileName("C:\\REPORTS", "A.TXT"), "C:\\REPORTS\\A.TXT");
  EXPECT_EQ(DoPrintPathFileName("C:\\", "A.TXT"), "C:\\A.TXT");
  EXPECT_EQ(DoPrintPathFileName("", "A.TXT"), "\\A.TXT");
}

// A name may have at most eight characters before its first dot; without a dot, nine characters is
// already too long. The extension is counted from the last dot and may hold three characters
// besides the dot. A "*" or "+" anywhere but the first place is refused: with the wrong first
// character, or a doubled character, the pair message appears; otherwise the position message
// appears. An empty name passes.
TEST(EditFileName, RefusesLongNamesBlanksAndMisplacedPatterns) {
  const std::string tooLong = "File name is too long!";
  const std::string extTooLong = "File extension is too long!";
  const std::string blanks = "There must be no blanks in the print-file name.";
  const std::string pair =
      "To use the *+ feature, the first character of the file name must be a * or a +.";
  const std::string position = "Use * and/or + only in first two positions of file name.";
  struct Case {
    std::string name;
    std::string message;  // empty: accepted unchanged
  } cases[] = {
      {"ABCDEFGHIJKLM", tooLong},
      {"ABCDEFGHIJKL", tooLong},  // twelve without a dot
      {"ABCDEFGH.TXT", ""},
      {"ABCDEFGHI", tooLong},
      {"ABCDEFGH", ""},
      {"ABCDEFGHI.TX", tooLong},  // first dot at position 10
      {"IR0105T0.905", ""},       // dot at position 9, extension of four with the dot
      {"A.B.TEXT", extTooLong},   // the extension starts at the last dot
      {"A.TEXT", extTooLong},
      {"A B.TXT", blanks},
      {"X*", pair},
      {"A+B", pair},
      {"**", pair},
      {"++", pair},
      {"*X+", position},
      {"AB*", position},
      {"ABC+.TXT", position},
      {"", ""},
  };
  // A fresh ScriptedUi per case keeps one case's expected error from carrying into the next.
  for (const Case& c : cases) {
    ScriptedUi ui;
    if (!c.message.empty()) ui.ExpectShow(MessageKind::Error, c.message);
    std::string name = c.name;
    EXPECT_EQ(EditFileName(name, Inputs(), ui), c.message.empty()) << c.name;
    // Refused names and accepted plain names come back exactly as typed; only patterns are
    // rewritten, as the next test shows.
    EXPECT_EQ(name, c.name);
  }
}

// When the name is accepted, a pattern is replaced in place by its StarPlus expansion with the
// same inputs, so "*TXT" becomes a name with a dot and extension.
TEST(EditFileName, ReplacesAPatternByItsExpansion) {
  struct Case {
    std::string typed;
    std::string expected;
  } cases[] = {
      {"+*", "IR0105T0.905"}, {"*+", "IR0105T0.905"}, {"*TXT", "IR010524.TXT"}, {"+", "IR090507"}};
  for (const Case& c : cases) {
    ScriptedUi ui;
    std::string name = c.typed;
    EXPECT_TRUE(EditFileName(name, Inputs(), ui)) << c.typed;
    EXPECT_EQ(name, c.expected);
  }
}

// Patterns are accepted here as typed, without expansion. After a "*+" or "+*" pair the rest is
// not checked, so "*+=" passes although "=" is refused inside other names.
TEST(IsPrintFileNameOK, AcceptsShortNamesAndPatterns) {
  for (const std::string name : {"IR0105T0.905", "ABCDEFGH.TXT", "REJ-1.TXT", "*", "+", "*+", "+*",
                                 "*TXT", "*+=", "REPORT"}) {
    ScriptedUi ui;
    EXPECT_TRUE(IsPrintFileNameOK(name, false, ui)) << name;
  }
  ScriptedUi ui;
  // The second argument allows a PDF extension; with it false, "REJ.PDF" is refused (see
  // RefusesWithTheReason).
  EXPECT_TRUE(IsPrintFileNameOK("REJ.PDF", true, ui));
}

// Blank and all-blank names fail before any other check, and a trailing blank counts as a blank.
// The PDF extension is matched regardless of case. After a single leading "*" or "+" only the rest
// is checked and is reported as the "suffix". A tab is reported as a forbidden character, not as a
// blank.
TEST(IsPrintFileNameOK, RefusesWithTheReason) {
  struct Case {
    std::string name;
    std::string message;
  } cases[] = {
      {"", "The print-to-file name must not be blank.\r"},
      {"   ", "The print-to-file name must not be blank.\r"},
      {"A B", "There must be no blanks in the print-file name.\r"},
      {"REJ ", "There must be no blanks in the print-file name.\r"},
      {"REJ.pdf",
       "You may not use the file extension PDF when writing a report to a data or text file."},
      {"REJ=1.TXT",
       std::string("The print-to-file name,  REJ=1.TXT,  is not valid.\r") + kNotAllowed},
      {"*A/B", std::string("The print-to-file name suffix,  A/B,  is not valid.\r") + kNotAllowed},
      {"+TX*", std::string("The print-to-file name suffix,  TX*,  is not valid.\r") + kNotAllowed},
      {"..",
       "The print-to-file name,  ..,  is not valid.\rFile names must not consist of dots "
       "only."},
      {"A\tB", std::string("The print-to-file name,  A\tB,  is not valid.\r") + kNotAllowed},
  };
  for (const Case& c : cases) {
    ScriptedUi ui;
    ui.ExpectShow(MessageKind::Error, c.message);
    EXPECT_FALSE(IsPrintFileNameOK(c.name, false, ui)) << c.name;
  }
}

// Fourteen characters are refused between letters, including "*" and "+", which are allowed only
// as leading pattern characters.
TEST(IsPrintFileNameOK, RefusesEveryForbiddenCharacter) {
  for (char c : std::string("/\\:*?\"<>|+=,[]")) {
    const std::string name = std::string("A") + c + "B";
    ScriptedUi ui;
    ui.ExpectShow(MessageKind::Error,
                  "The print-to-file name,  " + name + ",  is not valid.\r" + kNotAllowed);
    EXPECT_FALSE(IsPrintFileNameOK(name, false, ui)) << name;
  }
}

// Applied to single keystrokes while the name is typed. "*" and "+" pass so patterns can be
// entered, and backspace passes so editing still works; the fuller check happens when the field is
// left or the name is loaded.
TEST(IsRefusedNameKey, RefusesTheTwelveButLetsPatternsAndEditingKeysThrough) {
  for (char c : std::string("/\\:?\"<>|=,[]")) EXPECT_TRUE(IsRefusedNameKey(c)) << c;
  for (char c : std::string("*+A1.-_\b")) EXPECT_FALSE(IsRefusedNameKey(c)) << c;
  EXPECT_STREQ(kRefusedNameKeyMessage,
               "Do not use characters  / \\ : ? \" < > | , = [ ] in the print file name");
}

}  // namespace
}  // namespace upfold
