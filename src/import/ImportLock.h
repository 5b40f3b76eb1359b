#pragma once
// One import at a time per office. Every import of the office's data folder, the desktop
// program's or upfold-import's, holds <DataPath>\Upfold\import.lock for the whole of its run
// (OwnerLock: the kernel lets go when the program ends in any way, so a killed run never
// leaves it behind). The file holds one JSON line naming the holder:
//   {"workstation":"01","started":"2026-12-13 09:05:12","pid":4242,"machine":"ws1","login":"ann"}
// and a second import is turned away with "An import is already running on this office
// (workstation 01, since 09:05)." The file stays when the run ends; its line is only read
// while somebody holds the lock.

#include <optional>
#include <string>

#include "platform/DatabaseFileIo.h"
#include "platform/HostIo.h"
#include "platform/OwnerLock.h"

namespace upfold {

struct AppContext;

struct ImportLockHolder {
  std::string workstation;
  std::string started;  // local time "YYYY-MM-DD HH:MM:SS"
  long pid = 0;
  std::string machine;
  std::string login;
};

// The holder as the file's line, and back (nullopt for a line that is no holder).
std::string ImportLockLine(const ImportLockHolder& holder);
std::optional<ImportLockHolder> ParseImportLockLine(const std::string& line);
// "An import is already running on this office (workstation WS, since HH:MM)."; without the
// parenthesis when the holder is not known.
std::string ImportRunningMessage(const std::optional<ImportLockHolder>& holder);

class ImportLock {
 public:
  // The lock of the office whose data folder is ctx.values.DataPath when it is taken. ctx and
  // io must outlive this object.
  explicit ImportLock(AppContext& ctx, HostIo& io = SystemHostIo());

  // <DataPath>\Upfold\import.lock
  std::string DosPath() const;

  // Takes the lock for this program's import (held already: true). False after the message:
  // another import holds it, or the lock file cannot be used (then nothing may be imported,
  // as nothing would keep a second import out).
  bool Take();
  // Whether an import could start now: the lock is taken and let go again. False after the
  // message, as Take.
  bool Probe();
  bool Held() const { return lock_.Held() || databaseLock_.Held(); }
  void Release() {
    lock_.Release();
    databaseLock_.Release();
  }

 private:
  AppContext& ctx_;
  OwnerLock lock_;
  // On a database drive: the file is a row, the lock a session lock of the server.
  DatabaseFileIo databaseIo_;
  OwnerLock databaseLock_;
};

}  // namespace upfold
