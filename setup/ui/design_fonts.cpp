/*
 * Builds each form font once, on its first use, and returns the same object afterwards, so a
 * caller may keep its address.
 */
#include "setup/ui/design_fonts.h"

#include "setup/common/builtin_texts.h"
#include "setup/framework/text_encoding.h"

namespace norix::setup::ui {

const framework::FontSpec& ChineseDialogFont() {
    static const framework::FontSpec font{framework::FromGbk(builtin_texts::kDialogFontName), -12, ANSI_CHARSET};
    return font;
}

const framework::FontSpec& SansSerifFont() {
    static const framework::FontSpec font{L"MS Sans Serif", -11, DEFAULT_CHARSET};
    return font;
}

}  // namespace norix::setup::ui
