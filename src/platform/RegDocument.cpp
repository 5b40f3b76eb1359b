/*
 * Holds a .reg file in memory as key sections, each keeping its values and comments in file order,
 * and edits it so Serialize writes back a file close to the one read. Paths and value names are
 * compared ignoring ASCII case. A key exists when it has a section or when any section lies below
 * it, so parents need no section of their own, and CreateKey and SetValue place each new section
 * next to its subtree. Value lookups skip comment entries, but those entries stay where they are
 * when the file is written.
 */
#include "platform/RegDocument.h"

#include <algorithm>

#include "platform/RegValueData.h"
#include "platform/TextEncoding.h"

namespace upfold {

namespace {

// True when path is ancestor or lies below it ("" is the hive root, the ancestor of all).
bool IsWithin(const std::string& path, const std::string& ancestor) {
  if (ancestor.empty()) return true;
  if (path.size() == ancestor.size()) return EqualsIgnoreAsciiCase(path, ancestor);
  // The backslash check keeps "ab" from counting as below "a", while "a\b" is within "A".
  return path.size() > ancestor.size() && path[ancestor.size()] == '\\' &&
         EqualsIgnoreAsciiCase(path.substr(0, ancestor.size()), ancestor);
}

// "a\b\c" gives "a", "a\b", "a\b\c".
std::vector<std::string> Prefixes(const std::string& path) {
  std::vector<std::string> out;
  // Each backslash ends a prefix and the end of the string ends the last, so an empty path gives
  // one empty prefix.
  for (std::size_t i = 0; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '\\') out.push_back(path.substr(0, i));
  return out;
}

}  // namespace

const char* HiveName(Hive hive) {
  switch (hive) {
    case Hive::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case Hive::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case Hive::CurrentUser:
      return "HKEY_CURRENT_USER";
  }
  return "?";
}

std::string RegDocument::Serialize() const {
  std::string out = "Windows Registry Editor Version 5.00\n\n";
  // Comments found before the first key are written between the header and the first section.
  for (const std::string& line : preamble) out += line + '\n';
  if (!preamble.empty()) out += '\n';
  for (const RegKey& key : keys) {
    out += '[';
    out += HiveName(key.hive);
    if (!key.path.empty()) out += '\\' + key.path;
    out += "]\n";
    for (const RegEntry& e : key.entries) {
      // An empty name is the default value, written @; the text is written exactly as stored,
      // already in .reg syntax.
      if (e.comment)
        out += e.text + '\n';
      else
        out += (e.name.empty() ? std::string("@") : regdata::Quote(e.name)) + '=' + e.text + '\n';
    }
    out += '\n';
  }
  return out;
}

// Only a key with its own section is found, not one implied by its subkeys.
RegKey* RegDocument::FindKey(Hive hive, const std::string& path) {
  for (RegKey& key : keys)
    if (key.hive == hive && EqualsIgnoreAsciiCase(key.path, path)) return &key;
  return nullptr;
}

const RegKey* RegDocument::FindKey(Hive hive, const std::string& path) const {
  // The const overload reuses the mutable search, which changes nothing.
  return const_cast<RegDocument*>(this)->FindKey(hive, path);
}

bool RegDocument::KeyExists(Hive hive, const std::string& path) const {
  // The hive root always exists.
  if (path.empty()) return true;
  return std::any_of(keys.begin(), keys.end(),
                     [&](const RegKey& k) { return k.hive == hive && IsWithin(k.path, path); });
}

// Returns false for a key that already exists, even one known only through its subkeys. Example:
// with sections a and a\b\c, creating a\x takes a as its ancestor and is inserted after a\b\c, the
// last section within a. Without any existing ancestor, the root matches every key of the hive, so
// the new section goes after the hive's last one, or at the end.
bool RegDocument::CreateKey(Hive hive, const std::string& path) {
  if (KeyExists(hive, path)) return false;
  // Parents exist through their subkeys and need no section of their own. The new section
  // goes after the last key below the deepest ancestor that exists, keeping a subtree together.
  std::string ancestor;
  for (const std::string& prefix : Prefixes(path))
    if (prefix != path && KeyExists(hive, prefix)) ancestor = prefix;
  std::size_t at = keys.size();
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i].hive == hive && IsWithin(keys[i].path, ancestor)) at = i + 1;
  keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), RegKey{hive, path, {}});
  return true;
}

