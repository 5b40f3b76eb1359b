/*
 * Maps DOS paths onto host folders and database drives. The constructor reads the registry's DOS
 * Devices key: each value named like "D:" whose text is a connection URI becomes a DatabaseDrive,
 * and each whose text starts with '/' becomes a host folder; C: falls back to "/" when nothing
 * maps it. Path methods parse with ParseDosPath against currentDir_, then either fold the path for
 * a database drive (Database) or walk the host folders without regard to case (Resolve,
 * FindEntry). Query methods such as Exists and List ask the database drive first and otherwise the
 * host. DOS-side names are CP1252 and are converted to UTF-8 for the host and the database, and
 * drives_ is re-sorted by letter after each change.
 */
#include "platform/DosFs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/DataLocator.h"
#include "platform/DatabaseDrive.h"
#include "platform/DosPath.h"
#include "platform/Registry.h"
#include "platform/TextEncoding.h"

namespace upfold {

namespace {

// The registry key under HKEY_LOCAL_MACHINE whose values name the drive letters.
const char kDosDevices[] = "\\System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices";

// Changes ASCII letters only, which is all a drive letter needs.
char UpperLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Names of different lengths never match; otherwise every byte is compared through Cp1252Upper.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Cp1252Upper(a[i]) != Cp1252Upper(b[i])) return false;
  return true;
}

// folder must not be empty. A trailing slash, as in the root "/", is not doubled.
std::string JoinHost(const std::string& folder, const std::string& name) {
  return folder.back() == '/' ? folder + name : folder + '/' + name;
}

// The entry of folder whose name is name without regard to case (name and the result are
// UTF-8): the exact spelling when it exists, else the first match in byte order.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& name) {
  struct stat st {};
  // The exact spelling is tried first, with one lstat, before the folder is read. lstat also
  // counts a dangling symlink.
  if (::lstat(JoinHost(folder, name).c_str(), &st) == 0) return name;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::string wanted = Utf8ToCp1252(name);
  std::optional<std::string> best;
  while (const dirent* e = ::readdir(dir)) {
    std::string candidate = e->d_name;
    if (candidate == "." || candidate == "..") continue;
    // The smallest match in byte order wins, whatever the readdir order: for "readme", "README"
    // beats "Readme", since 'E' sorts before 'e'.
    if (SameIgnoringCase(Utf8ToCp1252(candidate), wanted) && (!best || candidate < *best))
      best = candidate;
  }
  ::closedir(dir);
  return best;
}

