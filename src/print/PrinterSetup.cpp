/*
 * Reads the virtual PDF printer's settings from the host key under the local-machine hive, and
 * hands them to MakeSystemPrinters to build the installed printer set.
 */
#include "print/PrinterSetup.h"

#include "app/HostRegistry.h"
#include "data/FixedText.h"
#include "platform/DosFs.h"
#include "platform/Registry.h"
#include "platform/TextEncoding.h"
#include "platform/printers/QtPrinters.h"

namespace upfold {

namespace {

// A missing value and a RegistryError both give an empty string; values that are found are
// trimmed.
std::string HostValue(const Registry& registry, const char* name) {
  try {
    return Trim(registry.ReadString(Hive::LocalMachine, kHostKey, name).value_or(""));
  } catch (const RegistryError&) {
    return {};
  }
}

}  // namespace

VirtualPdfSettings ReadVirtualPdfSettings(const Registry& registry, const DosFs& fs) {
  VirtualPdfSettings settings;
  const std::string enabled = HostValue(registry, "VirtualPdfPrinter");
  // The PDF printer is on unless the value starts with "N" or "n"; a missing value leaves it on.
  settings.enabled = enabled.empty() || (enabled[0] != 'N' && enabled[0] != 'n');
  const std::string folder = HostValue(registry, "VirtualPdfFolder");
  // A folder starting with "/" is taken as a host path and only converted from CP1252 to UTF-8.
  // Any other folder is a DOS path mapped by fs.ToHost, and one that cannot be mapped leaves the
  // folder empty.
  if (!folder.empty() && folder[0] == '/') {
    settings.folder = Cp1252ToUtf8(folder);
  } else if (!folder.empty()) {
    settings.folder = fs.ToHost(folder).value_or("");
  }
  // Only "A4", in any letter case, selects A4; anything else, including no value, gives Letter.
  settings.paper = EqualsIgnoreAsciiCase(HostValue(registry, "VirtualPdfPaper"), "A4")
                       ? PaperSize::A4
                       : PaperSize::Letter;
  return settings;
}

std::unique_ptr<Printers> MakeInstalledPrinters(const Registry& registry, const DosFs& fs) {
  return MakeSystemPrinters(ReadVirtualPdfSettings(registry, fs));
}

}  // namespace upfold
