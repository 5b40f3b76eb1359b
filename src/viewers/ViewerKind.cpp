/*
 * Defines the two viewer kinds as static ViewerKind values built on first use, with their name
 * rules, and maps column fields to sort keys and batch paths to description paths.
 */
#include "viewers/ViewerKind.h"

#include "data/BatchFileNames.h"
#include "import/ImportText.h"

namespace upfold {

namespace {

bool RemoteNameAccepted(const std::string& name) {
  // size >= 10 is tested before the compare at 6, so short names are refused without throwing;
  // e.g. TRIN01.RME is accepted.
  return name.compare(0, 4, "TRIN") == 0 && name.size() >= 10 && name.compare(6, 4, ".RME") == 0;
}

// ".R" and two more characters, which need not be digits; but not a remote batch's ".RM".
bool RejectNameAccepted(const std::string& name) {
  // e.g. TRIN01.R05 and TRIN01.RAB pass, while TRIN01.RME fails on the .RM test.
  return name.compare(0, 4, "TRIN") == 0 && name.size() >= 8 && name.compare(6, 2, ".R") == 0 &&
         name.compare(6, 3, ".RM") != 0;
}

}  // namespace

const ViewerKind& RemoteViewerKind() {
  // The braces follow ViewerKind's member order: reject flag, two captions, dialog filter, name
  // refusal, the two missing-file tails, description table name, invalid message, columns and name
  // rule. A function-local static lives until exit, so viewers may keep the reference.
  static const ViewerKind kind{
      false,
      "Import  Marrowfield Remote  -  Remote batch",
      "Import Marrowfield Remote - Remote batch  ",
      "Marrowfield remote batches  (Trinxx.rme)|Trin??.rme|Marrowfield remote desc files "
      "(Descxx.rme)|Desc??.rme",
      "Choose a Marrowfield Remote file beginning with the letters 'TRIN'and ending with '.RME'.",
      ") for the remote batch is missing.",
      ") for the remote batch is missing.",
      "RemDescTB",
      "This batch is not a valid Marrowfield Windows remote batch.",
      {{"ClientCode", 9, "Client"},
       {"CaseSuffix", 8, "Suffix"},
       {"TypeName", 6, "Type"},
       {"TransactionDate", 10, "Date"},
       {"HNDR", 6, "HNDR"},
       {"GroupingCode", 4, "Grp"},
       {"EmployeeCode", 6, "A Emp"},
       {"ActualHours", 10, "A Hrs"},
       {"ActualAmount", 8, "A $"},
       {"BillableEmpCode", 6, "B Emp"},
       {"BillableHours", 10, "B Hrs"},
       {"BillableAmount", 10, "B $"},
       {"Desc", 78, "Desc"}},
      RemoteNameAccepted,
  };
  return kind;
}

const ViewerKind& RejectViewerKind() {
  static const ViewerKind kind{
      true,
      "Import  Marrowfield Remote  -  Rejected transactions",
      "Import Marrowfield Remote - Rejected transactions  ",
      "MF Remote reject files Trinxx.Rxx|TRIN??.R??|All Files|*.*",
      "Choose a Marrowfield Remote file beginning with the letters  'TRIN' and ending with '.Rxx' "
      "(xx=2 numbers).",
      ") for the remote reject batch is missing.",
      ") for the remote reject batch is missing.",
      "RejDescTB",
      "This batch is not a valid Marrowfield Windows remote reject batch.",
      {{"ClientCode", 9, "Client"},
       {"CaseSuffix", 9, "Suffix"},
       {"TypeName", 6, "Type"},
       {"TransactionDate", 8, "Date"},
       {"GroupingCode", 6, "Group"},
       {"EmployeeCode", 5, "Emp"},
       {"ActualHours", 10, "Hours"},
       {"ActualAmount", 10, "Amount"},
       {"SequenceNumber", 8, "Entry order"},
       {"Desc", 80, "Description"}},
      RejectNameAccepted,
  };
  return kind;
}

int SortKeyOfField(const std::string& field) {
  // The numbers serve as index names, as text, in BatchViewer::SortByColumn; Desc and the hours
  // and amount columns get 0 and do not sort.
  if (field == "ClientCode") return 1;
  if (field == "EmployeeCode") return 2;
  if (field == "TransactionDate") return 3;
  if (field == "TypeName") return 4;
  return 0;
}

std::string ViewerDescPath(const std::string& upperPath) {
  const std::string name = FileNameOf(upperPath);
  // The folder part is what remains after cutting the name's length off the end, so only the file
  // name changes.
  return upperPath.substr(0, upperPath.size() - name.size()) + UpperDescName(name);
}

}  // namespace upfold
