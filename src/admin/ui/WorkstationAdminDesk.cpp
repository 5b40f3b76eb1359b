/*
 * Routes the main window's three workstation-administration commands to handlers that open the
 * WSID lookups window, the conflict-check window and the validation-copy window. The desk keeps
 * the two selected-row counters, which are passed by reference, so each window starts at the row
 * it had when it last closed.
 */
#include "admin/ui/WorkstationAdminDesk.h"

#include "admin/ui/CopyValF.h"
#include "admin/ui/RemoteWsidLookupsF.h"
#include "admin/ui/RmConCkF.h"
#include "app/AppContext.h"
#include "app/UpfoldMain.h"
#include "app/ui/OpenDialog.h"

namespace upfold {

WorkstationAdminDesk::WorkstationAdminDesk(UpfoldMain& main, AppContext& ctx, VantroDM& dm,
                                           ProcessLauncher& launcher, QWidget* parent,
                                           std::function<bool()> terminating)
    : main_(main),
      ctx_(ctx),
      dm_(dm),
      launcher_(launcher),
      parent_(parent),
      terminating_(std::move(terminating)) {
  main_.SetHandler(MainCommand::RemoteWsidLookups, [this] { RemoteWSIDlookups1Click(); });
  main_.SetHandler(MainCommand::RemoteConflicts, [this] { Remoteconflicts1Click(); });
  main_.SetHandler(MainCommand::ZipValidation, [this] { Copymastervalidationfiles1Click(); });
}

WorkstationAdminDesk::~WorkstationAdminDesk() {
  // The handlers capture this, so clearing them keeps main_ from calling into a destroyed desk.
  for (MainCommand command :
       {MainCommand::RemoteWsidLookups, MainCommand::RemoteConflicts, MainCommand::ZipValidation})
    main_.SetHandler(command, nullptr);
}

void WorkstationAdminDesk::RemoteWSIDlookups1Click() {
  OpenDialog(ctx_.ui, true, [this] {
    return std::make_unique<RemoteWsidLookupsF>(ctx_, dm_, lookupsSelectedRow_, parent_);
  });
}

void WorkstationAdminDesk::Remoteconflicts1Click() {
  // Made, shown and freed without looking at its window-created mark.
  RmConCkF window(ctx_, conflictsSelectedRow_, parent_);
  window.exec();
}

void WorkstationAdminDesk::Copymastervalidationfiles1Click() {
  OpenDialog(ctx_.ui, true,
             [this] { return std::make_unique<CopyValF>(ctx_, launcher_, terminating_, parent_); });
}

}  // namespace upfold
