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

// The system's dialog face: the last resort of StandInFace.
extern const wchar_t kStandInFace[];

// The face shown in place of a face the system does not have, found once: a
// face with Chinese glyphs where the system has one, since Chinese texts show
// on every system (the proposed folder), else kStandInFace. Either way no text
// of the setup turns into boxes where the system can show it at all.
const std::wstring& StandInFace();

// A font for `spec` at this display's scale, created once and kept until the
// process ends, so that every control showing it may hold the handle without
// owning it. A face the system lacks is replaced by StandInFace() in the
// default character set, its whole line as tall as the design's character
// height: the design face's lines (SimSun's) have no leading, a stand-in's
// do, and at the design's character height its descenders would fall below
// labels laid out for the design face.
HFONT AcquireFont(const FontSpec& spec);

// True when the system has a font of the face `name`.
bool FaceInstalled(const std::wstring& name);

}  // namespace norix::setup::framework
