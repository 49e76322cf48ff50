// The one place where text changes its encoding. Inside the setup every text
// is UTF-16 and goes to Windows through the wide interfaces, so that it shows
// and names files the same on every system code page. Texts are stored as GBK
// bytes (language files, profiles, archive names): they are decoded here where
// they enter the program, and encoded here where the setup writes them back.
#pragma once

#include <string>
#include <string_view>

namespace norix::setup::framework {

// The code page of every stored text.
constexpr unsigned kGbkCodePage = 936;

// GBK bytes as UTF-16. Bytes that are no GBK character come out as the
// system's replacement character; the result is empty only for empty input.
std::wstring FromGbk(std::string_view gbk);

// GBK bytes as UTF-16, or false when the bytes are not GBK text (a byte that
// starts no character, a lead byte without its trail byte).
bool DecodeGbkStrictly(std::string_view gbk, std::wstring& text);

// UTF-16 as GBK bytes; false (and `gbk` unspecified) when a character has no
// GBK form.
bool EncodeGbk(std::wstring_view text, std::string& gbk);

// UTF-16 as UTF-8 and back, for the program's own text files and command lines.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view utf8);

// `text` in the system's ANSI code page, for the few interfaces that take
// nothing else; false when that code page cannot hold it exactly.
bool EncodeAnsiExactly(std::wstring_view text, std::string& ansi);

}  // namespace norix::setup::framework
