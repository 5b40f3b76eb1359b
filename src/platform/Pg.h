#pragma once
// Thin ownership wrappers over libpq, the client of the database server that database drives
// are kept on, and what its failures mean. The record manager's store and DosFs's plain files
// on a database drive use it; nothing above them includes libpq-fe.h.

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace upfold::pg {

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Parameters of a statement, all sent in binary: bytea as its bytes, integers big-endian.
class Params {
 public:
  Params() = default;
  // A copy points at its own values.
  Params(const Params& other) : values_(other.values_), formats_(other.formats_) { Point(); }
  Params& operator=(const Params& other) {
    values_ = other.values_;
    formats_ = other.formats_;
    Point();
    return *this;
  }

  Params& Bytes(std::string_view bytes);
  Params& Int8(std::int64_t value);
  Params& Int4(std::int32_t value);
  Params& Text(std::string_view text);  // sent as text

  int Count() const { return static_cast<int>(values_.size()); }
  const char* const* Values() const { return pointers_.data(); }
  const int* Lengths() const { return lengths_.data(); }
  const int* Formats() const { return formats_.data(); }

 private:
  void Add(std::string value, int format);
  void Point();
  std::vector<std::string> values_;
  std::vector<const char*> pointers_;
  std::vector<int> lengths_;
  std::vector<int> formats_;
};

// What became of a statement.
enum class Outcome {
  Ok,
  Unreachable,  // no connection, or the server went away
  Duplicate,    // a unique index refused the row
  Locked,       // a lock not had within the lock wait, a deadlock or a serialization failure
  DiskFull,
  AccessDenied,  // no privilege, or a read-only transaction
  Failed         // anything else
};

class Session {
 public:
  Session() = default;
  ~Session() { Close(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Connects with a libpq URI; Unreachable when the server cannot be reached or refuses the
  // connection. Sets the lock wait after which a lock wanted gives Locked.
  Outcome Open(const std::string& uri, int lockTimeoutMs);
  void Close();
  bool IsOpen() const { return conn_ != nullptr; }
  PGconn* Get() const { return conn_; }

  // Runs statements without parameters (several, separated by ";"); the status of the first
  // that failed.
  Outcome Exec(const std::string& sql);
  // Runs a statement with parameters, results in binary; out is the result when it succeeded.
  Outcome Run(const std::string& sql, const Params& params, Result& out);
  // Prepares a statement once under a name (the text's own types given by casts in sql).
  Outcome Prepare(const std::string& name, const std::string& sql);
  Outcome RunPrepared(const std::string& name, const Params& params, Result& out);
  // Runs a prepared statement whose answer nobody waits for: sent at once and run by the
  // server meanwhile; its answer is read before the session's next statement that waits.
  // Outside a transaction it runs in one of its own, and a failure of it is dropped (the end
  // of a lock). Within one it is a step of it: a failure loses the transaction, and the next
  // statements that wait give that failure's outcome (LateFailure) in place of their own
  // until the transaction ends.
  Outcome SendOnly(const std::string& name, const Params& params);

  // Statements sent together and answered together: one round trip. Outside a transaction
  // they run as one transaction of their own, which ends with the last of them (committed, or
  // rolled back when one failed); after a failure the rest are not run. The outcome of the
  // first that failed, or of that commit when the server refused it; each step's result as
  // the server gave it (none for those not run).
  struct Step {
    std::string name;  // a prepared statement's name, or empty for
    std::string sql;   // a statement's text
    const Params* params = nullptr;
    Result result;
  };
  Outcome Pipeline(std::vector<Step>& steps);

  // The outcome of a result (none: the connection is gone).
  Outcome OutcomeOf(const PGresult* result) const;
  bool InTransaction() const;    // a transaction under way and not failed
  bool TransactionIdle() const;  // no transaction at all
  // The failure of a statement of SendOnly within the transaction under way, once read; Ok
  // otherwise.
  Outcome LateFailure() const { return lateFailure_; }

 private:
  // Reads the answers of the statements SendOnly sent, when some are outstanding, and leaves
  // pipeline mode.
  void Drain();
  // The same, staying in pipeline mode (statements may follow them there); false when the
  // session broke.
  bool ReadUnanswered();
  // A waiting statement's outcome, the late failure in its place; forgets the late failure
  // once the transaction has ended.
  Outcome Answered(Outcome outcome);
  // Reads the end of a pipeline after its steps' answers and leaves pipeline mode (unless
  // asked to stay); closes the session when that fails. outcome, or that of a commit the
  // server refused at the end.
  Outcome EndPipeline(Outcome outcome, bool stayInPipeline);

  PGconn* conn_ = nullptr;
  int unanswered_ = 0;              // statements of SendOnly not yet answered
  bool unansweredOutside_ = false;  // and they run outside a transaction
  Outcome lateFailure_ = Outcome::Ok;
};

// Reading a binary result.
std::string_view Bytes(const PGresult* r, int row, int column);
std::int64_t Int8(const PGresult* r, int row, int column);
std::int32_t Int4(const PGresult* r, int row, int column);
bool Bool(const PGresult* r, int row, int column);
// The statement failed because a table it names does not exist.
bool IsUndefinedTable(const PGresult* r);

}  // namespace upfold::pg
