/*
 * Splits the bytes of a workstation list file into lines, writes lines back each ended by CR LF,
 * and supplies the order the lists are sorted in.
 */
#include "admin/WsidListFile.h"

#include <algorithm>

#include "platform/TextEncoding.h"

namespace upfold {

FsResult ReadWsidList(const DosFs& fs, const std::string& dosPath,
                      std::vector<std::string>& lines) {
  std::string bytes;
  FsResult read = fs.ReadFile(dosPath, bytes);
  if (!read) return read;
  // The caller's vector is cleared only after a successful read, so a failed read leaves it
  // untouched.
  lines.clear();
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      // CR LF counts as one end. For example, "A\r\n\r\nB" gives "A", "", "B".
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // A last line without an end is kept, while an end at the very end adds no empty line.
  if (!line.empty()) lines.push_back(std::move(line));
  return FsResult::Ok();
}

FsResult WriteWsidList(const DosFs& fs, const std::string& dosPath,
                       const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return fs.ReplaceFile(dosPath, bytes);
}

bool WsidTextLess(const std::string& a, const std::string& b) {
  const bool less =
      std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(Cp1252Upper(x)) <
               static_cast<unsigned char>(Cp1252Upper(y));
      });
  // When the folded texts compare equal, byte order breaks the tie. So "A" comes before "a", and
  // two texts rank equal only when they are identical.
  if (less) return true;
  const bool greater =
      std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [](char x, char y) {
        return static_cast<unsigned char>(Cp1252Upper(x)) <
               static_cast<unsigned char>(Cp1252Upper(y));
      });
  return !greater && a < b;
}

}  // namespace upfold
