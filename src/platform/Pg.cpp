/*
 * Turns a libpq connection's results into Outcome values and sends every parameter through Params
 * in binary. Params keeps each parameter's bytes in values_ and rebuilds the parallel pointer and
 * length arrays that libpq reads after every Add or copy. Each waiting call (Exec, Run, Prepare,
 * RunPrepared) first has Drain read what SendOnly left outstanding, then passes its result through
 * OutcomeOf and Answered, so a failure read late within a transaction takes the place of its own.
 * SendOnly and Pipeline share one pipeline mode, in which unanswered_ counts the SendOnly
 * statements whose answer and sync ReadUnanswered must consume before anything else can be read.
 */
#include "platform/Pg.h"

#include <cstring>
#include <utility>

namespace upfold::pg {

namespace {

// Fills the bytes from the last index backwards, taking the low byte each time; an Int4 of 258
// gives 00 00 01 02. The value is made unsigned first so the shift is well defined for negatives,
// and -1 gives all FF bytes.
template <typename T>
std::string BigEndian(T value) {
  std::string out(sizeof(T), '\0');
  auto v = static_cast<std::make_unsigned_t<T>>(value);
  for (std::size_t i = sizeof(T); i-- > 0; v >>= 8) out[i] = static_cast<char>(v & 0xFF);
  return out;
}

// The inverse of BigEndian: each byte is shifted in below those before it, read as unsigned char
// so a byte of 0x80 or more is not sign-extended; the cast back to T restores negative values.
template <typename T>
T FromBigEndian(const char* p) {
  std::make_unsigned_t<T> v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v = v << 8 | static_cast<unsigned char>(p[i]);
  return static_cast<T>(v);
}

// Installed by Open as the notice processor, so server notices are discarded rather than handed to
// libpq's default processor.
void IgnoreNotice(void*, const char*) {}

// A null result counts as a fatal error, so it is never a success.
bool Succeeded(const PGresult* r) {
  const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
}

}  // namespace

// Every Add re-points the whole array: push_back on values_ may reallocate and move the strings,
// and pointers taken before that could dangle.
void Params::Add(std::string value, int format) {
  values_.push_back(std::move(value));
  formats_.push_back(format);
  Point();
}

// Rebuilds pointers_ and lengths_ from values_, so index i of all four vectors describes the same
// parameter. Copying calls it as well, because copied pointers would still refer to the other
// object's strings.
void Params::Point() {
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

// Format 0: the server parses the string as text.
Params& Params::Text(std::string_view text) {
  Add(std::string(text), 0);
  return *this;
}

// Closing first drops any earlier connection together with its pipeline state. If setting the lock
// timeout fails, the session is closed and that outcome returned, so an open Session always has
// its timeout in force.
Outcome Session::Open(const std::string& uri, int lockTimeoutMs) {
  Close();
  conn_ = PQconnectdb(uri.c_str());
  if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
    Close();
    return Outcome::Unreachable;
  }
  PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
  const Outcome st = Exec("SET lock_timeout = " + std::to_string(lockTimeoutMs));
  if (st != Outcome::Ok) Close();
  return st;
}

// Resets the pipeline bookkeeping along with the connection; otherwise a reopened session would
// try to read answers the old connection owed.
void Session::Close() {
  if (conn_ != nullptr) PQfinish(conn_);
  conn_ = nullptr;
  unanswered_ = 0;
  lateFailure_ = Outcome::Ok;
}

// When the connection is gone, a failure is Unreachable whatever its SQLSTATE. Otherwise the
// SQLSTATE chooses the outcome, with two classes matched by their first two characters, and a
// failure without one is Failed.
Outcome Session::OutcomeOf(const PGresult* result) const {
  if (Succeeded(result)) return Outcome::Ok;
  if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) return Outcome::Unreachable;
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  if (state == nullptr) return Outcome::Failed;
  const std::string_view code(state);
  if (code == "23505") return Outcome::Duplicate;
  if (code == "55P03" || code == "40P01" || code == "40001") return Outcome::Locked;
  if (code == "53100") return Outcome::DiskFull;
  if (code == "42501" || code == "25006") return Outcome::AccessDenied;
  if (code.substr(0, 2) == "08" || code.substr(0, 2) == "57") return Outcome::Unreachable;
  return Outcome::Failed;
}

