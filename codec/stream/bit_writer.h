// Writes fields most significant bit first into a caller's byte area. The
// 32-bit buffer outlives the area: bits left in it when the writer is
// directed to another area (the next block of a stream) become the first
// bytes there.
#pragma once

#include <cstddef>
#include <cstdint>

namespace norix::codec {

class BitWriter {
public:
    // Clears the buffer; a stream does this once, before its first field.
    void Reset() {
        buffer_ = 0;
        live_ = 0;
    }

    // Directs the next bytes to `out` (room for `room` bytes), counted from
    // 0; the live bits stay.
    void Direct(unsigned char* out, std::uint32_t room) {
        out_ = out;
        room_ = room;
        length_ = 0;
        overflowed_ = false;
    }

    // Appends the low `count` bits of `value` (count 1 to 24; higher bits of
    // `value` must be 0).
    void Write(int count, std::uint32_t value) {
        if (room_ - length_ >= 4) {
            // The whole buffer is stored and only its complete bytes are
            // counted: no loop and no branch on how many there are.
            unsigned char* out = out_ + length_;
            out[0] = static_cast<unsigned char>(buffer_ >> 24);
            out[1] = static_cast<unsigned char>(buffer_ >> 16);
            out[2] = static_cast<unsigned char>(buffer_ >> 8);
            out[3] = static_cast<unsigned char>(buffer_);
            const int whole = live_ >> 3;
            length_ += static_cast<std::uint32_t>(whole);
            buffer_ = static_cast<std::uint32_t>(std::uint64_t{buffer_} << (8 * whole));
            live_ &= 7;
        } else {
            while (live_ >= 8) {
                Emit(static_cast<unsigned char>(buffer_ >> 24));
                buffer_ <<= 8;
                live_ -= 8;
            }
        }
        buffer_ |= value << (32 - live_ - count);
        live_ += count;
    }

    void Write8(std::uint32_t value) { Write(8, value); }

    void Write32(std::uint32_t value) {
        Write(16, value >> 16);
        Write(16, value & 0xFFFFu);
    }

    // Moves out every live bit; the free low bits of the last byte are 0.
    void Flush() {
        while (live_ > 0) {
            Emit(static_cast<unsigned char>(buffer_ >> 24));
            buffer_ <<= 8;
            live_ = live_ > 8 ? live_ - 8 : 0;
        }
    }

    std::uint32_t Length() const { return length_; }

    // Bits written since Direct that went out or are still live, for a
    // writer that started the area empty (Reset before Direct).
    std::uint64_t BitCount() const { return std::uint64_t{length_} * 8 + static_cast<std::uint32_t>(live_); }

    // True when a byte found the area full. Areas are sized well above what
    // their writers put in them (a block's area above the largest block the
    // entropy coder can produce), so this means a miscount somewhere: the
    // bytes are lost and the caller must fail the stream rather than hand out
    // a damaged one.
    bool Overflowed() const { return overflowed_; }

private:
    void Emit(unsigned char byte) {
        if (length_ < room_) {
            out_[length_++] = byte;
        } else {
            overflowed_ = true;
        }
    }

    std::uint32_t buffer_ = 0;
    int live_ = 0;
    unsigned char* out_ = nullptr;
    std::uint32_t room_ = 0;
    std::uint32_t length_ = 0;
    bool overflowed_ = false;
};

}  // namespace norix::codec
