#pragma once
// A connection of a test's own to the test database, for changing behind the store's back what
// it keeps there (a catalogue row, a trigger on a record table).

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>

namespace upfold::test {

class ServerSession {
 public:
  explicit ServerSession(const std::string& uri) : conn_(PQconnectdb(uri.c_str())) {}
  ~ServerSession() { PQfinish(conn_); }
  ServerSession(const ServerSession&) = delete;
  ServerSession& operator=(const ServerSession&) = delete;

  bool Connected() const { return PQstatus(conn_) == CONNECTION_OK; }
  std::string Error() const { return PQerrorMessage(conn_); }

  // Runs statements; a failure fails the test. The first value of the first row, or "".
  std::string Sql(const std::string& text) {
    PGresult* r = PQexec(conn_, text.c_str());
    const ExecStatusType status = PQresultStatus(r);
    const std::string value =
        status == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    EXPECT_TRUE(status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
        << text << ": " << PQerrorMessage(conn_);
    PQclear(r);
    return value;
  }

 private:
  PGconn* conn_;
};

}  // namespace upfold::test
