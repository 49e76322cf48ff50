// Arbitrary bytes as an install record, read the way the uninstaller and the
// next install read one: as they are, and sealed with the end line of their
// hash, so that the lines behind the hash are reached too. A record the reader
// takes is written back to the same items: writing what was read gives bytes
// that read and write again unchanged.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/content_hash.h"
#include "formats/install_record.h"

namespace {

using namespace norix::formats;
using Bytes = std::vector<unsigned char>;

void AppendUnit(Bytes& bytes, char c) {
    bytes.push_back(static_cast<unsigned char>(c));
    bytes.push_back(0);
}

// The bytes, one more zero where they are odd, and an end line that holds their hash.
Bytes Sealed(const std::uint8_t* data, std::size_t size) {
    Bytes bytes(data, data + size);
    if (bytes.size() % 2 != 0) bytes.push_back(0);
    ContentHash hash;
    hash.Add(bytes.data(), bytes.size());
    for (const char c : {'e', 'n', 'd', '\t'}) AppendUnit(bytes, c);
    for (int shift = 60; shift >= 0; shift -= 4) AppendUnit(bytes, "0123456789ABCDEF"[(hash.Value() >> shift) & 0xF]);
    AppendUnit(bytes, '\n');
    return bytes;
}

void ReadAndWriteBack(const unsigned char* data, std::size_t size) {
    InstallRecord record;
    if (ParseInstallRecord(data, size, record).problem != RecordProblem::None) return;
    Bytes written, again;
    if (WriteInstallRecord(record, written).problem != RecordProblem::None) std::abort();
    InstallRecord reread;
    if (ParseInstallRecord(written.data(), written.size(), reread).problem != RecordProblem::None) std::abort();
    if (WriteInstallRecord(reread, again).problem != RecordProblem::None || again != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReadAndWriteBack(data, size);
    const Bytes sealed = Sealed(data, size);
    ReadAndWriteBack(sealed.data(), sealed.size());
    return 0;
}
