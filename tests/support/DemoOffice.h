#pragma once
// The demo office as demo/install lays it out, for the tests that want a whole office, and its
// import by upfold-import as a nightly import would run it.

#include <gtest/gtest.h>

#include <string>

namespace upfold::test {

// Lays the demo office out in `office` (a folder not there yet) with the programs of this
// build; the installer's output goes to `log`, which a failure shows. With a database URI the
// data folder is M:\MFW\DATA on that database (an empty one: see FreshTestDatabase).
::testing::AssertionResult InstallDemoOffice(const std::string& office, const std::string& log,
                                             const std::string& database = "");

// An empty database of this name on the test run's server (UPFOLD_TEST_DATABASE), dropped and
// made afresh: its URI. Empty when the test run has no server.
std::string FreshTestDatabase(const std::string& name);

// Runs the office's upfold-import with the office's registry and `arguments` (already quoted
// for the shell), its output appended to `log`; a failure shows the log.
::testing::AssertionResult RunDemoImport(const std::string& office, const std::string& arguments,
                                         const std::string& log);

// The demo office's three remote batches, quoted for the shell.
inline constexpr char kDemoBatches[] =
    "'C:\\REMOTE\\TRIN12.RME' 'C:\\REMOTE\\TRIN23.RME' 'C:\\REMOTE\\TRIN34.RME'";

}  // namespace upfold::test