bool RegDocument::DeleteKey(Hive hive, const std::string& path) {
  // Removes the key and its whole subtree while keeping the order of the rest; deleting a key
  // known only through a deeper section removes that section.
  auto gone = std::remove_if(keys.begin(), keys.end(), [&](const RegKey& k) {
    return k.hive == hive && IsWithin(k.path, path);
  });
  bool removed = gone != keys.end();
  keys.erase(gone, keys.end());
  return removed;
}

std::vector<std::string> RegDocument::SubKeyNames(Hive hive, const std::string& path) const {
  std::vector<std::string> names;
  for (const RegKey& k : keys) {
    // Only sections strictly below path count, and each gives its first part under path: path a
    // with a section a\b\c gives b, so implied children are listed too. Repeats are dropped
    // ignoring case, keeping the first spelling.
    if (k.hive != hive || k.path.size() <= path.size() || !IsWithin(k.path, path)) continue;
    std::string rest = k.path.substr(path.empty() ? 0 : path.size() + 1);
    std::string child = rest.substr(0, rest.find('\\'));
    bool known = std::any_of(names.begin(), names.end(),
                             [&](const std::string& n) { return EqualsIgnoreAsciiCase(n, child); });
    if (!known) names.push_back(child);
  }
  return names;
}

const RegEntry* RegDocument::FindValue(Hive hive, const std::string& path,
                                       const std::string& name) const {
  // A key known only through its subkeys has no section, and so no values.
  const RegKey* key = FindKey(hive, path);
  if (!key) return nullptr;
  for (const RegEntry& e : key->entries)
    if (!e.comment && EqualsIgnoreAsciiCase(e.name, name)) return &e;
  return nullptr;
}

std::vector<std::string> RegDocument::ValueNames(Hive hive, const std::string& path) const {
  std::vector<std::string> names;
  if (const RegKey* key = FindKey(hive, path))
    for (const RegEntry& e : key->entries)
      if (!e.comment) names.push_back(e.name);
  return names;
}

bool RegDocument::SetValue(Hive hive, const std::string& path, const std::string& name,
                           const std::string& data) {
  RegKey* key = FindKey(hive, path);
  if (!key) {
    // The section goes before the first subkey's so that the parent is written ahead of its
    // children.
    if (KeyExists(hive, path)) {
      // Known only through its subkeys: its section goes before the first of them.
      auto first = std::find_if(keys.begin(), keys.end(), [&](const RegKey& k) {
        return k.hive == hive && IsWithin(k.path, path);
      });
      key = &*keys.insert(first, RegKey{hive, path, {}});
    } else {
      CreateKey(hive, path);
      key = FindKey(hive, path);
    }
  }
  for (RegEntry& e : key->entries) {
    if (e.comment || !EqualsIgnoreAsciiCase(e.name, name)) continue;
    // False when the data is unchanged, so the caller can tell that nothing changed.
    if (e.text == data) return false;
    e.text = data;  // the name keeps the case it was first written in
    return true;
  }
  // A new value goes after all existing entries, comments included.
  key->entries.push_back(RegEntry{false, name, data});
  return true;
}

bool RegDocument::DeleteValue(Hive hive, const std::string& path, const std::string& name) {
  RegKey* key = FindKey(hive, path);
  if (!key) return false;
  // Only the first matching value is removed.
  auto it = std::find_if(key->entries.begin(), key->entries.end(), [&](const RegEntry& e) {
    return !e.comment && EqualsIgnoreAsciiCase(e.name, name);
  });
  if (it == key->entries.end()) return false;
  key->entries.erase(it);
  return true;
}

}  // namespace upfold