// Host folder without a trailing slash, "/" for the root.
std::string CleanHostFolder(std::string folder) {
  // lexically_normal drops "." parts and doubled slashes, and the loop strips the trailing slash
  // it can leave: "/srv//data/./" becomes "/srv/data", while "/" stays "/".
  folder = std::filesystem::path(folder).lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

DosFs::DosFs(const Registry* registry) {
  if (registry) {
    dosDevicesKey_ = registry->KeyExists(Hive::LocalMachine, kDosDevices);
    for (const std::string& name : registry->ValueNames(Hive::LocalMachine, kDosDevices)) {
      // Only names made of a letter and a colon count; "d:" is taken as D.
      if (name.size() != 2 || name[1] != ':' || !std::isalpha(static_cast<unsigned char>(name[0])))
        continue;
      auto folder = registry->ReadString(Hive::LocalMachine, kDosDevices, name);
      if (!folder || folder->empty()) continue;
      const bool database = IsConnectionUri(*folder);
      if (!database && (*folder)[0] != '/') continue;  // neither a host folder nor a database
      char letter = UpperLetter(name[0]);
      // A later value for the same letter replaces an earlier one of either kind, so a letter is
      // never both a host folder and a database.
      std::erase_if(drives_, [&](const auto& d) { return d.first == letter; });
      std::erase_if(databases_, [&](const auto& d) { return d.first == letter; });
      if (database)
        databases_.emplace_back(letter, std::make_shared<DatabaseDrive>(*folder));
      else
        drives_.emplace_back(letter, CleanHostFolder(Cp1252ToUtf8(*folder)));
    }
  }
  // defaultC_ records that C: was not configured, so DriveMappingProblem still reports it.
  if (!DriveRoot('C') && !IsDatabaseDrive('C')) {
    drives_.emplace_back('C', "/");
    defaultC_ = true;
  }
  std::sort(drives_.begin(), drives_.end());

  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  auto dos = ec ? std::nullopt : ToDos(cwd.string());
  currentDir_ = dos ? *dos : "C:\\";
}

std::string DosFs::DriveMappingProblem(const std::string& dosPath) const {
  const std::optional<DosPath> path = ParseDosPath(dosPath, currentDir_);
  if (!path) return {};
  const char drive = UpperLetter(path->drive);
  const bool byDefault = drive == 'C' && defaultC_;
  // Returns an empty string when the path does not parse or its drive is mapped; a C: that exists
  // only by default still counts as a problem.
  if ((DriveRoot(drive) && !byDefault) || IsDatabaseDrive(drive)) return {};
  const std::string letter = std::string(1, drive) + ":";
  const std::string key = std::string("HKEY_LOCAL_MACHINE") + kDosDevices;
  const std::string outcome = byDefault ? "drive C: stands for the root folder /"
                                        : "drive " + letter + " reaches no folder";
  const std::string example = "\"" + letter + "\"=\"/srv/marrowfield\"";
  if (!dosDevicesKey_)
    return "The registry has no DOS Devices key (" + key + "), so " + outcome +
           ". Add the key, with the folder of each drive the office uses, such as " + example + ".";
  return "The registry's DOS Devices key (" + key + ") names no folder for drive " + letter +
         ", so " + outcome + ". Add a value for it to the key, such as " + example + ".";
}

char DosFs::MapFreeDrive(const std::string& hostFolder) {
  // Searches from Z down to D, skipping letters used by either kind, and returns 0 when all are
  // taken. The mapping lives in this object only.
  for (char letter = 'Z'; letter >= 'D'; --letter) {
    if (DriveRoot(letter) || IsDatabaseDrive(letter)) continue;
    drives_.emplace_back(letter, CleanHostFolder(hostFolder));
    std::sort(drives_.begin(), drives_.end());
    return letter;
  }
  return 0;
}

void DosFs::UnmapDrive(char drive) {
  drive = UpperLetter(drive);
  // Only host drives are removed; database drives stay.
  std::erase_if(drives_, [&](const auto& d) { return d.first == drive; });
}

std::optional<std::string> DosFs::DriveRoot(char drive) const {
  drive = UpperLetter(drive);
  for (const auto& [letter, folder] : drives_)
    if (letter == drive) return folder;
  return std::nullopt;
}

std::optional<std::string> DosFs::Resolve(const std::string& dosPath, bool* parentExists) const {
  auto path = ParseDosPath(dosPath, currentDir_);
  if (!path) return std::nullopt;
  auto host = DriveRoot(path->drive);
  if (!host) return std::nullopt;
  // Once one component is missing, the remaining ones are joined as given without lookups. For
  // C:\DATA\NEW\FILE.TXT on root "/", with a folder "Data" and no NEW, this gives
  // "/Data/NEW/FILE.TXT", and parentExists is false.
  bool found = true;  // every component so far exists
  for (std::size_t i = 0; i < path->parts.size(); ++i) {
    // parentExists reflects every component before the last, recorded before the last one is
    // looked up.
    if (parentExists && i + 1 == path->parts.size()) *parentExists = found;
    std::string name = Cp1252ToUtf8(path->parts[i]);
    if (found) {
      auto match = FindEntry(*host, name);
      if (match)
        name = *match;
      else
        found = false;
    }
    *host = JoinHost(*host, name);
  }
  // A drive root has no parent to be missing.
  if (parentExists && path->parts.empty()) *parentExists = true;
  return host;
}

std::optional<std::string> DosFs::ToHost(const std::string& dosPath) const {
  return Resolve(dosPath, nullptr);
}

bool DosFs::IsDatabaseDrive(char drive) const {
  drive = UpperLetter(drive);
  return std::any_of(databases_.begin(), databases_.end(),
                     [&](const auto& d) { return d.first == drive; });
}

DatabaseDrive* DosFs::DatabaseOf(char drive) const {
  drive = UpperLetter(drive);
  for (const auto& [letter, database] : databases_)
    if (letter == drive) return database.get();
  return nullptr;
}

std::optional<DosFs::OnDatabase> DosFs::Database(const std::string& dosPath) const {
  const auto path = ParseDosPath(dosPath, currentDir_);
  if (!path) return std::nullopt;
  DatabaseDrive* drive = DatabaseOf(path->drive);
  if (!drive) return std::nullopt;
  // Each component gets a leading backslash and is upper-cased through Cp1252Upper, so
  // "D:\Data\a.txt" folds to "\DATA\A.TXT" with name "a.txt". The root folds to an empty path and
  // name.
  OnDatabase on{drive, "", ""};
  for (const std::string& part : path->parts) {
    on.path += '\\';
    for (char c : part) on.path += Cp1252Upper(c);
  }
  on.path = Cp1252ToUtf8(on.path);
  if (!path->parts.empty()) on.name = Cp1252ToUtf8(path->parts.back());
  return on;
}

std::optional<std::string> DosFs::ToDataFile(const std::string& dosPath) const {
  if (const std::optional<OnDatabase> on = Database(dosPath)) {
    // The drive root has no data file; other database paths become a locator built from the
    // drive's URI and the folded path.
    if (on->path.empty()) return std::nullopt;
    return FormatLocator({on->drive->Uri(), on->path});
  }
  return ToHost(dosPath);
}

FsResult DosFs::Unresolved(const std::string& dosPath) const {
  const auto path = ParseDosPath(dosPath, currentDir_);
  return FsResult::Fail(path && IsDatabaseDrive(path->drive) ? fsmsg::kDatabaseDrive
                                                             : fsmsg::kPathNotFound);
}

std::optional<std::string> DosFs::ToDos(const std::string& hostPath) const {
  if (hostPath.empty()) return std::nullopt;
  std::error_code ec;
  std::string host = CleanHostFolder(std::filesystem::absolute(hostPath, ec).string());
  if (ec) return std::nullopt;
  // The longest matching root wins: with C: on "/" and D: on "/srv/data", "/srv/data/x" becomes
  // "D:\x". Database drives are never considered.
  const std::pair<char, std::string>* best = nullptr;
  for (const auto& drive : drives_) {
    const std::string& root = drive.second;
    // Adding '/' keeps "/srv/database" from matching the root "/srv/data".
    bool under = root == "/" || host == root || host.rfind(root + '/', 0) == 0;
    if (under && (!best || root.size() > best->second.size())) best = &drive;
  }
  if (!best) return std::nullopt;
  std::string rest = best->second == "/" ? host.substr(1) : host.substr(best->second.size());
  if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
  // A host name containing a backslash would split into extra DOS components, so it is refused, as
  // is anything CP1252 cannot hold.
  if (rest.find('\\') != std::string::npos || !FitsCp1252(rest)) return std::nullopt;
  std::replace(rest.begin(), rest.end(), '/', '\\');
  return std::string{best->first, ':', '\\'} + Utf8ToCp1252(rest);
}

std::string DosFs::ProgramDir() const {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  auto dos = ToDos(exe.string());
  if (!dos) return "";
  return dos->substr(0, dos->rfind('\\'));  // "C:\APPS\PROG" gives C:\APPS, "C:\PROG" gives C:
}

bool DosFs::Exists(const std::string& dosPath) const {
  if (const std::optional<OnDatabase> on = Database(dosPath)) {
    DatabaseDrive::Entry entry;
    // A failed Look counts as absent.
    return on->drive->Look(on->path, entry) && entry.kind != DatabaseDrive::Kind::None;
  }
  auto host = ToHost(dosPath);
  struct stat st {};
  return host && ::stat(host->c_str(), &st) == 0;
}

bool DosFs::FileExists(const std::string& dosPath) const {
  if (const std::optional<OnDatabase> on = Database(dosPath)) {
    DatabaseDrive::Entry entry;
    // Data files count as files here, although DatabaseFileIo::Open refuses them.
    return on->drive->Look(on->path, entry) && (entry.kind == DatabaseDrive::Kind::PlainFile ||
                                                entry.kind == DatabaseDrive::Kind::DataFile);
  }
  auto host = ToHost(dosPath);
  struct stat st {};
  return host && ::stat(host->c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DosFs::DirectoryExists(const std::string& dosPath) const {
  if (const std::optional<OnDatabase> on = Database(dosPath)) {
    DatabaseDrive::Entry entry;
    return on->drive->Look(on->path, entry) && entry.kind == DatabaseDrive::Kind::Folder;
  }
  auto host = ToHost(dosPath);
  struct stat st {};
  return host && ::stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<DirEntry> DosFs::List(const std::string& dosPattern) const {
  std::size_t cut = dosPattern.find_last_of("\\/");
  std::string folder = cut == std::string::npos ? "" : dosPattern.substr(0, cut + 1);
  std::string pattern = cut == std::string::npos ? dosPattern : dosPattern.substr(cut + 1);
  // Without a separator, a drive prefix still names a folder.
  if (cut == std::string::npos && dosPattern.size() >= 2 && dosPattern[1] == ':') {
    folder = dosPattern.substr(0, 2);  // "C:*.RME": the drive's current folder
    pattern = dosPattern.substr(2);
  }
  std::vector<DirEntry> entries;
  // An empty pattern, as in "C:\DATA\", lists nothing.
  if (pattern.empty()) return entries;
  if (const std::optional<OnDatabase> on = Database(folder.empty() ? "." : folder)) {
    std::vector<DatabaseDrive::Entry> found;
    DatabaseDrive::Entry self;
    // A path that is not a folder yields no entries.
    if (!on->drive->Look(on->path, self) || self.kind != DatabaseDrive::Kind::Folder ||
        !on->drive->List(on->path, found))
      return entries;
    for (const DatabaseDrive::Entry& e : found) {
      std::string name = Utf8ToCp1252(e.name);
      if (!WildcardMatch(pattern, name)) continue;
      entries.push_back(DirEntry{std::move(name), e.kind == DatabaseDrive::Kind::Folder, e.size,
                                 static_cast<std::time_t>(e.modifiedNs / 1000000000)});
    }
  }
  // A database letter has no host root, so ToHost finds nothing for it and only the database
  // entries remain.
  auto host = ToHost(folder.empty() ? "." : folder);
  DIR* dir = host ? ::opendir(host->c_str()) : nullptr;
  while (dir != nullptr) {
    const dirent* e = ::readdir(dir);
    if (e == nullptr) break;
    std::string hostName = e->d_name;
    if (hostName == "." || hostName == "..") continue;
    std::string name = Utf8ToCp1252(hostName);
    if (!WildcardMatch(pattern, name)) continue;
    std::string full = JoinHost(*host, hostName);
    struct stat st {};
    // stat follows symlinks; when that fails, as for a dangling link, lstat describes the link
    // itself, and the entry is skipped only when both fail.
    if (::stat(full.c_str(), &st) != 0 && ::lstat(full.c_str(), &st) != 0) continue;  // gone
    entries.push_back(
        DirEntry{name, S_ISDIR(st.st_mode), static_cast<std::uint64_t>(st.st_size), st.st_mtime});
  }
  if (dir != nullptr) ::closedir(dir);
  auto key = [](const std::string& s) {
    std::string k = s;
    for (char& c : k) c = Cp1252Upper(c);
    return k;
  };
  // Sorts by upper-cased name, with byte order breaking ties between spellings that differ only in
  // case.
  std::sort(entries.begin(), entries.end(), [&](const DirEntry& a, const DirEntry& b) {
    std::string ka = key(a.name), kb = key(b.name);
    return ka != kb ? ka < kb : a.name < b.name;
  });
  return entries;
}

bool DosFs::WildcardMatch(const std::string& pattern, const std::string& name) {
  // A trailing ".*" also matches a name without a dot through the rest of the pattern, so
  // "READ*.*" matches "README".
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos &&
      WildcardMatch(pattern.substr(0, pattern.size() - 2), name))
    return true;
  // On a mismatch after a '*', the star takes one more character and matching resumes: "A*C"
  // against "ABCC" backtracks twice and succeeds.
  std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || Cp1252Upper(pattern[p]) == Cp1252Upper(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string DosFs::CurrentDirectory() const {
  return currentDir_;
}

bool DosFs::SetCurrentDirectory(const std::string& dosPath) {
  auto path = ParseDosPath(dosPath, currentDir_);
  // Only existing folders are accepted, and the parsed, normalised spelling is stored.
  if (!path || !DirectoryExists(path->ToString())) return false;
  currentDir_ = path->ToString();
  return true;
}

std::vector<char> DosFs::Drives() const {
  std::vector<char> letters;
  // Lists host drives only, in letter order; database letters do not appear.
  for (const auto& d : drives_) letters.push_back(d.first);
  return letters;
}

bool DosFs::DriveReady(char drive) const {
  // A database drive is ready when it has a connection; a host drive needs a folder that can be
  // read and searched.
  if (DatabaseDrive* database = DatabaseOf(drive)) return database->Connected() != nullptr;
  auto root = DriveRoot(drive);
  struct stat st {};
  return root && ::stat(root->c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::access(root->c_str(), R_OK | X_OK) == 0;
}

std::optional<std::uint64_t> DosFs::DriveSize(char drive) const {
  auto root = DriveRoot(drive);
  struct statvfs vfs {};
  // Database drives have no host root, so both sizes are empty for them.
  if (!root || ::statvfs(root->c_str(), &vfs) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
}

std::optional<std::uint64_t> DosFs::DriveFree(char drive) const {
  auto root = DriveRoot(drive);
  struct statvfs vfs {};
  if (!root || ::statvfs(root->c_str(), &vfs) != 0) return std::nullopt;
  // f_bavail counts only the blocks open to unprivileged users.
  return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

}  // namespace upfold
