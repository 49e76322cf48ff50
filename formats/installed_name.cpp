#include "formats/installed_name.h"

#include "formats/archive_name.h"
#include "formats/archive_record.h"
#include "formats/hex_text.h"

namespace norix::formats {
namespace {

bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsGbkTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name a device whatever extension
// follows, and Windows drops blanks before that extension.
bool IsReservedDeviceName(std::string_view name) {
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    for (const char* device : {"CON", "PRN", "AUX", "NUL"})
        if (EqualsIgnoringAsciiCase(base, device)) return true;
    if (base.size() == 4 && base[3] >= '1' && base[3] <= '9')
        return EqualsIgnoringAsciiCase(base.substr(0, 3), "COM") || EqualsIgnoringAsciiCase(base.substr(0, 3), "LPT");
    return false;
}

std::string HexByte(unsigned char c) { return HexText(c, 2); }

// The characters of the name one by one, a GBK lead byte with its trail byte.
std::string CharacterProblem(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (IsGbkLeadByte(c)) {
            // Windows would turn a broken character into another one.
            if (i + 1 >= name.size() || !IsGbkTrailByte(static_cast<unsigned char>(name[i + 1])))
                return "it is not GBK text: the byte " + HexByte(c) + " starts a character that does not follow";
            const unsigned char trail = static_cast<unsigned char>(name[++i]);
            if (trail == '\\')
                return "the GBK form of one of its characters (" + HexByte(c) + " " + HexByte(trail) +
                       ") contains the byte 0x5C, the folder separator '\\', so the setup would split the name there";
            continue;
        }
        if (c < 0x20) return "it holds the control character " + HexByte(c);
        if (c == '\\' || c == '/') return std::string("it holds '") + static_cast<char>(c) + "', a folder separator";
        for (char forbidden : {'<', '>', ':', '"', '|', '?', '*'})
            if (c == static_cast<unsigned char>(forbidden))
                return std::string("it holds '") + forbidden + "', which Windows does not allow in a name";
    }
    return {};
}

}  // namespace

std::string InstalledNameProblem(std::string_view name, bool isFolder) {
    const std::string recordName = std::string(name) + (isFolder ? kDirArchiveExtension : "");
    if (name.empty()) return "the name is empty";
    if (name == "." || name == "..") return "it names a folder itself";
    // What the setup's own rule refuses comes first, so the packer can never store a name the setup rejects.
    if (isFolder ? !IsSafeDirArchiveName(recordName) : !IsSafeArchiveName(recordName))
        return "the setup refuses the record name '" + recordName + "' (absolute, a drive prefix or \"..\")";
    std::string problem = CharacterProblem(name);
    if (!problem.empty()) return problem;
    if (name.back() == '.' || name.back() == ' ')
        return std::string("it ends in ") + (name.back() == '.' ? "a dot" : "a blank") +
               ", which Windows removes from the name";
    if (IsReservedDeviceName(name)) return "it is a reserved device name of Windows";
    if (!isFolder && IsDirArchiveName(std::string(name)))
        return "a file whose name ends in \".dir\" would be taken for a folder's archive";
    if (EqualsIgnoringAsciiCase(name, kExtractorTemporaryName))
        return "\"" + std::string(kExtractorTemporaryName) +
               "\" is the setup's temporary file in every folder it unpacks";
    return {};
}

std::string NameCaseKey(std::string_view name) {
    std::string key(name);
    for (std::size_t i = 0; i < key.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        if (!IsGbkLeadByte(c) || i + 1 >= key.size() || !IsGbkTrailByte(static_cast<unsigned char>(key[i + 1]))) {
            key[i] = AsciiUpper(key[i]);
            continue;
        }
        unsigned char& trail = reinterpret_cast<unsigned char&>(key[++i]);
        if (c == 0xA3 && trail >= 0xE1 && trail <= 0xFA) trail -= 0x20;       // full-width a-z
        else if (c == 0xA6 && trail >= 0xC1 && trail <= 0xD8) trail -= 0x20;  // Greek
        else if (c == 0xA7 && trail >= 0xD1 && trail <= 0xF1) trail -= 0x30;  // Cyrillic
        else if (c == 0xA2 && trail >= 0xA1 && trail <= 0xAA) trail += 0x50;  // small Roman numerals
    }
    return key;
}

}  // namespace norix::formats
