/*
 * Wraps a libpq connection so that every query outcome comes back as an RmStatus. Open connects
 * and sets the lock timeout. Exec, Run, Prepare and RunPrepared each send one statement and map
 * its result through StatusOf, while Pipeline sends a batch of steps in one round trip and reads
 * their answers back in order. Params holds parallel arrays of values, formats, pointers and
 * lengths in the shape libpq takes them. The free functions Bytes, Int8, Int4 and Bool read binary
 * result columns, turning a null or wrongly sized field into an empty or zero value.
 */
#include "recman/Pg.h"

#include <cstring>

namespace upfold::pg {

namespace {

// Writes the most significant byte first, as the binary parameter format wants; going through the
// unsigned type keeps the shifts defined for negative values. For example, a 32-bit 258 gives the
// bytes 00 00 01 02.
template <typename T>
std::string BigEndian(T value) {
  std::string out(sizeof(T), '\0');
  auto v = static_cast<std::make_unsigned_t<T>>(value);
  for (std::size_t i = sizeof(T); i-- > 0; v >>= 8) out[i] = static_cast<char>(v & 0xFF);
  return out;
}

// Reads sizeof(T) bytes starting at p, first byte most significant, so the caller must make sure
// that many bytes are there.
template <typename T>
T FromBigEndian(const char* p) {
  std::make_unsigned_t<T> v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v = v << 8 | static_cast<unsigned char>(p[i]);
  return static_cast<T>(v);
}

// Drops server notices so that libpq's default processor does not print them.
void IgnoreNotice(void*, const char*) {}

// A null result counts as a fatal error, so only an existing result that reports a finished
// command or returned rows succeeds.
bool Succeeded(const PGresult* r) {
  const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
}

}  // namespace

// values_ owns the bytes. pointers_ and lengths_ are rebuilt after every push because growing
// values_ may move the strings and leave earlier data() pointers stale. Format 1 is binary and 0
// is text.
void Params::Add(std::string value, int format) {
  values_.push_back(std::move(value));
  formats_.push_back(format);
  pointers_.clear();
  lengths_.clear();
  for (const std::string& v : values_) {
    pointers_.push_back(v.data());
    lengths_.push_back(static_cast<int>(v.size()));
  }
}

Params& Params::Bytes(std::string_view bytes) {
  Add(std::string(bytes), 1);
  return *this;
}

Params& Params::Int8(std::int64_t value) {
  Add(BigEndian(value), 1);
  return *this;
}

Params& Params::Int4(std::int32_t value) {
  Add(BigEndian(value), 1);
  return *this;
}

Params& Params::Text(std::string_view text) {
  Add(std::string(text), 0);
  return *this;
}

// Any earlier connection is dropped first. A failed connect or a failed lock_timeout setting
// closes the connection again, so a non-Success return leaves conn_ null.
RmStatus Connection::Open(const std::string& uri, int lockTimeoutMs) {
  Close();
  conn_ = PQconnectdb(uri.c_str());
  if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
    Close();
    return RmStatus::RecordManagerInactive;
  }
  PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
  // lock_timeout bounds how long a statement waits for a lock; the server then fails it with
  // SQLSTATE 55P03, which StatusOf turns into FileLocked.
  const RmStatus st = Exec("SET lock_timeout = " + std::to_string(lockTimeoutMs));
  if (st != RmStatus::Success) Close();
  return st;
}

void Connection::Close() {
  if (conn_ != nullptr) PQfinish(conn_);
  conn_ = nullptr;
}

// Success is checked first. After that, a lost connection wins over whatever SQLSTATE the result
// carries. Codes not listed, and results without a SQLSTATE, give IoError.
RmStatus Connection::StatusOf(const PGresult* result) const {
  if (Succeeded(result)) return RmStatus::Success;
  if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) return RmStatus::RecordManagerInactive;
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  if (state == nullptr) return RmStatus::IoError;
  const std::string_view code(state);
  if (code == "23505") return RmStatus::DuplicateKey;
  if (code == "55P03" || code == "40P01" || code == "40001") return RmStatus::FileLocked;
  if (code == "53100") return RmStatus::DiskFull;
  if (code == "42501" || code == "25006") return RmStatus::AccessDenied;
  // SQLSTATE classes 08 (connection exception) and 57 (operator intervention) also mean that the
  // server is gone for this session.
  if (code.substr(0, 2) == "08" || code.substr(0, 2) == "57")
    return RmStatus::RecordManagerInactive;
  return RmStatus::IoError;
}

RmStatus Connection::Exec(const std::string& sql) {
  if (conn_ == nullptr) return RmStatus::RecordManagerInactive;
  Result r(PQexec(conn_, sql.c_str()));
  return StatusOf(r.get());
}

