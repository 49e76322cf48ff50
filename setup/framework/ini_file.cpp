#include "setup/framework/ini_file.h"

#include <windows.h>

#include "setup/framework/exception.h"

namespace norix::setup::framework {

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultText) const {
    char buffer[2048] = {};
    DWORD length = ::GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultText.c_str(),
                                              buffer, sizeof buffer, path_.c_str());
    return std::string(buffer, length);
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    if (!::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path_.c_str())) {
        throw Exception("Unable to write to " + path_);
    }
}

}  // namespace norix::setup::framework
