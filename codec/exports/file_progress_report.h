// Progress reports of the whole-file loops.
#pragma once

#include <cstdio>

#include "codec/exports/codec_file.h"

namespace norix::codec {

inline void ReportSourcePosition(const FileProgress* progress, std::FILE* source) {
    if (progress == nullptr || progress->report == nullptr) return;
    const long position = std::ftell(source);
    if (position >= 0) progress->report(progress->context, position);
}

}  // namespace norix::codec
