// An INI file read and written through the system's profile functions, with
// their rules: section and key names match regardless of case, blanks around
// a value and one pair of enclosing quotes are not part of it.
#pragma once

#include <string>

namespace norix::setup::framework {

class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // The value, cut to 2,047 bytes; `defaultText` when the file, section or
    // key is missing.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultText) const;

    // Raises framework::Exception when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

private:
    std::string path_;
};

}  // namespace norix::setup::framework
