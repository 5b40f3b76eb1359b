/*
 * Checks and builds the names of print-to-file output. It refuses blanks, forbidden or control
 * characters, a ".PDF" name for non-PDF output, names made only of dots, and names longer than an
 * 8.3 name allows. A name starting with "*" or "+" is a pattern, and StarPlus expands it.
 * EditFileName is the check made when the name field is left, and IsPrintFileNameOK the check made
 * at OK. Both show each refusal through Ui and return false; DoPrintPathFileName joins a folder
 * and a name with one backslash.
 */
#include "print/PrintFileName.h"

#include <algorithm>

#include "data/FixedText.h"
#include "data/Ui.h"
#include "platform/TextEncoding.h"

namespace upfold {

// The keys refused while typing. "*" and "+" are not among them, because IsRefusedNameKey lets
// them through to start a pattern.
const char* const kRefusedNameKeyMessage =
    "Do not use characters  / \\ : ? \" < > | , = [ ] in the print file name";

namespace {

// The characters Windows does not allow in a file name, and a few it gives meaning to.
constexpr std::string_view kForbidden = "/\\:*?\"<>|+=,[]";

// Appended to both character refusals in IsPrintFileNameOK, after the refused name or suffix.
constexpr const char* kNotAllowedText =
    "File names must not contain the characters  / \\ : * ? \" < > |";

// Control characters cannot stand in a Windows file name either; they are never typed, but
// stored settings may hold them.
bool IsForbidden(char c) {
  // The cast keeps bytes 0x80 and above, such as CP1252 accented letters, from being read as
  // negative and refused; only 0x00 to 0x1F count as control characters.
  return kForbidden.find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20;
}

bool HasForbidden(const std::string& text) {
  return std::any_of(text.begin(), text.end(), IsForbidden);
}

// Shows the message and returns false, so a check can refuse with a single return statement.
bool Refuse(Ui& ui, const std::string& message) {
  ui.Error(message);
  return false;
}

}  // namespace

// The three listed report numbers get their own two-letter code; any other number gets two blanks,
// so the result is always two characters wide.
std::string ReportPrefix(int reportNum) {
  switch (reportNum) {
    case 38:
      return "TI";
    case 41:
      return "UP";
    case 44:
      return "IR";
    default:
      return "  ";
  }
}

// Adds a backslash only when the folder lacks one: "C:\" with "A.TXT" gives "C:\A.TXT", "C:\OUT"
// gives "C:\OUT\A.TXT", and an empty folder gives "\A.TXT".
std::string DoPrintPathFileName(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '\\') return directory + name;
  return directory + "\\" + name;
}

// Only the printable ones: editing keys such as backspace arrive as control characters.
bool IsRefusedNameKey(char c) {
  // Every other character of kForbidden is refused as it is typed.
  return c != '*' && c != '+' && kForbidden.find(c) != std::string_view::npos;
}

// The length, blank and pattern-position checks apply to the name as typed, before expansion. On
// success a pattern is replaced in place by its expansion; on refusal name is left unchanged.
bool EditFileName(std::string& name, const StarPlusInputs& inputs, Ui& ui) {
  constexpr const char* kTooLong = "File name is too long!";
  // At most 12 characters: eight, a dot and three.
  if (name.size() >= 13) return Refuse(ui, kTooLong);
  const auto firstDot = name.find('.');
  if (firstDot != std::string::npos) {
    if (firstDot >= 9) return Refuse(ui, kTooLong);  // the first dot after position 9
    // The length counted from the last dot includes the dot. "REPORT.TXT" gives 10 - 6 = 4 and
    // passes; "REPORT.TEXT" gives 11 - 6 = 5 and is refused.
    if (name.size() - name.rfind('.') > 4) return Refuse(ui, "File extension is too long!");
  } else if (name.size() > 8) {
    return Refuse(ui, kTooLong);
  }
  if (name.find(' ') != std::string::npos) {
    return Refuse(ui, "There must be no blanks in the print-file name.");
  }
  // A second character of "*" needs a "+" before it, and a second "+" needs a "*", so "*+" and
  // "+*" pass and "A*" is refused.
  if (name.size() >= 2 &&
      ((name[1] == '*' && name[0] != '+') || (name[1] == '+' && name[0] != '*'))) {
    return Refuse(ui,
                  "To use the *+ feature, the first character of the file name must be a * "
                  "or a +.");
  }
  const auto firstStar = name.find('*');
  const auto firstPlus = name.find('+');
  // Neither pattern character may appear after position 1: "*AB+" is refused because its "+" is at
  // position 3.
  if ((firstStar != std::string::npos && firstStar > 1) ||
      (firstPlus != std::string::npos && firstPlus > 1)) {
    return Refuse(ui, "Use * and/or + only in first two positions of file name.");
  }
  // The name now holds the expansion, which StarPlus builds from inputs.
  if (!name.empty() && (name[0] == '*' || name[0] == '+')) name = StarPlus(name, inputs);
  return true;
}

bool IsPrintFileNameOK(const std::string& name, bool pdfFormat, Ui& ui) {
  // Passing this check means name has at least one character, which makes name[0] below safe.
  if (Trim(name).empty()) return Refuse(ui, "The print-to-file name must not be blank.\r");
  if (name.find(' ') != std::string::npos) {
    return Refuse(ui, "There must be no blanks in the print-file name.\r");
  }
  // Upper-casing first catches ".pdf" and ".Pdf" too. The test matches ".PDF" anywhere in the
  // name, not only at its end.
  if (!pdfFormat && Cp1252Upper(name).find(".PDF") != std::string::npos) {
    return Refuse(ui,
                  "You may not use the file extension PDF when writing a report to a data or "
                  "text file.");
  }
  if (name[0] != '*' && name[0] != '+') {
    if (HasForbidden(name)) {
      return Refuse(ui,
                    "The print-to-file name,  " + name + ",  is not valid.\r" + kNotAllowedText);
    }
    // "." and ".." name folders, not files.
    if (name.find_first_not_of('.') == std::string::npos) {
      return Refuse(ui, "The print-to-file name,  " + name + ",  is not valid.\r" +
                            "File names must not consist of dots only.");
    }
    return true;
  }
  // A lone pattern character, or a name starting with both pattern characters, passes with no
  // further check. Otherwise only the part after the first character is checked, so "*A?B" is
  // refused for the suffix "A?B".
  if (name.size() == 1 || name.rfind("*+", 0) == 0 || name.rfind("+*", 0) == 0) return true;
  const std::string suffix = name.substr(1);
  if (HasForbidden(suffix)) {
    return Refuse(
        ui, "The print-to-file name suffix,  " + suffix + ",  is not valid.\r" + kNotAllowedText);
  }
  return true;
}

}  // namespace upfold
