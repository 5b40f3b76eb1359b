#pragma once
// The database session of the record manager's server store: platform's libpq session
// (platform/Pg.h) with its outcomes as record-manager statuses.

#include <string>

#include "platform/Pg.h"
#include "recman/Status.h"

namespace upfold::pg {

// Ok 0, Unreachable 20, Duplicate 5, Locked 85, DiskFull 18, AccessDenied 46, else 2.
RmStatus ToStatus(Outcome outcome);

class Connection {
 public:
  // Connects with a libpq URI; 20 when the server cannot be reached or refuses the connection.
  // Sets the lock wait after which a lock wanted gives 85.
  RmStatus Open(const std::string& uri, int lockTimeoutMs) {
    return ToStatus(session_.Open(uri, lockTimeoutMs));
  }
  void Close() { session_.Close(); }
  bool IsOpen() const { return session_.IsOpen(); }
  PGconn* Get() const { return session_.Get(); }

  RmStatus Exec(const std::string& sql) { return ToStatus(session_.Exec(sql)); }
  RmStatus Run(const std::string& sql, const Params& params, Result& out) {
    return ToStatus(session_.Run(sql, params, out));
  }
  RmStatus Prepare(const std::string& name, const std::string& sql) {
    return ToStatus(session_.Prepare(name, sql));
  }
  RmStatus RunPrepared(const std::string& name, const Params& params, Result& out) {
    return ToStatus(session_.RunPrepared(name, params, out));
  }
  // A statement whose answer nobody waits for (pg::Session::SendOnly).
  RmStatus SendOnly(const std::string& name, const Params& params) {
    return ToStatus(session_.SendOnly(name, params));
  }
  RmStatus StatusOf(const PGresult* result) const { return ToStatus(session_.OutcomeOf(result)); }
  bool InTransaction() const { return session_.InTransaction(); }
  // The status of a statement of SendOnly that failed within the transaction under way.
  RmStatus LateRefusal() const { return ToStatus(session_.LateFailure()); }
  bool TransactionIdle() const { return session_.TransactionIdle(); }
  // Statements sent together and answered together: one round trip (pg::Session::Pipeline).
  using Step = Session::Step;
  RmStatus Pipeline(std::vector<Step>& steps) { return ToStatus(session_.Pipeline(steps)); }

 private:
  Session session_;
};

}  // namespace upfold::pg
