#pragma once
// The demo office as demo/install lays it out, for the tests that want a whole office, and its
// import by upfold-import as a nightly import would run it.

#include <gtest/gtest.h>

#include <string>

namespace upfold::test {

// Lays the demo office out in `office` (a folder not there yet) with the programs of this
// build; the installer's output goes to `log`, which a failure shows.
::testing::AssertionResult InstallDemoOffice(const std::string& office, const std::string& log);

// Runs the office's upfold-import with the office's registry and `arguments` (already quoted
// for the shell), its output appended to `log`; a failure shows the log.
::testing::AssertionResult RunDemoImport(const std::string& office, const std::string& arguments,
                                         const std::string& log);

// The demo office's three remote batches, quoted for the shell.
inline constexpr char kDemoBatches[] =
    "'C:\\REMOTE\\TRIN12.RME' 'C:\\REMOTE\\TRIN23.RME' 'C:\\REMOTE\\TRIN34.RME'";

}  // namespace upfold::test
