#include "setup/framework/fonts.h"

#include <map>
#include <mutex>
#include <tuple>

#include "setup/framework/display_scale.h"

namespace norix::setup::framework {

const wchar_t kStandInFace[] = L"MS Shell Dlg 2";

namespace {

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;  // one is enough
}

// The first face of the character set that is not a vertical-writing twin
// (those are named "@" + face).
int CALLBACK NoteHorizontalFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM face) {
    if (font->lfFaceName[0] == L'@') return 1;
    *reinterpret_cast<std::wstring*>(face) = font->lfFaceName;
    return 0;
}

std::wstring FirstFaceOf(BYTE charset) {
    std::wstring face;
    HDC screen = ::GetDC(nullptr);
    if (!screen) return face;
    LOGFONTW wanted{};
    wanted.lfCharSet = charset;
    ::EnumFontFamiliesExW(screen, &wanted, &NoteHorizontalFace, reinterpret_cast<LPARAM>(&face), 0);
    ::ReleaseDC(nullptr, screen);
    return face;
}

// Chinese texts show on every system: the design's texts in the Chinese
// language files, and the proposed folder in all of them. The dialog face
// draws them only where the system links it to a Chinese face (Windows with
// East Asian support does, Wine does not), so a face with the Chinese glyphs
// itself comes first: a common one by name, else any the system lists for the
// simplified or the traditional character set.
std::wstring FindStandInFace() {
    for (const wchar_t* face : {L"Microsoft YaHei UI", L"Microsoft YaHei", L"SimSun", L"Microsoft JhengHei UI",
                                L"PMingLiU"}) {
        if (FaceInstalled(face)) return face;
    }
    for (BYTE charset : {static_cast<BYTE>(GB2312_CHARSET), static_cast<BYTE>(CHINESEBIG5_CHARSET)}) {
        std::wstring face = FirstFaceOf(charset);
        if (!face.empty()) return face;
    }
    return kStandInFace;
}

class FontCache {
public:
    ~FontCache() {
        for (auto& entry : fonts_) ::DeleteObject(entry.second);
    }

    HFONT Get(const FontSpec& spec) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto key = std::make_tuple(spec.name, spec.height, spec.charset);
        auto found = fonts_.find(key);
        if (found != fonts_.end()) return found->second;
        const bool installed = FaceInstalled(spec.name);
        const std::wstring& face = installed ? spec.name : StandInFace();
        const BYTE charset = installed ? spec.charset : static_cast<BYTE>(DEFAULT_CHARSET);
        // A positive height is the line's (cell) height, a negative one the characters'.
        const int height = installed ? spec.height : (spec.height < 0 ? -spec.height : spec.height);
        HFONT font = ::CreateFontW(ScaleToDisplay(height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, face.c_str());
        if (font) fonts_.emplace(key, font);
        return font;
    }

private:
    std::mutex mutex_;
    std::map<std::tuple<std::wstring, int, BYTE>, HFONT> fonts_;
};

}  // namespace

bool FaceInstalled(const std::wstring& name) {
    if (name.empty() || name.size() >= LF_FACESIZE) return false;
    HDC screen = ::GetDC(nullptr);
    if (!screen) return false;
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    name.copy(wanted.lfFaceName, name.size());
    bool found = false;
    ::EnumFontFamiliesExW(screen, &wanted, &NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, screen);
    return found;
}

const std::wstring& StandInFace() {
    static const std::wstring face = FindStandInFace();
    return face;
}

HFONT AcquireFont(const FontSpec& spec) {
    static FontCache cache;
    return cache.Get(spec);
}

}  // namespace norix::setup::framework
