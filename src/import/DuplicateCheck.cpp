#include "import/DuplicateCheck.h"

#include "app/AppContext.h"
#include "app/DateConversions.h"
#include "data/BatchFileNames.h"
#include "data/FixedText.h"
#include "data/Table.h"
#include "data/Ui.h"
#include "import/ImportRegister.h"
#include "import/ImportText.h"
#include "platform/DosPath.h"

namespace upfold {

bool FindDuplicates(AppContext& ctx, const std::string& dosPath, DuplicateFinding& finding) {
  finding = DuplicateFinding{};
  ImportRegister reg(ctx.fs, ctx.values.DataPath);
  std::string error;
  if (!reg.Open(false, &error)) {
    ctx.ui.Error("Unable to read the register of imported transactions " + reg.DosPath() + ".\r\r" +
                 error + kContactLine);
    return false;
  }
  if (!reg.Exists()) return true;
  const std::string remoteWs = RemoteWsOf(FileNameOf(dosPath));
  Table remote(ctx.fs, "RemoteTB");
  try {
    remote.SetTableName(dosPath + ";RES:RemBatch");
    remote.Open();
    for (remote.First(); !remote.Eof() && !remote.IsEmpty(); remote.Next()) {
      ++finding.total;
      const std::vector<RegisterEntry> found =
          reg.Find(TransactionIdentity(remote, remoteWs), &error);
      if (!error.empty()) {
        ctx.ui.Error("Unable to read the register of imported transactions " + reg.DosPath() +
                     ".\r\r" + error + kContactLine);
        return false;
      }
      if (found.empty()) continue;
      ++finding.found;
      const RegisterEntry& latest = found.back();
      if (latest.run >= finding.run) {
        finding.run = latest.run;
        finding.workingDate = latest.workingDate;
        finding.hostBatch = HostBatchPath(ctx.values.DataPath, latest.hostWs);
      }
    }
  } catch (const TableError&) {
    finding = DuplicateFinding{};  // the run reports a batch it cannot read
  }
  return true;
}

std::string DuplicatesQuestion(AppContext& ctx, const std::string& dosPath,
                               const DuplicateFinding& f) {
  const std::string date = FileDateToDisplayDate(f.workingDate, true, ctx.formats, ctx.ui);
  return std::to_string(f.found) + " of " + std::to_string(f.total) + " transactions in " +
         dosPath + " were already imported on " + date + " (run " + std::to_string(f.run) + ", " +
         f.hostBatch + "). Import them again?";
}

bool ImportDespiteDuplicates(AppContext& ctx, const std::string& dosPath) {
  DuplicateFinding finding;
  if (!FindDuplicates(ctx, dosPath, finding)) return false;
  if (finding.found == 0) return true;
  return ctx.ui.Ask(MessageKind::Question, DuplicatesQuestion(ctx, dosPath, finding),
                    Buttons::YesNoDefaultNo) == Answer::Yes;
}

}  // namespace upfold
