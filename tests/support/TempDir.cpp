/*
 * Makes a uniquely named folder under the system temporary folder with mkdtemp, writes and reads
 * files beneath it, and removes the whole tree in the destructor.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace upfold::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "upfold-test-XXXXXX").string();
  // mkdtemp overwrites the trailing XXXXXX in place, so tmpl then holds the created folder's name.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& relative, const std::string& content) const {
  std::filesystem::path p = std::filesystem::path(path_) / relative;
  // Missing parent folders are created first; an existing file is truncated by the ofstream.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << content;
  return p.string();
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TempDir::Read(const std::string& relative) const {
  return ReadWholeFile((std::filesystem::path(path_) / relative).string());
}

}  // namespace upfold::test
