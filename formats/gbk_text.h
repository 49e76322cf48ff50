// Whether bytes are GBK text, for the packer's checks of the texts a setup
// decodes (language files, the profile).
#pragma once

#include <string>
#include <string_view>

namespace norix::formats {

// Why the bytes are not GBK text (a byte that starts no character, a lead
// byte without its trail byte, a zero byte), or an empty string when they are.
std::string GbkTextProblem(std::string_view text);

}  // namespace norix::formats
