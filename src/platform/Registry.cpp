/*
 * Implements Registry on a .reg file through RegDocument. Every read loads and parses the whole
 * file again. Every change goes through Modify, which locks the write target, reloads the file,
 * applies a lambda and replaces the file only when the lambda reports a change. Names and values
 * are converted from Windows-1252 to UTF-8 on the way in and back on the way out. Key paths are
 * normalised by FileKeyPath before any lookup. std::system_error from file access becomes a
 * RegistryError.
 */
#include "platform/Registry.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/RegDocument.h"
#include "platform/RegValueData.h"
#include "platform/TextEncoding.h"

namespace upfold {

namespace {

// A line break in a name would split its line in the file and damage it.
void RefuseLineBreaks(const std::string& name) {
  if (name.find_first_of("\r\n") != std::string::npos)
    throw RegistryError("A registry name cannot contain a line break: \"" + name + "\".");
}

// The program's key path (Windows-1252, leading backslash optional) in the file's form.
std::string FileKeyPath(const std::string& key) {
  RefuseLineBreaks(key);
  std::string path;
  std::string part;
  // The appended backslash flushes the last part, and empty parts from leading, doubled or
  // trailing backslashes are dropped: "\Software\\Verrin\" gives "Software\Verrin", while "" and
  // "\" give "", the hive's root.
  for (char c : Cp1252ToUtf8(key) + '\\') {
    if (c != '\\') {
      part += c;
    } else if (!part.empty()) {
      path += (path.empty() ? "" : "\\") + part;
      part.clear();
    }
  }
  return path;
}

std::string ShownKey(Hive hive, const std::string& path) {
  // The root path shows as the hive name alone.
  return std::string(HiveName(hive)) + (path.empty() ? "" : "\\" + path);
}

// Writes go to the target of a symbolic link, and the lock must guard that same file.
std::string WriteTarget(const std::string& filePath) {
  std::error_code ec;
  // If is_symlink sets ec it returns false, so the path is used as given; if canonicalising fails,
  // the link's own path is used instead.
  if (!std::filesystem::is_symlink(filePath, ec)) return filePath;
  auto target = std::filesystem::weakly_canonical(filePath, ec);
  return ec ? filePath : target.string();
}

RegDocument Load(const std::string& filePath) {
  std::optional<std::string> bytes;
  try {
    bytes = ReadWholeFile(filePath);
  } catch (const std::system_error& e) {
    throw RegistryError("Cannot read the registry file " + filePath + ": " + e.code().message() +
                        ".");
  }
  // A nullopt from ReadWholeFile gives an empty document, not an error.
  return bytes ? RegDocument::Parse(*bytes, filePath) : RegDocument{};
}

// One read-modify-write cycle under the lock; change returns whether it altered anything.
// A damaged file raises from Load before anything is written.
bool Modify(const std::string& filePath, const std::function<bool(RegDocument&)>& change) {
  std::string target = WriteTarget(filePath);
  try {
    // The lock is taken before Load, so no other writer can change the file between the read and
    // the replacement; it is released when lock leaves scope, after the replacement.
    ExclusiveFileLock lock(target);
    RegDocument doc = Load(filePath);
    // When nothing changed, the file is not rewritten.
    if (!change(doc)) return false;
    ReplaceFileAtomically(target, doc.Serialize());
    return true;
  } catch (const std::system_error& e) {
    throw RegistryError("Cannot write the registry file " + filePath + ": " + e.code().message() +
                        ".");
  }
}

}  // namespace

Registry::Registry(std::string filePath) : filePath_(std::move(filePath)) {}

std::string Registry::DefaultPath() {
  const char* explicitPath = std::getenv("MARROWFIELD_REGISTRY");
  // An empty variable counts as unset.
  if (explicitPath && *explicitPath) return explicitPath;
  std::string config;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME is used only when it is an absolute path.
  if (xdg && *xdg == '/') {
    config = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* pw = ::getpwuid(::getuid());
      // Without HOME the password database is asked, and "/" is the last resort.
      home = pw ? pw->pw_dir : "/";
    }
    config = std::string(home) + "/.config";
  }
  return config + "/marrowfield/registry.reg";
}