Outcome Session::Exec(const std::string& sql) {
  Drain();
  if (conn_ == nullptr) return Outcome::Unreachable;
  Result r(PQexec(conn_, sql.c_str()));
  return Answered(OutcomeOf(r.get()));
}

// The final 1 asks for binary results, which Int8, Int4 and Bool below expect. out keeps the
// result even when the statement failed, so its error fields stay readable.
Outcome Session::Run(const std::string& sql, const Params& params, Result& out) {
  Drain();
  if (conn_ == nullptr) return Outcome::Unreachable;
  out.reset(PQexecParams(conn_, sql.c_str(), params.Count(), nullptr, params.Values(),
                         params.Lengths(), params.Formats(), 1));
  return Answered(OutcomeOf(out.get()));
}

Outcome Session::Prepare(const std::string& name, const std::string& sql) {
  Drain();
  if (conn_ == nullptr) return Outcome::Unreachable;
  Result r(PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr));
  return Answered(OutcomeOf(r.get()));
}

Outcome Session::RunPrepared(const std::string& name, const Params& params, Result& out) {
  Drain();
  if (conn_ == nullptr) return Outcome::Unreachable;
  out.reset(PQexecPrepared(conn_, name.c_str(), params.Count(), params.Values(), params.Lengths(),
                           params.Formats(), 1));
  return Answered(OutcomeOf(out.get()));
}

// A statement queued outside a transaction is drained before the next is sent, so at most one is
// outstanding there; inside a transaction they pile up in the same pipeline.
Outcome Session::SendOnly(const std::string& name, const Params& params) {
  if (unanswered_ > 0 && unansweredOutside_) Drain();
  if (conn_ == nullptr) return Outcome::Unreachable;
  if (unanswered_ == 0) {
    // Pipeline mode is entered only for the first outstanding statement, and the status read here
    // decides for the whole batch whether failures are dropped or kept as the late failure. In a
    // failed transaction the statement runs waiting instead, so its error comes back at once.
    const PGTransactionStatusType st = PQtransactionStatus(conn_);
    if (st != PQTRANS_IDLE && st != PQTRANS_INTRANS) {  // a failed transaction: its answer
      Result ignored;
      return RunPrepared(name, params, ignored);
    }
    if (PQenterPipelineMode(conn_) != 1) return Outcome::Failed;
    unansweredOutside_ = st == PQTRANS_IDLE;
  }
  // The sync sends it on its way.
  if (PQsendQueryPrepared(conn_, name.c_str(), params.Count(), params.Values(), params.Lengths(),
                          params.Formats(), 1) != 1 ||
      PQpipelineSync(conn_) != 1) {
    Close();
    return Outcome::Unreachable;
  }
  // One answer plus one sync for ReadUnanswered to consume.
  ++unanswered_;
  return Outcome::Ok;
}

// Pipeline mode is left only once every outstanding answer has been read; if leaving still fails,
// the connection is closed.
void Session::Drain() {
  if (unanswered_ > 0 && ReadUnanswered() && PQexitPipelineMode(conn_) != 1) Close();
}

// Each SendOnly statement had its own sync, so each round reads one answer, discards further
// results up to the null, then reads the sync through EndPipeline while staying in the pipeline.
// Only the first failure inside a transaction is kept. unanswered_ is zeroed even after a break,
// since the connection is then closed.
bool Session::ReadUnanswered() {
  for (; unanswered_ > 0 && conn_ != nullptr; --unanswered_) {
    Result answer(PQgetResult(conn_));
    while (PGresult* more = PQgetResult(conn_)) PQclear(more);
    const Outcome outcome = OutcomeOf(answer.get());
    if (!unansweredOutside_ && outcome != Outcome::Ok && lateFailure_ == Outcome::Ok)
      lateFailure_ = outcome;
    if (EndPipeline(Outcome::Ok, true) == Outcome::Unreachable) break;
  }
  unanswered_ = 0;
  return conn_ != nullptr;
}

// Suppose a queued INSERT failed with Duplicate and the next waiting statement fails because the
// transaction aborted: the caller sees Duplicate. A successful outcome is returned unchanged. The
// late failure is forgotten once the server reports no transaction.
Outcome Session::Answered(Outcome outcome) {
  const Outcome late = lateFailure_;
  if (conn_ == nullptr || PQtransactionStatus(conn_) == PQTRANS_IDLE) lateFailure_ = Outcome::Ok;
  return outcome != Outcome::Ok && late != Outcome::Ok ? late : outcome;
}

