#pragma once
// The batch viewers on the desktop: the main window's "View Remote" and "View Rejects"
// commands open them, each a modal window made for one showing.

class QWidget;

namespace upfold {

struct AppContext;
class UpfoldMain;
class VantroDM;

class ViewerDesk {
 public:
  // Becomes the handler of MainCommand::ViewRemote and ViewRejects. Everything given must
  // outlive this object; parent may be null.
  ViewerDesk(UpfoldMain& main, AppContext& ctx, VantroDM& dm, QWidget* parent);
  ~ViewerDesk();  // lets go of the handlers
  ViewerDesk(const ViewerDesk&) = delete;
  ViewerDesk& operator=(const ViewerDesk&) = delete;

 private:
  UpfoldMain& main_;
};

}  // namespace upfold
