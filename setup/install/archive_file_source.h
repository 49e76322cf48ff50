// The decompressed archive as the record reader sees it: the open temporary
// file, read front to back.
#pragma once

#include <windows.h>

#include <cstdint>

#include "formats/archive_record.h"

class ArchiveFileSource : public norix::formats::RecordByteSource {
public:
    ArchiveFileSource(HANDLE file, std::uint64_t size) : file_(file), remaining_(size) {}

    std::uint64_t Remaining() const override { return remaining_; }

    bool Read(unsigned char* buffer, std::size_t size) override {
        if (size > remaining_) return false;
        while (size > 0) {
            const DWORD request = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
            DWORD got = 0;
            if (!::ReadFile(file_, buffer, request, &got, nullptr) || got == 0) return false;
            buffer += got;
            size -= got;
            remaining_ -= got;
        }
        return true;
    }

private:
    HANDLE file_;
    std::uint64_t remaining_;
};
