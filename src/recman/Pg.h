#pragma once
// Thin ownership wrappers over libpq, and how its failures become record-manager statuses.
// Internal to the record manager: nothing outside src/recman (and its tests and benchmarks)
// includes libpq-fe.h.

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recman/Status.h"

namespace upfold::pg {

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Parameters of a statement, all sent in binary: bytea as its bytes, integers big-endian.
class Params {
 public:
  Params() = default;
  // The pointers handed to libpq point into the values: a copy would point into another's.
  Params(const Params&) = delete;
  Params& operator=(const Params&) = delete;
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
  std::vector<std::string> values_;
  std::vector<const char*> pointers_;
  std::vector<int> lengths_;
  std::vector<int> formats_;
};

class Connection {
 public:
  Connection() = default;
  ~Connection() { Close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Connects with a libpq URI; 20 when the server cannot be reached or refuses the connection.
  // Sets the lock wait after which a lock wanted gives 85.
  RmStatus Open(const std::string& uri, int lockTimeoutMs);
  void Close();
  bool IsOpen() const { return conn_ != nullptr; }
  PGconn* Get() const { return conn_; }

  // Runs statements without parameters (several, separated by ";"); the status of the first
  // that failed.
  RmStatus Exec(const std::string& sql);
  // Runs a statement with parameters, results in binary; out is the result when it succeeded.
  RmStatus Run(const std::string& sql, const Params& params, Result& out);
  // Prepares a statement once under a name (the text's own types given by casts in sql).
  RmStatus Prepare(const std::string& name, const std::string& sql);
  RmStatus RunPrepared(const std::string& name, const Params& params, Result& out);

  // Statements sent together and answered together: one round trip. Outside a transaction
  // they run as one transaction of their own, which ends with the last of them (committed, or
  // rolled back when one failed); after a failure the rest are not run. The status of the
  // first that failed; each step's result as the server gave it (none for those not run).
  struct Step {
    std::string name;  // a prepared statement's name, or empty for
    std::string sql;   // a statement's text
    const Params* params = nullptr;
    Result result;
  };
  RmStatus Pipeline(std::vector<Step>& steps);

  // The status for a failed result (or none: the connection is gone).
  RmStatus StatusOf(const PGresult* result) const;
  bool InTransaction() const;    // a transaction under way and not failed
  bool TransactionIdle() const;  // no transaction at all

 private:
  PGconn* conn_ = nullptr;
};

// Reading a binary result.
std::string_view Bytes(const PGresult* r, int row, int column);
std::int64_t Int8(const PGresult* r, int row, int column);
std::int32_t Int4(const PGresult* r, int row, int column);
bool Bool(const PGresult* r, int row, int column);

}  // namespace upfold::pg
