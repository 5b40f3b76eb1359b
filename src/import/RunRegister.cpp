// The import run's side of the register of imported transactions: each posted transaction is
// noted within the write group of its host batch rows, and a batch the person chose not to
// import again is only listed.

#include "app/AppContext.h"
#include "data/FixedText.h"
#include "data/Table.h"
#include "import/ImportRegister.h"
#include "import/ImportRun.h"
#include "import/RunData.h"
#include "import/RunView.h"

namespace upfold {

void ImportRun::SetRegister(ImportRegister* reg, std::uint64_t run, std::string hostId) {
  register_ = reg;
  registerRun_ = run;
  hostId_ = std::move(hostId);
}

void ImportRun::RegisterPosted() {
  if (register_ == nullptr || CheckOnly()) return;
  const Table& remote = T().RemoteTB;
  RegisterEntry e = registerReader_.Entry(remote, RemoteWsOf(remoteFileName_));
  e.run = registerRun_;
  e.workingDate = ctx_.values.SystemFileDate;
  e.hostWs = ctx_.values.WSID;
  e.hostId = hostId_;
  e.hostAuto = postedAuto_;
  e.hostSeq = RightJust(std::to_string(nextSeq_), 8);
  // Written with the group (CommitGroup), which reports a failure.
  register_->Note(e);
}

void ImportRun::ListSkipped(int row) {
  batch_.duplicatesSkipped = true;
  view_.SetFileCell(2, row, "Skipped");
  view_.SetFileCell(3, row, "No Reject File");
  view_.SetFileCell(4, row, "Not renamed");
  RepaintSoon(true);
}

}  // namespace upfold
