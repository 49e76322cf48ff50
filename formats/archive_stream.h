// Whole archives in memory: the records compressed into one stream as the
// setup expects it, with the settings of every stream the system writes (as
// CompressFile writes it).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace norix::formats {

// Reports how many bytes of the records have been taken in so far.
using CompressProgress = std::function<void(std::uint64_t consumed)>;

// The records' stream, its blocks coded on `threads` threads and joined into
// the same bytes; 1 (or less) runs the one-thread encoder. Throws
// std::runtime_error naming the codec's result when it fails.
std::vector<unsigned char> CompressArchive(const std::vector<unsigned char>& records,
                                           const CompressProgress& progress = {}, int threads = 1);
// The records of every stream, as the library reads an archive file: streams
// back to back are decoded one after the other, and bytes after a whole
// stream that do not start with a stream's signature end the archive.
// Throws std::runtime_error for a damaged or truncated stream.
std::vector<unsigned char> DecompressArchive(const std::vector<unsigned char>& compressed);

}  // namespace norix::formats
