#include "setup/framework/fonts.h"

#include <map>
#include <mutex>
#include <tuple>

namespace norix::setup::framework {
namespace {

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
        HFONT font = ::CreateFontA(spec.height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, spec.charset,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, spec.name.c_str());
        if (font) fonts_.emplace(key, font);
        return font;
    }

private:
    std::mutex mutex_;
    std::map<std::tuple<std::string, int, BYTE>, HFONT> fonts_;
};

}  // namespace

HFONT AcquireFont(const FontSpec& spec) {
    static FontCache cache;
    return cache.Get(spec);
}

}  // namespace norix::setup::framework