bool Registry::FileExists() const {
  std::error_code ec;
  // An error while checking counts as the file not being there.
  return std::filesystem::exists(filePath_, ec);
}

bool Registry::KeyExists(Hive hive, const std::string& key) const {
  return Load(filePath_).KeyExists(hive, FileKeyPath(key));
}

void Registry::CreateKey(Hive hive, const std::string& key) {
  std::string path = FileKeyPath(key);
  Modify(filePath_, [&](RegDocument& doc) { return doc.CreateKey(hive, path); });
}

bool Registry::DeleteKey(Hive hive, const std::string& key) {
  std::string path = FileKeyPath(key);
  // An empty path comes from "" or "\" alone, both of which name the hive's root.
  if (path.empty())
    throw RegistryError(std::string("The root key ") + HiveName(hive) + " cannot be deleted.");
  return Modify(filePath_, [&](RegDocument& doc) { return doc.DeleteKey(hive, path); });
}

bool Registry::ValueExists(Hive hive, const std::string& key, const std::string& name) const {
  return Load(filePath_).FindValue(hive, FileKeyPath(key), Cp1252ToUtf8(name)) != nullptr;
}

std::optional<std::string> Registry::ReadString(Hive hive, const std::string& key,
                                                const std::string& name) const {
  std::string path = FileKeyPath(key);
  RegDocument doc = Load(filePath_);
  const RegEntry* value = doc.FindValue(hive, path, Cp1252ToUtf8(name));
  if (!value) return std::nullopt;
  std::optional<std::string> text = regdata::TextOf(value->text);
  if (!text) {
    // The default value, whose name is empty, is shown as "@", the way the file writes it.
    throw RegistryError("The registry value " + ShownKey(hive, path) + "\\" +
                        (name.empty() ? "@" : name) + " in " + filePath_ + " is not a text value.");
  }
  return Utf8ToCp1252(*text);
}

void Registry::WriteString(Hive hive, const std::string& key, const std::string& name,
                           const std::string& value) {
  std::string path = FileKeyPath(key);
  // FileKeyPath has already checked the key. The value needs no check, because TextData writes
  // line breaks as hex.
  RefuseLineBreaks(name);
  std::string data = regdata::TextData(Cp1252ToUtf8(value));
  Modify(filePath_,
         [&](RegDocument& doc) { return doc.SetValue(hive, path, Cp1252ToUtf8(name), data); });
}

void Registry::WriteStrings(Hive hive, const std::string& key,
                            const std::vector<std::pair<std::string, std::string>>& values) {
  std::string path = FileKeyPath(key);
  std::vector<std::pair<std::string, std::string>> entries;
  // Every name is checked and every value converted before the lock is taken, so a bad name throws
  // before the file is touched.
  for (const auto& [name, value] : values) {
    RefuseLineBreaks(name);
    entries.emplace_back(Cp1252ToUtf8(name), regdata::TextData(Cp1252ToUtf8(value)));
  }
  // An empty list neither locks nor writes the file.
  if (entries.empty()) return;
  Modify(filePath_, [&](RegDocument& doc) {
    bool changed = false;
    for (const auto& [name, data] : entries)
      changed = doc.SetValue(hive, path, name, data) || changed;
    return changed;
  });
}

bool Registry::DeleteValue(Hive hive, const std::string& key, const std::string& name) {
  std::string path = FileKeyPath(key);
  return Modify(filePath_,
                [&](RegDocument& doc) { return doc.DeleteValue(hive, path, Cp1252ToUtf8(name)); });
}

std::vector<std::string> Registry::ValueNames(Hive hive, const std::string& key) const {
  std::vector<std::string> names = Load(filePath_).ValueNames(hive, FileKeyPath(key));
  // Characters that Windows-1252 lacks come back as '?'.
  for (std::string& n : names) n = Utf8ToCp1252(n);
  return names;
}

std::vector<std::string> Registry::SubKeyNames(Hive hive, const std::string& key) const {
  std::vector<std::string> names = Load(filePath_).SubKeyNames(hive, FileKeyPath(key));
  for (std::string& n : names) n = Utf8ToCp1252(n);
  return names;
}

}  // namespace upfold
