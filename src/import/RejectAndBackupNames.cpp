#include "import/RejectAndBackupNames.h"

#include <cstdio>

#include "data/BatchFileNames.h"
#include "platform/TextEncoding.h"

namespace upfold {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Cp1252Upper(a[i]) != Cp1252Upper(b[i])) return false;
  return true;
}

// "R01" to "R99".
bool IsRejectExtension(std::string_view ext) {
  return ext.size() == 3 && Cp1252Upper(ext[0]) == 'R' && IsDigit(ext[1]) && IsDigit(ext[2]) &&
         ext.substr(1) != "00";
}

// "TRIN" + two characters + "." + the rest.
bool HasTrinStem(std::string_view name) {
  return name.size() > 7 && SameLetters(name.substr(0, 4), "TRIN") && name[6] == '.';
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
    if (SameLetters(text.substr(i, part.size()), part)) return true;
  return false;
}

}  // namespace

std::string StemOf(std::string_view fileName) {
  const std::size_t dot = fileName.find('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? fileName
                                                               : fileName.substr(0, dot));
}

std::string RejectFileName(std::string_view stem, int number) {
  char ext[8];
  std::snprintf(ext, sizeof ext, "R%02d", number);
  return std::string(stem) + "." + ext;
}

bool IsRejectFileNameOf(std::string_view stem, std::string_view name) {
  return name.size() == stem.size() + 4 && SameLetters(name.substr(0, stem.size()), stem) &&
         name[stem.size()] == '.' && IsRejectExtension(name.substr(stem.size() + 1));
}

bool IsRejectFileName(std::string_view name) {
  return name.size() == 10 && HasTrinStem(name) && IsRejectExtension(name.substr(7)) &&
         !ContainsNoCase(name, ".S") && !ContainsNoCase(name, ".PRE");
}

std::string PairedDescFileName(std::string_view name) {
  return BatchDescName(std::string(name));  // the rule every batch pair follows
}

bool IsBatchBackupName(std::string_view name) {
  if (name.size() != 10 || !HasTrinStem(name)) return false;
  // Three characters, so after dropping up to two zeros at least one digit is left, and
  // every all-digit text then is the decimal form of its number.
  const std::string_view ext = name.substr(7);
  return IsDigit(ext[0]) && IsDigit(ext[1]) && IsDigit(ext[2]);
}

}  // namespace upfold
