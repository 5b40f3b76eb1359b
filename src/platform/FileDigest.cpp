/*
 * Computes SHA-256 incrementally: Add collects bytes into a 64-byte block and hands full blocks to
 * Sha256Blocks, and Hex appends the padding and the length and prints the state. Hex changes the
 * state, so it is called once, after the last Add. DigestFile feeds the file through in 64 KiB
 * reads and takes the bytes it actually read as the size.
 */
#include "platform/FileDigest.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/Sha256Blocks.h"

namespace upfold {

namespace {

class Sha256 {
 public:
  void Add(const unsigned char* data, std::size_t size) {
    length_ += size;
    while (size > 0) {
      if (used_ == 0 && size >= block_.size()) {  // whole blocks straight from the caller's bytes
        const std::size_t whole = size / block_.size();
        Sha256Blocks(state_.data(), data, whole);
        data += whole * block_.size();
        size -= whole * block_.size();
        continue;
      }
      const std::size_t take = std::min(size, block_.size() - used_);
      std::memcpy(block_.data() + used_, data, take);
      used_ += take;
      data += take;
      size -= take;
      if (used_ == block_.size()) {
        Compress();
        used_ = 0;
      }
    }
  }

  std::string Hex() {
    // Taken before padding, because the padding's own Add also grows length_.
    const std::uint64_t bits = length_ * 8;
    // 0x80, then zeros up to 8 bytes short of a whole block.
    static constexpr unsigned char kPad[64] = {0x80};
    // Leaves used_ at 56 so the 8-byte length ends a block: at used_ 0 this adds 56 bytes, at
    // used_ 56 it adds 64 (one full block, then 56 again).
    Add(kPad, 1 + (55 + 64 - used_) % 64);
    unsigned char tail[8];
    // The bit count in big-endian order.
    for (int i = 0; i < 8; ++i) tail[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    Add(tail, 8);
    static const char digits[] = "0123456789abcdef";
    std::string hex(64, '0');
    std::size_t at = 0;
    for (std::uint32_t word : state_)
      for (int shift = 28; shift >= 0; shift -= 4) hex[at++] = digits[(word >> shift) & 0xf];
    return hex;
  }

 private:
  void Compress() { Sha256Blocks(state_.data(), block_.data(), 1); }

  std::array<std::uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<unsigned char, 64> block_{};
  std::size_t used_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace

std::string Sha256Hex(const std::string& bytes) {
  Sha256 sha;
  sha.Add(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return sha.Hex();
}

std::optional<FileDigest> DigestFile(const std::string& hostPath) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  Sha256 sha;
  FileDigest digest;
  unsigned char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is retried; any other error drops the digest.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    sha.Add(buffer, static_cast<std::size_t>(n));
    digest.size += static_cast<std::uint64_t>(n);
  }
  ::close(fd);
  digest.sha256 = sha.Hex();
  return digest;
}

}  // namespace upfold
