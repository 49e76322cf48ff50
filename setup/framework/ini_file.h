// An INI file read and written with the rules of the system's profile
// functions (formats/profile_text.h): section and key names match regardless
// of case, blanks around a value and one pair of enclosing quotes are not part
// of it. Unlike those functions it knows the encoding of the file: a file that
// starts with a UTF-16 or UTF-8 byte order mark is read and written in that
// encoding, any other file in GBK, whatever the system's code page is.
#pragma once

#include <string>
#include <string_view>

namespace norix::setup::framework {

class IniFile {
public:
    explicit IniFile(std::wstring path) : path_(std::move(path)) {}

    const std::wstring& Path() const { return path_; }

    // The value, cut to 2,047 bytes of the file's encoding; `defaultText`
    // when the file, section or key is missing. The file is read anew each time.
    std::wstring ReadString(std::string_view section, std::string_view key, const std::wstring& defaultText) const;

    // Sets the value; every other byte of the file stays as it is, and the
    // value is written in the file's own encoding. A missing file is created
    // (GBK). Raises framework::Exception when the file cannot be read or
    // written, or the value has no form in the file's encoding.
    void WriteString(std::string_view section, std::string_view key, const std::wstring& value);

private:
    std::wstring path_;
};

}  // namespace norix::setup::framework
