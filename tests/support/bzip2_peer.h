// The standard bzip2 tool as a black-box peer of the stream format: our
// streams differ from its streams only in the stream signature and the
// 48-bit block signature, so swapping those lets each side read the other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace norix::testing {

using Bytes = std::vector<std::uint8_t>;

// Rewrites the signatures of a stream of ours into bzip2's ("BZh", pi) and back.
// Block signatures may sit at any bit offset; every occurrence is swapped.
Bytes OursToBzip2(const Bytes& ours);
Bytes Bzip2ToOurs(const Bytes& theirs);

// Runs `bzip2 <flags>` with `input` on standard input; returns its standard
// output and sets *exitCode.
Bytes RunBzip2(const std::string& flags, const Bytes& input, int* exitCode);

bool Bzip2Available();

}  // namespace norix::testing
