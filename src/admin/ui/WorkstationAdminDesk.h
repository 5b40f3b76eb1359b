#pragma once
// The main window's commands for workstation administration: "Remote WSID transaction
// lookups", "Remote conflicts check permissions" and the validation package ("Zip
// Validation", "Zip the validation files"). It keeps what the two list windows remember
// for the whole run: their selected rows.

#include <functional>

class QWidget;

namespace upfold {

struct AppContext;
class ProcessLauncher;
class UpfoldMain;
class VantroDM;

class WorkstationAdminDesk {
 public:
  // Becomes the handler of MainCommand::RemoteWsidLookups, RemoteConflicts and ZipValidation.
  // Everything given must outlive this object; parent owns the dialogs while shown.
  WorkstationAdminDesk(UpfoldMain& main, AppContext& ctx, VantroDM& dm, ProcessLauncher& launcher,
                       QWidget* parent, std::function<bool()> terminating = {});
  ~WorkstationAdminDesk();  // lets go of the handlers
  WorkstationAdminDesk(const WorkstationAdminDesk&) = delete;
  WorkstationAdminDesk& operator=(const WorkstationAdminDesk&) = delete;

  void RemoteWSIDlookups1Click();
  void Remoteconflicts1Click();
  void Copymastervalidationfiles1Click();

 private:
  UpfoldMain& main_;
  AppContext& ctx_;
  VantroDM& dm_;
  ProcessLauncher& launcher_;
  QWidget* parent_;
  std::function<bool()> terminating_;
  int lookupsSelectedRow_ = 0;
  int conflictsSelectedRow_ = 0;
};

}  // namespace upfold
