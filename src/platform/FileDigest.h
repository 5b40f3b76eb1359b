#pragma once
// The size and SHA-256 of a file, to tell later which bytes a program read.

#include <cstdint>
#include <optional>
#include <string>

namespace upfold {

struct FileDigest {
  std::uint64_t size = 0;
  std::string sha256;  // 64 lower-case hex digits
};

// nullopt when the file cannot be read.
std::optional<FileDigest> DigestFile(const std::string& hostPath);
// SHA-256 of bytes in memory, as hex.
std::string Sha256Hex(const std::string& bytes);

}  // namespace upfold
