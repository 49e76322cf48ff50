/*
 * Judges names by their text alone, without asking the file system, and treats both kinds of slash
 * as separators whatever the platform.
 */
#include "formats/archive_name.h"


namespace norix::formats {

bool IsSafeArchiveName(std::string_view name) {
    if (name.empty()) return false;
    // The Windows file functions end a path at a zero byte, so "..\0x" would act as "..".
    if (name.find('\0') != std::string_view::npos) return false;
    if (name[0] == '\\' || name[0] == '/') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    std::size_t start = 0;
    // The <= lets an empty component after a trailing separator pass through; the last step sets
    // start to size + 1 and ends the loop.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool IsSafeDirArchiveName(std::string_view name) {
    // The last four characters are cut without a look at them, so the caller must know that they
    // are the extension.
    if (name.size() < 4 || !IsSafeArchiveName(name)) return false;
    const std::string_view folder = name.substr(0, name.size() - 4);
    if (!IsSafeArchiveName(folder)) return false;
    const std::size_t separator = folder.find_last_of("\\/");
    const std::string_view last = separator == std::string_view::npos ? folder : folder.substr(separator + 1);
    // "a/.dir" leaves an empty last component and "a/..dir" leaves ".", and both are refused.
    return !last.empty() && last != ".";
}

}  // namespace norix::formats