RmStatus Connection::Run(const std::string& sql, const Params& params, Result& out) {
  if (conn_ == nullptr) return RmStatus::RecordManagerInactive;
  // Passing nullptr for the types lets the server infer each parameter type from the statement.
  // The final 1 asks for binary results, which Bytes, Int8, Int4 and Bool expect.
  out.reset(PQexecParams(conn_, sql.c_str(), params.Count(), nullptr, params.Values(),
                         params.Lengths(), params.Formats(), 1));
  return StatusOf(out.get());
}

RmStatus Connection::Prepare(const std::string& name, const std::string& sql) {
  if (conn_ == nullptr) return RmStatus::RecordManagerInactive;
  Result r(PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr));
  return StatusOf(r.get());
}

RmStatus Connection::RunPrepared(const std::string& name, const Params& params, Result& out) {
  if (conn_ == nullptr) return RmStatus::RecordManagerInactive;
  out.reset(PQexecPrepared(conn_, name.c_str(), params.Count(), params.Values(), params.Lengths(),
                           params.Formats(), 1));
  return StatusOf(out.get());
}

// Every step is sent before any answer is read, and one sync closes the batch. A step with an
// empty name goes as SQL text, otherwise as a prepared statement; a step without params sends
// none. The first failing step decides the returned status.
RmStatus Connection::Pipeline(std::vector<Step>& steps) {
  if (conn_ == nullptr) return RmStatus::RecordManagerInactive;
  if (PQenterPipelineMode(conn_) != 1) return RmStatus::IoError;
  bool sent = true;
  for (Step& step : steps) {
    const Params none;
    const Params& p = step.params ? *step.params : none;
    sent = step.name.empty() ? PQsendQueryParams(conn_, step.sql.c_str(), p.Count(), nullptr,
                                                 p.Values(), p.Lengths(), p.Formats(), 1) == 1
                             : PQsendQueryPrepared(conn_, step.name.c_str(), p.Count(), p.Values(),
                                                   p.Lengths(), p.Formats(), 1) == 1;
    if (!sent) break;
  }
  if (sent) sent = PQpipelineSync(conn_) == 1;
  if (!sent) {  // the connection is broken: nothing more can be read from it
    Close();
    return RmStatus::RecordManagerInactive;
  }
  RmStatus status = RmStatus::Success;
  for (Step& step : steps) {
    step.result.reset(PQgetResult(conn_));
    while (PGresult* more = PQgetResult(conn_)) PQclear(more);  // up to the end of its answer
    // Once a step has failed, the later results are still drained so that the sync can be reached,
    // but they no longer change the status.
    if (status != RmStatus::Success) continue;
    const ExecStatusType st = step.result ? PQresultStatus(step.result.get()) : PGRES_FATAL_ERROR;
    // An aborted step is one the server skipped after an earlier failure, so it carries no cause
    // of its own.
    if (st != PGRES_PIPELINE_ABORTED) status = StatusOf(step.result.get());
  }
  Result sync(PQgetResult(conn_));  // the end of the pipeline
  // Anything other than the sync marker, or a failure to leave pipeline mode, means the answers no
  // longer line up with the steps, so the connection is dropped.
  if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC ||
      PQexitPipelineMode(conn_) != 1) {
    Close();
    return RmStatus::RecordManagerInactive;
  }
  return status;
}

// ACTIVE counts as well: a command is still running inside the session.
bool Connection::InTransaction() const {
  if (conn_ == nullptr) return false;
  const PGTransactionStatusType st = PQtransactionStatus(conn_);
  return st == PQTRANS_INTRANS || st == PQTRANS_ACTIVE;
}

// A closed connection counts as idle, so callers skip their ROLLBACK.
bool Connection::TransactionIdle() const {
  return conn_ == nullptr || PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

// A null field reads as empty, the same as an empty bytea. The view points into r and is valid
// only while r lives.
std::string_view Bytes(const PGresult* r, int row, int column) {
  if (PQgetisnull(r, row, column)) return {};
  return {PQgetvalue(r, row, column), static_cast<std::size_t>(PQgetlength(r, row, column))};
}

// A null field, or one not exactly 8 bytes long, reads as 0.
std::int64_t Int8(const PGresult* r, int row, int column) {
  if (PQgetisnull(r, row, column) || PQgetlength(r, row, column) != 8) return 0;
  return FromBigEndian<std::int64_t>(PQgetvalue(r, row, column));
}

std::int32_t Int4(const PGresult* r, int row, int column) {
  if (PQgetisnull(r, row, column) || PQgetlength(r, row, column) != 4) return 0;
  return FromBigEndian<std::int32_t>(PQgetvalue(r, row, column));
}

// True only for a non-null one-byte binary boolean whose byte is non-zero.
bool Bool(const PGresult* r, int row, int column) {
  return !PQgetisnull(r, row, column) && PQgetlength(r, row, column) == 1 &&
         PQgetvalue(r, row, column)[0] != 0;
}

}  // namespace upfold::pg
