// Arbitrary bytes as the decompressed content of an archive, read the way the
// setup's extractor reads it, every name through the setup's rule and the
// packer's stricter one. A name either rule lets through stays below the folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/archive_name.h"
#include "formats/archive_record.h"
#include "formats/installed_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace norix::formats;
    MemoryRecordSource source(data, size);
    ArchiveRecordHeader header;
    while (ReadArchiveRecordHeader(source, 259, header) == RecordStatus::Ok) {
        if (!IsSafeArchiveName(header.name) || header.dataLength > source.Remaining()) std::abort();
        const bool folder = IsDirArchiveName(header.name);
        const std::string installed = folder ? header.name.substr(0, header.name.size() - 4) : header.name;
        if (InstalledNameProblem(installed, folder).empty()) {
            if (folder && !IsSafeDirArchiveName(header.name)) std::abort();
            if (installed.find('\\') != std::string::npos || installed.find('/') != std::string::npos) std::abort();
        }
        if (NameCaseKey(header.name).size() != header.name.size()) std::abort();
        std::string skipped(header.dataLength, '\0');
        if (!source.Read(reinterpret_cast<unsigned char*>(skipped.data()), skipped.size())) std::abort();
    }
    return 0;
}
