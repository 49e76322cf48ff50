#include "formats/archive_name.h"

namespace norix::formats {

bool IsSafeArchiveName(std::string_view name) {
    if (name.empty()) return false;
    // The Windows file functions end a path at a zero byte, so "..\0x" would act as "..".
    if (name.find('\0') != std::string_view::npos) return false;
    if (name[0] == '\\' || name[0] == '/') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace norix::formats
