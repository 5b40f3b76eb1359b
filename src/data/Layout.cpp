/*
 * Holds the table of every record layout and finds layouts and fields by name. Each Layout pairs a
 * name and a record length with a field list from layout_fields. TrDesc and RemBatchD share one
 * list. The static array gives the layouts and their fields fixed addresses for the whole run, so
 * the pointers that FindLayout and Field return can be kept, as Table keeps layout_.
 */
#include "data/Layout.h"

#include <string>

#include "data/LayoutFields.h"
#include "platform/TextEncoding.h"

namespace upfold {

namespace {

// Copies into std::string because EqualsIgnoreAsciiCase takes strings.
bool SameNoCase(std::string_view a, std::string_view b) {
  return EqualsIgnoreAsciiCase(std::string(a), std::string(b));
}

}  // namespace

// Exact comparison; the first field with the name wins. nullptr when there is none.
const FieldDef* Layout::Field(std::string_view fieldName) const {
  for (const FieldDef& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

// The same scan ignoring ASCII case.
const FieldDef* Layout::FieldNoCase(std::string_view fieldName) const {
  for (const FieldDef& f : fields)
    if (SameNoCase(f.name, fieldName)) return &f;
  return nullptr;
}

std::span<const Layout> AllLayouts() {
  using namespace layout_fields;
  static const Layout kLayouts[] = {
      {"Batch", 127, Batch()},       {"TrDesc", 91, Description()},
      {"RemBatch", 127, RemBatch()}, {"RemBatchD", 91, Description()},
      {"YCase", 439, YCase()},       {"EMP", 74, Emp()},
      {"EMPRATES", 24, EmpRates()},  {"SIMPLECD", 144, SimpleCd()},
      {"Grates", 24, Grates()},      {"FeeSplit", 40, FeeSplit()},
      {"STCHAR2", 2404, StChar2()},  {"Sysop1", 504, Sysop1()},
      {"Print", 97, Print()},        {"Fees", 80, Fees()},
      {"BPhases", 33, BPhases()},    {"Clients", 393, Clients()},
  };
  return kLayouts;
}

// The first layout whose name matches in any case; nullptr for an unknown name.
const Layout* FindLayout(std::string_view name) {
  for (const Layout& layout : AllLayouts())
    if (SameNoCase(layout.name, name)) return &layout;
  return nullptr;
}

}  // namespace upfold
