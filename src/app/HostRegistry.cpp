/*
 * Wraps the registry layer for the suite's host and data-path keys under HKEY_LOCAL_MACHINE. Each
 * public routine first calls OpenKey, which only checks that the key exists. It then reads, writes
 * or lists inside a try block and turns every RegistryError into an information box. That box
 * carries the routine's own sentence, the layer's detail and the contact line. Callers get an
 * empty string, false or nullopt and show nothing more.
 */
#include "app/HostRegistry.h"

#include "data/Ui.h"
#include "platform/Registry.h"

namespace upfold {

namespace {

// The registry layer's own text (file and line of a damaged file, a value that is not
// text) goes between the message and the contact line.
std::string WithDetail(const std::string& message, const RegistryError* error) {
  std::string text = message;
  // The two carriage returns put the layer's detail on its own paragraph. With a null error, only
  // the message and the contact line remain.
  if (error != nullptr) text += std::string("\r\r") + error->what();
  return text + kContactLine;
}

std::string CannotOpen(const RegistryError& error) {
  return WithDetail("Unable to open the registry at this time.", &error);
}

std::string CannotRead(const std::string& name, const RegistryError* error) {
  return WithDetail("Unable to read the '" + name + "' value from the registry at this time.",
                    error);
}

// Opens key without creating it: true when it exists. A registry file that cannot be read
// is reported here; a missing key is left to the caller's own message.
bool OpenKey(const Registry& registry, Ui& ui, const char* key, bool& exists) {
  try {
    // exists is written only on success. On failure the message is shown here and false tells the
    // caller to stop.
    exists = registry.KeyExists(Hive::LocalMachine, key);
    return true;
  } catch (const RegistryError& error) {
    ui.Information(CannotOpen(error));
    return false;
  }
}

std::string ReadValue(const Registry& registry, Ui& ui, const char* key, const std::string& name) {
  bool exists = false;
  // An unreadable registry has already been reported by OpenKey, so the empty result needs no
  // further message.
  if (!OpenKey(registry, ui, key, exists)) return {};
  if (!exists) {
    ui.Information(CannotRead(name, nullptr));
    return {};
  }
  try {
    // A value that is absent from an existing key gives an empty string with no message. Only a
    // RegistryError is reported.
    return registry.ReadString(Hive::LocalMachine, key, name).value_or("");
  } catch (const RegistryError& error) {
    ui.Information(CannotRead(name, &error));
    return {};
  }
}

}  // namespace

std::string ReadHostValue(const Registry& registry, Ui& ui, const std::string& name) {
  return ReadValue(registry, ui, kHostKey, name);
}

std::string ReadDataPathValue(const Registry& registry, Ui& ui, const std::string& name) {
  return ReadValue(registry, ui, kDataPathKey, name);
}

bool WriteHostValue(Registry& registry, Ui& ui, const std::string& name, const std::string& value) {
  return WriteHostValues(registry, ui, {{name, value}});
}

bool WriteHostValues(Registry& registry, Ui& ui,
                     const std::vector<std::pair<std::string, std::string>>& values) {
  // This check must come before front(). An empty list succeeds without touching the registry.
  if (values.empty()) return true;
  // Only the first value's name appears in the message, even when several values are written.
  const std::string cannotReset =
      "Unable to reset the '" + values.front().first + "' value at this time.";
  bool exists = false;
  if (!OpenKey(registry, ui, kHostKey, exists)) return false;
  if (!exists) {
    ui.Information(WithDetail(cannotReset, nullptr));
    return false;
  }
  try {
    // All values go in a single call, so a thrown error leaves none of them written.
    registry.WriteStrings(Hive::LocalMachine, kHostKey, values);
    return true;
  } catch (const RegistryError& error) {
    ui.Information(WithDetail(cannotReset, &error));
    return false;
  }
}

std::optional<std::vector<std::string>> ListDataPathValueNames(const Registry& registry, Ui& ui) {
  const std::string cannotList =
      std::string("Unable to open registry key  ") + kDataPathKey + "   at this time.";
  bool exists = false;
  if (!OpenKey(registry, ui, kDataPathKey, exists)) return std::nullopt;
  if (!exists) {
    ui.Information(WithDetail(cannotList, nullptr));
    return std::nullopt;
  }
  try {
    // The names come back as stored. An existing key with no values gives an empty list, not
    // nullopt.
    return registry.ValueNames(Hive::LocalMachine, kDataPathKey);
  } catch (const RegistryError& error) {
    ui.Information(WithDetail(cannotList, &error));
    return std::nullopt;
  }
}

}  // namespace upfold