// An error found before the sync is adopted only when no earlier step failed, so the first failure
// wins. After it and its null, the next result must be the sync; anything else means the stream is
// out of step, and the session is closed.
Outcome Session::EndPipeline(Outcome outcome, bool stayInPipeline) {
  Result sync(PQgetResult(conn_));  // the end of the pipeline
  // Outside a transaction the steps' own transaction commits at the sync, and a commit the
  // server refuses (a full disk, a deferred check) answers there, before the sync.
  if (sync && PQresultStatus(sync.get()) == PGRES_FATAL_ERROR) {
    if (outcome == Outcome::Ok) outcome = OutcomeOf(sync.get());
    while (PGresult* more = PQgetResult(conn_)) PQclear(more);
    sync.reset(PQgetResult(conn_));
  }
  if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC ||
      (!stayInPipeline && PQexitPipelineMode(conn_) != 1)) {
    Close();
    return Outcome::Unreachable;
  }
  return outcome;
}

// With SendOnly answers outstanding, the steps join the same pipeline, and those earlier answers
// are read before the steps' own because results come back in the order they were sent.
Outcome Session::Pipeline(std::vector<Step>& steps) {
  if (conn_ == nullptr) return Outcome::Unreachable;
  // Behind statements sent alone, in the same round trip.
  const bool behind = unanswered_ > 0;
  if (!behind && PQenterPipelineMode(conn_) != 1) return Outcome::Failed;
  bool sent = true;
  for (Step& step : steps) {
    // For a step without parameters, none supplies a Count of 0.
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
    return Outcome::Unreachable;
  }
  if (behind && !ReadUnanswered()) return Outcome::Unreachable;
  Outcome outcome = Outcome::Ok;
  // Every step's result is read, even after a failure, to keep the stream aligned; a step the
  // server skipped reports PGRES_PIPELINE_ABORTED, which never replaces the outcome.
  for (Step& step : steps) {
    step.result.reset(PQgetResult(conn_));
    while (PGresult* more = PQgetResult(conn_)) PQclear(more);  // up to the end of its answer
    if (outcome != Outcome::Ok) continue;
    const ExecStatusType st = step.result ? PQresultStatus(step.result.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_PIPELINE_ABORTED) outcome = OutcomeOf(step.result.get());
  }
  return Answered(EndPipeline(outcome, false));
}

bool Session::InTransaction() const {
  // Statements sent alone outside a transaction are not one.
  if (conn_ == nullptr || (unanswered_ > 0 && unansweredOutside_)) return false;
  // A failed transaction is not counted as under way.
  const PGTransactionStatusType st = PQtransactionStatus(conn_);
  return st == PQTRANS_INTRANS || st == PQTRANS_ACTIVE;
}

bool Session::TransactionIdle() const {
  return conn_ == nullptr || (unanswered_ > 0 && unansweredOutside_) ||
         PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

// A null gives an empty view, the same as an empty bytea.
std::string_view Bytes(const PGresult* r, int row, int column) {
  if (PQgetisnull(r, row, column)) return {};
  return {PQgetvalue(r, row, column), static_cast<std::size_t>(PQgetlength(r, row, column))};
}

// A null, or a value of any other width, gives 0 rather than being read.
std::int64_t Int8(const PGresult* r, int row, int column) {
  if (PQgetisnull(r, row, column) || PQgetlength(r, row, column) != 8) return 0;
  return FromBigEndian<std::int64_t>(PQgetvalue(r, row, column));
}

std::int32_t Int4(const PGresult* r, int row, int column) {
  if (PQgetisnull(r, row, column) || PQgetlength(r, row, column) != 4) return 0;
  return FromBigEndian<std::int32_t>(PQgetvalue(r, row, column));
}

// A binary boolean is one byte; a null gives false.
bool Bool(const PGresult* r, int row, int column) {
  return !PQgetisnull(r, row, column) && PQgetlength(r, row, column) == 1 &&
         PQgetvalue(r, row, column)[0] != 0;
}

// A null result gives false.
bool IsUndefinedTable(const PGresult* r) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  return state != nullptr && std::strcmp(state, "42P01") == 0;
}

}  // namespace upfold::pg
