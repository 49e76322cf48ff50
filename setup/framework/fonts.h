// Fonts by name, height and character set, as form designs give them.
#pragma once

#include <windows.h>

#include <string>

namespace norix::setup::framework {

struct FontSpec {
    std::wstring name;          // the face, e.g. "宋体" (SimSun) for the Chinese dialogs
    int height = -11;           // negative: character height in pixels of a 96 DPI design
    BYTE charset = DEFAULT_CHARSET;
};

// The face shown in place of a face the system does not have: the system's
// dialog face, which links in the glyphs of every script the system can show,
// so that no text turns into boxes.
extern const wchar_t kStandInFace[];

// A font for `spec` at this display's scale, created once and kept until the
// process ends, so that every control showing it may hold the handle without
// owning it. A face the system lacks is replaced by kStandInFace with the
// same height and the default character set.
HFONT AcquireFont(const FontSpec& spec);

// True when the system has a font of the face `name`.
bool FaceInstalled(const std::wstring& name);

}  // namespace norix::setup::framework
