#include "setup/framework/ini_file.h"

#include <windows.h>

#include <optional>

#include "formats/profile_text.h"
#include "setup/framework/exception.h"
#include "setup/framework/handles.h"
#include "setup/framework/text_encoding.h"

namespace norix::setup::framework {
namespace {

// Profiles are a few KB; anything this large is no profile of ours.
constexpr DWORD kMaxProfileSize = 16 * 1024 * 1024;

const char kUtf16Mark[] = "\xFF\xFE";
const char kUtf8Mark[] = "\xEF\xBB\xBF";

enum class Encoding { Gbk, Utf8, Utf16 };

// The file's text with its structure in ASCII bytes, as the profile rules
// read it: GBK and UTF-8 as they are, UTF-16 turned into UTF-8.
struct ProfileText {
    Encoding encoding = Encoding::Gbk;
    std::string bytes;
};

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart > kMaxProfileSize) return false;
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        if (!::ReadFile(file.Get(), &bytes[done], static_cast<DWORD>(bytes.size() - done), &read, nullptr) ||
            read == 0) {
            return false;
        }
        done += read;
    }
    return true;
}

bool StartsWith(const std::string& bytes, const char* mark) { return bytes.rfind(mark, 0) == 0; }

ProfileText AsProfileText(std::string bytes) {
    ProfileText text;
    if (StartsWith(bytes, kUtf16Mark)) {
        text.encoding = Encoding::Utf16;
        const std::size_t units = (bytes.size() - 2) / 2;
        std::wstring wide(units, L'\0');
        for (std::size_t i = 0; i < units; ++i) {
            wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                           static_cast<unsigned char>(bytes[3 + 2 * i]) << 8);
        }
        text.bytes = ToUtf8(wide);
    } else if (StartsWith(bytes, kUtf8Mark)) {
        text.encoding = Encoding::Utf8;
        text.bytes = bytes.substr(3);
    } else {
        text.bytes = std::move(bytes);
    }
    return text;
}

std::string FileBytesOf(const ProfileText& text) {
    switch (text.encoding) {
    case Encoding::Utf16: {
        const std::wstring wide = FromUtf8(text.bytes);
        std::string bytes(kUtf16Mark);
        for (wchar_t unit : wide) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>((unit >> 8) & 0xFF);
        }
        return bytes;
    }
    case Encoding::Utf8:
        return kUtf8Mark + text.bytes;
    case Encoding::Gbk:
        break;
    }
    return text.bytes;
}

std::wstring DecodeValue(Encoding encoding, const std::string& value) {
    return encoding == Encoding::Gbk ? FromGbk(value) : FromUtf8(value);
}

bool EncodeValue(Encoding encoding, const std::wstring& value, std::string& bytes) {
    if (encoding == Encoding::Gbk) return EncodeGbk(value, bytes);
    bytes = ToUtf8(value);
    return true;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    // Over the old file in place: its attributes, access list and links stay.
    FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!::WriteFile(file.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written,
                         nullptr) ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return ::SetEndOfFile(file.Get()) != 0;
}

}  // namespace

std::wstring IniFile::ReadString(std::string_view section, std::string_view key,
                                 const std::wstring& defaultText) const {
    std::string bytes;
    if (!ReadWholeFile(path_, bytes)) return defaultText;
    const ProfileText text = AsProfileText(std::move(bytes));
    const std::optional<std::string> value = norix::formats::ReadProfileValue(text.bytes, section, key);
    return value ? DecodeValue(text.encoding, *value) : defaultText;
}

void IniFile::WriteString(std::string_view section, std::string_view key, const std::wstring& value) {
    std::string bytes;
    if (::GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES && !ReadWholeFile(path_, bytes)) {
        throw Exception("Unable to read " + ToUtf8(path_));
    }
    ProfileText text = AsProfileText(std::move(bytes));
    std::string encodedValue;
    if (!EncodeValue(text.encoding, value, encodedValue)) throw Exception("Unable to write to " + ToUtf8(path_));
    text.bytes = norix::formats::WriteProfileValue(text.bytes, section, key, encodedValue);
    if (!WriteWholeFile(path_, FileBytesOf(text))) throw Exception("Unable to write to " + ToUtf8(path_));
}

}  // namespace norix::setup::framework
