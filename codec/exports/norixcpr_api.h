// The four functions norixcpr.dll exports, as its callers see them: the
// declarations the library defines, and the pointer types that a program which
// loads the library by path resolves with GetProcAddress.
#pragma once

#if defined(_WIN32)
#define NORIXCPR_CALL __cdecl
#else
#define NORIXCPR_CALL
#endif

// The file functions answer with a one-byte truth value; callers test that byte alone.
static_assert(sizeof(bool) == 1, "the file exports return a one-byte truth value");

extern "C" {

// Compresses source[0..length) into one stream (block size 1, work factor 30).
// *capacity: in, the room at destination (at least length); out, the bytes
// written. Result 0, -2 for bad arguments, -8 when the stream does not fit.
int NORIXCPR_CALL BuffCompressToBuff(const unsigned char* source, unsigned int length,
                                     unsigned char* destination, unsigned int* capacity);

// Decompresses the first stream of source[0..length); bytes after it are ignored.
// Result 0, -2 for bad arguments (also a capacity below length), -1 for data
// that are not a sound stream, -7 for a stream cut short, -8 when the output does not fit.
int NORIXCPR_CALL BuffDecompressToBuff(const unsigned char* source, unsigned int length,
                                       unsigned char* destination, unsigned int* capacity);

// Whole files by path (ANSI code page). The destination is created or truncated
// and keeps what was written before a failure.
bool NORIXCPR_CALL CompressFile(const char* sourcePath, const char* destinationPath);
bool NORIXCPR_CALL UnCompressFile(const char* sourcePath, const char* destinationPath);

}  // extern "C"

using BuffCompressToBuffFunction = int(NORIXCPR_CALL*)(const unsigned char*, unsigned int,
                                                         unsigned char*, unsigned int*);
using BuffDecompressToBuffFunction = int(NORIXCPR_CALL*)(const unsigned char*, unsigned int,
                                                           unsigned char*, unsigned int*);
using CompressFileFunction = bool(NORIXCPR_CALL*)(const char*, const char*);
using UnCompressFileFunction = bool(NORIXCPR_CALL*)(const char*, const char*);
