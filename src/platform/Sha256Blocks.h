#pragma once
// The SHA-256 compression function over whole 64-byte blocks. Sha256Blocks takes the
// processor's SHA instructions where it has them (several times faster on the short texts the
// register hashes for every transaction), the plain C++ form otherwise; both give the same
// state, which the tests hold them to.

#include <cstddef>
#include <cstdint>

namespace upfold {

void Sha256Blocks(std::uint32_t state[8], const unsigned char* blocks, std::size_t count);

void Sha256BlocksPlain(std::uint32_t state[8], const unsigned char* blocks, std::size_t count);
// True when this processor has the SHA instructions; Sha256BlocksSha only then.
bool HasShaInstructions();
void Sha256BlocksSha(std::uint32_t state[8], const unsigned char* blocks, std::size_t count);

}  // namespace upfold
