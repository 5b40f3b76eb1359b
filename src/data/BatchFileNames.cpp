/*
 * Builds the fixed batch file names by concatenation and slicing: host names put the workstation
 * id between a prefix and ".s", and description names replace a batch name's first four characters
 * with "Desc".
 */
#include "data/BatchFileNames.h"

#include "data/FixedText.h"

namespace upfold {

std::string HostBatchName(const std::string& wsid) {
  return "Trin" + wsid + ".s";
}
std::string HostDescName(const std::string& wsid) {
  return "Desc" + wsid + ".s";
}

std::string HostBatchPath(const std::string& dataPath, const std::string& wsid) {
  return dataPath + "\\" + HostBatchName(wsid);
}
std::string HostDescPath(const std::string& dataPath, const std::string& wsid) {
  return dataPath + "\\" + HostDescName(wsid);
}

std::string BatchDescName(const std::string& batchName) {
  // A name of four characters or fewer gives plain "Desc"; characters past the tenth are dropped.
  return "Desc" + (batchName.size() > 4 ? batchName.substr(4, 6) : std::string());
}

std::string RenamedBatchDescName(const std::string& renamedName) {
  // A name of four characters or fewer gives plain "Desc"; up to seven characters are taken, so
  // the longer renamed form keeps its last character.
  return "Desc" + Trim(renamedName.size() > 4 ? renamedName.substr(4, 7) : std::string());
}

std::string UpperDescName(std::string upperName) {
  // The search resumes just past each replacement, so every occurrence is replaced once
  // ("TRINTRIN" becomes "DESCDESC"); the match is case-sensitive, so "Trin" stays.
  for (std::size_t at = upperName.find("TRIN"); at != std::string::npos;
       at = upperName.find("TRIN", at + 4))
    upperName.replace(at, 4, "DESC");
  return upperName;
}

}  // namespace upfold
