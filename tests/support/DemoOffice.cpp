/*
 * Builds the shell commands that lay out the demo office and run its importer, and gives a test
 * run a freshly made database on the test server. InstallDemoOffice and RunDemoImport run their
 * command through std::system and, on a nonzero status, fail with the command and the log file's
 * contents. FreshTestDatabase returns an empty string when no server is configured, and
 * InstallDemoOffice then adds no --database option.
 */
#include "support/DemoOffice.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/Pg.h"
#include "support/TempDir.h"

namespace upfold::test {

namespace {

// Wraps the text in single quotes so that a path with spaces reaches the shell as one word.
std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

}  // namespace

::testing::AssertionResult InstallDemoOffice(const std::string& office, const std::string& log,
                                             const std::string& database) {
  const std::string source = std::getenv("UPFOLD_SOURCE_DIR");
  const std::string build = std::getenv("UPFOLD_BINARY_DIR");
  // The installer's standard output and errors both go to the log, which is overwritten here (>),
  // whereas RunDemoImport appends to it (>>).
  const std::string command = "python3 " + Quoted(source + "/demo/install") + " --build " +
                              Quoted(build) +
                              (database.empty() ? "" : " --database " + Quoted(database)) + " " +
                              Quoted(office) + " >" + Quoted(log) + " 2>&1";
  if (std::system(command.c_str()) != 0)
    return ::testing::AssertionFailure() << command << "\n" << ReadWholeFile(log);
  return ::testing::AssertionSuccess();
}

std::string FreshTestDatabase(const std::string& name) {
  const char* server = std::getenv("UPFOLD_TEST_DATABASE");
  if (server == nullptr || *server == '\0') return {};
  pg::Session session;
  // A failing step throws instead of returning empty, so an empty result only means there is no
  // server.
  if (session.Open(server, 10000) != pg::Outcome::Ok ||
      session.Exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)") != pg::Outcome::Ok ||
      session.Exec("CREATE DATABASE " + name) != pg::Outcome::Ok)
    throw std::runtime_error("cannot make the test database " + name);
  // The same server and user, another database: the URI's path is the database's name.
  std::string uri = server;
  const std::size_t path = uri.find('/', uri.find("://") + 3);
  const std::size_t end = uri.find('?', path);
  return uri.replace(path + 1, (end == std::string::npos ? uri.size() : end) - path - 1, name);
}

::testing::AssertionResult RunDemoImport(const std::string& office, const std::string& arguments,
                                         const std::string& log) {
  const std::string program = office + "/C/MFW/upfold-import";
  // Checked first, so that a program that was not built gives a clear message instead of a shell
  // error.
  if (!std::filesystem::exists(program))
    return ::testing::AssertionFailure() << "build upfold-import before these tests";
  // The shell sets MARROWFIELD_REGISTRY for this one command only, pointing the importer at the
  // office's registry.
  const std::string command = "MARROWFIELD_REGISTRY=" + Quoted(office + "/registry.reg") + " " +
                              Quoted(program) + " " + arguments + " >>" + Quoted(log) + " 2>&1";
  if (std::system(command.c_str()) != 0)
    return ::testing::AssertionFailure() << command << "\n" << ReadWholeFile(log);
  return ::testing::AssertionSuccess();
}

}  // namespace upfold::test
