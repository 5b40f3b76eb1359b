#pragma once
// Small text helpers of the import run.

#include <cctype>
#include <string>

namespace upfold {

inline std::string UpperAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A remote batch's description file name: every "TRIN" of its upper-case file name as "DESC"
// (TRIN01.RME, DESC01.RME).
inline std::string DescFileName(std::string upperName) {
  for (std::size_t at = upperName.find("TRIN"); at != std::string::npos;
       at = upperName.find("TRIN", at + 4))
    upperName.replace(at, 4, "DESC");
  return upperName;
}

// The last component of a DOS path.
inline std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace upfold
