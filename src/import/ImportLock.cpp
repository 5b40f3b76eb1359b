/*
 * Takes the office's import lock and words who holds it. Take makes the Upfold folder when needed
 * and picks either the host file lock or, on a database drive, the server's lock. It then tries to
 * take the lock with a line from ImportLockLine naming this workstation, process, machine and
 * login. When another program holds it, ParseImportLockLine reads that holder's line back for
 * ImportRunningMessage. Probe takes the lock and lets it go to test whether an import could start.
 */
#include "import/ImportLock.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <system_error>

#include "app/AppContext.h"
#include "data/FixedText.h"
#include "data/Ui.h"
#include "import/ImportHistory.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/SystemIdentity.h"

namespace upfold {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFolder = "Upfold";
constexpr const char* kFile = "import.lock";

std::string TextOf(const Json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// The trailing newline ends the single line the file holds.
std::string ImportLockLine(const ImportLockHolder& holder) {
  Json j;
  j["workstation"] = holder.workstation;
  j["started"] = holder.started;
  j["pid"] = holder.pid;
  j["machine"] = holder.machine;
  j["login"] = holder.login;
  // The workstation is 8-bit text; the line stays valid JSON whatever it holds.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<ImportLockHolder> ParseImportLockLine(const std::string& line) {
  // With exceptions off, a bad text parses to a discarded value, which is not an object, so the
  // function returns nullopt.
  const Json j = Json::parse(line, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  ImportLockHolder holder;
  holder.workstation = TextOf(j, "workstation");
  holder.started = TextOf(j, "started");
  holder.machine = TextOf(j, "machine");
  holder.login = TextOf(j, "login");
  // pid is read only when it is an integer; otherwise it stays 0.
  if (const auto pid = j.find("pid"); pid != j.end() && pid->is_number_integer())
    holder.pid = pid->get<long>();
  // A line with neither a workstation nor a start time names no holder.
  if (holder.workstation.empty() && holder.started.empty()) return std::nullopt;
  return holder;
}

std::string ImportRunningMessage(const std::optional<ImportLockHolder>& holder) {
  constexpr const char* kRunning = "An import is already running on this office";
  if (!holder) return std::string(kRunning) + ".";
  // "YYYY-MM-DD HH:MM:SS": the hour and minute.
  const std::string since = holder->started.size() >= 16 ? holder->started.substr(11, 5) : "?";
  return std::string(kRunning) + " (workstation " + Trim(holder->workstation) + ", since " + since +
         ").";
}

ImportLock::ImportLock(AppContext& ctx, HostIo& io)
    : ctx_(ctx), lock_(io), databaseIo_(ctx.fs), databaseLock_(databaseIo_) {}

std::string ImportLock::DosPath() const {
  return ctx_.values.DataPath + "\\" + kFolder + "\\" + kFile;
}

bool ImportLock::Take() {
  if (Held()) return true;
  const std::string folder = ctx_.values.DataPath + "\\" + kFolder;
  const auto cannotUse = [this](const std::string& why) {
    ctx_.ui.Error("Unable to make sure that no other import is running on this office: the file " +
                  DosPath() + " cannot be used.\r\r" + why + kContactLine);
    return false;
  };
  if (!ctx_.fs.DirectoryExists(folder)) {
    // If making the folder fails but the folder exists afterwards, another program made it in
    // between, and the lock goes ahead.
    if (const FsResult made = ctx_.fs.CreateDirectory(folder);
        !made && !ctx_.fs.DirectoryExists(folder))
      return cannotUse(made.message);
  }
  const std::optional<std::string> host = ctx_.fs.ToHost(DosPath());
  const bool database = !host && ctx_.fs.OnDatabaseDrive(DosPath());
  if (!host && !database) return cannotUse(fsmsg::kPathNotFound);
  // Both locks exist as members, but only the chosen one is tried; Held and Release look at both.
  OwnerLock& lock = database ? databaseLock_ : lock_;

  ImportLockHolder me;
  me.workstation = ctx_.values.WSID;
  me.started = HistoryTime(
      static_cast<std::int64_t>(std::chrono::system_clock::to_time_t(ctx_.clock.Now())));
  me.pid = ProcessId();
  me.machine = MachineName();
  me.login = LoginName();
  // The host lock is taken by host path, the database lock by DOS path.
  switch (lock.TryTake(database ? DosPath() : *host, ImportLockLine(me))) {
    case OwnerLock::Outcome::Taken:
      return true;
    case OwnerLock::Outcome::Busy:
      ctx_.ui.Information(ImportRunningMessage(ParseImportLockLine(lock.Holder())));
      return false;
    case OwnerLock::Outcome::Failed:
    default:
      // Failed, and any unexpected outcome, reports the system text of the lock's error number.
      // Nothing may be imported then.
      return cannotUse(std::generic_category().message(lock.Error()));
  }
}

bool ImportLock::Probe() {
  // When the lock is already held, Probe returns true and keeps it, because calling Release here
  // would give up this program's own lock.
  if (Held()) return true;
  if (!Take()) return false;
  Release();
  return true;
}

}  // namespace upfold
