// SHA-256: the published test vectors through every way in (bytes in memory, a file read in
// large pieces), and the processor's SHA instructions giving the same state as plain C++.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/FileDigest.h"
#include "platform/Sha256Blocks.h"

namespace upfold {
namespace {

// One test vector: a message and its expected digest in lowercase hex.
struct Vector {
  std::string message;
  const char* digest;
};

// Empty input, one block, a 56-byte message that needs two blocks after padding, and a million
// bytes spanning many 64-byte blocks.
std::vector<Vector> Vectors() {
  return {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
}

TEST(Sha256Test, PublishedVectorsInMemoryAndFromAFile) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("upfold-sha256-" + std::to_string(::getpid()));
  for (const Vector& v : Vectors()) {
    SCOPED_TRACE(v.message.substr(0, 8));
    EXPECT_EQ(Sha256Hex(v.message), v.digest);
    // The temporary stream is flushed and closed at the end of this statement, before DigestFile
    // reads the file.
    std::ofstream(file, std::ios::binary) << v.message;
    const std::optional<FileDigest> digest = DigestFile(file.string());
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(digest->sha256, v.digest);
    EXPECT_EQ(digest->size, v.message.size());
  }
  std::filesystem::remove(file);
}

TEST(Sha256Test, TheShaInstructionsGiveThePlainState) {
  if (!HasShaInstructions()) GTEST_SKIP() << "this processor has no SHA instructions";
  std::mt19937 random(7);
  std::vector<unsigned char> blocks(64 * 9);
  for (int round = 0; round < 50; ++round) {
    for (unsigned char& b : blocks) b = static_cast<unsigned char>(random());
    std::uint32_t plain[8], sha[8];
    // Both start from the same random state rather than the standard initial one, so the
    // comparison covers any chaining value.
    for (int i = 0; i < 8; ++i) plain[i] = sha[i] = static_cast<std::uint32_t>(random());
    // Runs 1 to 9 blocks, e.g. round 10 gives 2, never more than the 9 blocks allocated.
    const std::size_t count = 1 + round % 9;
    Sha256BlocksPlain(plain, blocks.data(), count);
    Sha256BlocksSha(sha, blocks.data(), count);
    EXPECT_TRUE(std::equal(plain, plain + 8, sha)) << "round " << round;
  }
}

}  // namespace
}  // namespace upfold
