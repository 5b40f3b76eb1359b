/*
 * Each main-window command builds a new viewer window whenever it is chosen; the destructor clears
 * both handlers so nothing keeps calling into the captured ctx, dm and parent.
 */
#include "viewers/ui/ViewerDesk.h"

#include "app/AppContext.h"
#include "app/UpfoldMain.h"
#include "app/ui/OpenDialog.h"
#include "viewers/ui/BatchViewF.h"

namespace upfold {

ViewerDesk::ViewerDesk(UpfoldMain& main, AppContext& ctx, VantroDM& dm, QWidget* parent)
    : main_(main) {
  // ctx and dm are captured by reference and parent by value, so the handler depends on the first
  // two living on.
  main_.SetHandler(MainCommand::ViewRemote, [&ctx, &dm, parent] {
    OpenDialog(ctx.ui, false, [&] {
      return std::make_unique<ViewRemF>(ctx, dm, ctx.values.DefaultRemotePath, parent);
    });
  });
  main_.SetHandler(MainCommand::ViewRejects, [&ctx, &dm, parent] {
    OpenDialog(ctx.ui, false, [&] { return std::make_unique<ViewRejF>(ctx, dm, parent); });
  });
}

ViewerDesk::~ViewerDesk() {
  main_.SetHandler(MainCommand::ViewRemote, nullptr);
  main_.SetHandler(MainCommand::ViewRejects, nullptr);
}

}  // namespace upfold
