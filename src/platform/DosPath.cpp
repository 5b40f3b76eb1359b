/*
 * Parses DOS path text into a drive letter and components, resolving rooted, drive-relative and
 * relative forms against a current directory, and prints it back. Apply loads the current
 * directory's components first and then applies the given text on top of them, so "." and ".."
 * behave alike in both.
 */
#include "platform/DosPath.h"

#include "platform/TextEncoding.h"

namespace upfold {

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void Apply(DosPath& path, const std::string& text, std::size_t from) {
  std::string part;
  // Runs to text.size() inclusive so the last part is flushed even without a trailing separator;
  // "A\.\B\..\C" applied to no parts gives [A, C], and a ".." with no parts left is dropped.
  for (std::size_t i = from; i <= text.size(); ++i) {
    if (i < text.size() && !IsSeparator(text[i])) {
      part += text[i];
      continue;
    }
    if (part == "..") {
      if (!path.parts.empty()) path.parts.pop_back();
    } else if (!part.empty() && part != ".") {
      path.parts.push_back(part);
    }
    part.clear();
  }
}

}  // namespace

std::string DosPath::ToString() const {
  std::string out{drive, ':'};
  if (parts.empty()) return out + '\\';
  for (const std::string& p : parts) out += '\\' + p;
  return out;
}

std::optional<DosPath> ParseDosPath(const std::string& text, const std::string& currentDir) {
  if (text.empty()) return std::nullopt;
  if (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1])) return std::nullopt;

  bool hasDrive = text.size() >= 2 && text[1] == ':';
  if (hasDrive && !IsDriveLetter(text[0])) return std::nullopt;
  std::size_t rest = hasDrive ? 2 : 0;
  bool rooted = rest < text.size() && IsSeparator(text[rest]);

  DosPath path;
  // Only a drive plus separator ("C:\X") skips the current directory; with "C:\WORK" as the
  // current directory, "c:SUB" gives C:\WORK\SUB and "D:SUB" gives D:\SUB.
  if (!(hasDrive && rooted)) {
    // Needs the current directory, which must itself be absolute.
    bool currentOk = currentDir.size() >= 3 && IsDriveLetter(currentDir[0]) &&
                     currentDir[1] == ':' && IsSeparator(currentDir[2]);
    if (!currentOk) return std::nullopt;
    path.drive = UpperAscii(currentDir[0]);
    if (!rooted && (!hasDrive || UpperAscii(text[0]) == path.drive)) Apply(path, currentDir, 3);
  }
  if (hasDrive) {
    if (path.drive != UpperAscii(text[0])) path.parts.clear();
    path.drive = UpperAscii(text[0]);
  }
  Apply(path, text, rest);
  return path;
}

bool IsValidDosName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    // Compared as unsigned so bytes of 128 and up pass instead of counting as control characters.
    if (u < 32) return false;
    for (char bad : std::string("<>:\"/\\|?*"))
      if (c == bad) return false;
  }
  return true;
}

FolderAndName SplitDosPath(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string_view::npos) return {std::string(), std::string(path)};
  return {std::string(path.substr(0, slash)), std::string(path.substr(slash + 1))};
}

}  // namespace upfold
