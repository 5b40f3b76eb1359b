#include "support/DemoOffice.h"

#include <cstdlib>
#include <filesystem>

#include "support/TempDir.h"

namespace upfold::test {

namespace {

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

}  // namespace

::testing::AssertionResult InstallDemoOffice(const std::string& office, const std::string& log) {
  const std::string source = std::getenv("UPFOLD_SOURCE_DIR");
  const std::string build = std::getenv("UPFOLD_BINARY_DIR");
  const std::string command = "python3 " + Quoted(source + "/demo/install") + " --build " +
                              Quoted(build) + " " + Quoted(office) + " >" + Quoted(log) + " 2>&1";
  if (std::system(command.c_str()) != 0)
    return ::testing::AssertionFailure() << command << "\n" << ReadWholeFile(log);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult RunDemoImport(const std::string& office, const std::string& arguments,
                                         const std::string& log) {
  const std::string program = office + "/C/MFW/upfold-import";
  if (!std::filesystem::exists(program))
    return ::testing::AssertionFailure() << "build upfold-import before these tests";
  const std::string command = "MARROWFIELD_REGISTRY=" + Quoted(office + "/registry.reg") + " " +
                              Quoted(program) + " " + arguments + " >>" + Quoted(log) + " 2>&1";
  if (std::system(command.c_str()) != 0)
    return ::testing::AssertionFailure() << command << "\n" << ReadWholeFile(log);
  return ::testing::AssertionSuccess();
}

}  // namespace upfold::test
