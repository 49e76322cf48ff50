// Arbitrary bytes as an install record, read the way the uninstaller and the
// next install read one. A record it takes is written back to the same items:
// writing what was read gives bytes that read and write again unchanged.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/install_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace norix::formats;
    InstallRecord record;
    if (ParseInstallRecord(data, size, record).problem != RecordProblem::None) return 0;
    std::vector<unsigned char> written, again;
    if (WriteInstallRecord(record, written).problem != RecordProblem::None) std::abort();
    InstallRecord reread;
    if (ParseInstallRecord(written.data(), written.size(), reread).problem != RecordProblem::None) std::abort();
    if (WriteInstallRecord(reread, again).problem != RecordProblem::None || again != written) std::abort();
    return 0;
}
