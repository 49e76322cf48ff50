// Writes the seed corpora of the setup readers' fuzz targets: a small setup
// built like the demo's (the sample product's files with stand-ins for its
// programs, the shipped language files in GBK, the sample profile), unsigned
// and with a certificate table behind it; the plain records of its archives;
// its profile and language files as text; and an install record of the
// sample product.
//   setup_fuzz_seeds SOURCE_DIR OUTPUT_DIR
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/archive_record.h"
#include "formats/archive_stream.h"
#include "formats/install_record.h"
#include "formats/payload_trailer.h"
#include "formats/pe_image.h"
#include "tests/support/gbk_text.h"
#include "tests/support/pe_builder.h"
#include "tests/support/record_archive.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

void WriteAll(const fs::path& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

Bytes Utf8ToGbkCrlf(const Bytes& utf8) {
    std::string text;
    for (unsigned char c : utf8) {
        if (c == '\n') text += '\r';
        text += static_cast<char>(c);
    }
    const std::string gbk = norix::testing::ToGbk(text);
    return Bytes(gbk.begin(), gbk.end());
}

void AddRecord(Bytes& records, const std::string& name, const Bytes& data) {
    norix::testing::AppendRecord(records, name, std::string(data.begin(), data.end()));
}

// The folder's records, sub-folders as compressed ".dir" members, names sorted.
Bytes FolderRecords(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    Bytes records;
    for (const fs::path& entry : entries) {
        const std::string name = entry.filename().string();
        if (fs::is_directory(entry)) {
            std::vector<std::pair<std::string, std::string>> inner;
            if (name == "update") inner.push_back({"selfhood.exe", "MZ updater stand-in"});
            AddRecord(records, name + ".dir", norix::formats::CompressArchive(FolderRecords(entry, inner)));
        } else {
            AddRecord(records, name, norix::testing::ReadFileBytes(entry));
        }
    }
    for (const auto& [name, data] : extra) AddRecord(records, name, Bytes(data.begin(), data.end()));
    return records;
}

// What an install of the sample product would record, with the texts that
// take escapes ('%' in a command) and Chinese names.
Bytes SampleInstallRecord() {
    using namespace norix::formats;
    InstallRecord record;
    record.brand = NORIX_WIDE_TEXT("NORIX");
    record.version = NORIX_WIDE_TEXT("2.4.1");
    record.createdInstallFolder = true;
    record.folders = {NORIX_WIDE_TEXT("bin"), NORIX_WIDE_TEXT("bin\\皮肤")};
    record.files = {{NORIX_WIDE_TEXT("NORIX.exe"), 1234, 133500000000000000ull, 0x0123456789ABCDEFull}};
    const RecordedKey command{RegistryRoot::ClassesRoot, RegistryView::Bits32, NORIX_WIDE_TEXT("NXKfile\\shell\\open\\command")};
    record.keys = {command};
    record.values = {{command, {}, RegistryValueType::String, NORIX_WIDE_TEXT("\"C:\\网络电话\\NORIX.exe\" \"%1\""), 0},
                     {command, NORIX_WIDE_TEXT("Size"), RegistryValueType::Dword, {}, 7}};
    record.links = {NORIX_WIDE_TEXT("C:\\Users\\Public\\Desktop\\NORIX.lnk")};
    record.programGroups = {NORIX_WIDE_TEXT("\\\\server\\share\\NORIX")};
    record.updater = RecordedFile{NORIX_WIDE_TEXT("C:\\Windows\\selfhood.exe"), 10, 11, 12};
    Bytes bytes;
    if (WriteInstallRecord(record, bytes).problem != RecordProblem::None) throw std::runtime_error("sample record refused");
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: setup_fuzz_seeds SOURCE_DIR OUTPUT_DIR\n");
        return 2;
    }
    const fs::path source = argv[1], output = argv[2];
    try {
        for (const char* corpus : {"trailer", "verify", "records", "profile", "install_record"})
            fs::create_directories(output / corpus);
        const Bytes record = SampleInstallRecord();
        WriteAll(output / "install_record" / "sample.record", record);
        // Without its end line, which the target seals the bytes with.
        const std::size_t endLine = 2 * (std::char_traits<char>::length("end\t0123456789ABCDEF\n"));
        WriteAll(output / "install_record" / "sample.lines", Bytes(record.begin(), record.end() - endLine));
        const Bytes productRecords =
            FolderRecords(source / "tests/sample_product/files", {{"NORIX.exe", "MZ product stand-in"}});
        Bytes languageRecords;
        for (const char* name : {"0x0804.ini", "0x0404.ini", "0x0809.ini"}) {
            const Bytes text = Utf8ToGbkCrlf(norix::testing::ReadFileBytes(source / "setup/lang" / (std::string(name) + ".utf8")));
            AddRecord(languageRecords, name, text);
            WriteAll(output / "profile" / name, text);
        }
        const std::string profileText = "[brimset]\r\nmain=NORIX.exe\r\n";
        const Bytes profile(profileText.begin(), profileText.end());
        WriteAll(output / "profile" / "default.ini", profile);
        WriteAll(output / "profile" / "default.inf", norix::testing::ReadFileBytes(source / "tests/sample_product/files/bin/default.inf"));
        WriteAll(output / "records" / "product", productRecords);
        WriteAll(output / "records" / "languages", languageRecords);

        const Bytes members[norix::formats::kPayloadMemberCount] = {
            norix::formats::CompressArchive(productRecords), norix::formats::CompressArchive(languageRecords),
            norix::testing::BuildPeImage(norix::formats::kMachineAmd64, true, norix::testing::LibraryExports()), profile};
        Bytes setup = norix::testing::BuildPeImage(norix::formats::kMachineAmd64, false);
        std::uint64_t lengths[norix::formats::kPayloadMemberCount];
        for (int i = 0; i < norix::formats::kPayloadMemberCount; ++i) lengths[i] = members[i].size();
        norix::formats::WritePayload(
            lengths, [&](int i) { setup.insert(setup.end(), members[i].begin(), members[i].end()); },
            [&](const unsigned char* data, std::size_t size) { setup.insert(setup.end(), data, data + size); });
        Bytes signedSetup = setup;
        signedSetup.resize((signedSetup.size() + 7) / 8 * 8, 0);
        const std::uint32_t tableAt = static_cast<std::uint32_t>(signedSetup.size());
        signedSetup.insert(signedSetup.end(), 64, 0x30);
        norix::testing::SetCertificateTable(signedSetup, tableAt, 64);
        for (const char* corpus : {"trailer", "verify"}) {
            WriteAll(output / corpus / "setup.exe", setup);
            WriteAll(output / corpus / "signed.exe", signedSetup);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "setup_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
