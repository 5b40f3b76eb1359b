// The Windows command-line splitter: any line splits, and arguments joined by the quoting
// rules split back to the same arguments.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "platform/WindowsCommandLine.h"

using namespace upfold;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const ProgramToken program = ParseProgramToken(line);
  FUZZ_CHECK(program.end <= line.size());
  (void)SplitWindowsArguments(line.substr(program.end));
  const std::vector<std::string> parts = SplitWindowsCommandLine(line);

  // Round trip: the input cut at NUL bytes into arguments of their own.
  std::vector<std::string> arguments;
  std::string current;
  for (char c : line) {
    if (c == '\0') {
      arguments.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  arguments.push_back(current);
  std::string joined;
  for (const std::string& a : arguments) {
    if (!joined.empty()) joined += ' ';
    joined += QuoteWindowsArgument(a);
  }
  FUZZ_CHECK(SplitWindowsArguments(joined) == arguments);
  (void)parts;
  return 0;
}
