// The two fonts of the setup's form designs.
#pragma once

#include "setup/framework/fonts.h"

namespace norix::setup::ui {

// "宋体" (SimSun) height -12 with the ANSI character set: the path dialog and
// every label or check box that shows catalogue text in Chinese.
const framework::FontSpec& ChineseDialogFont();

// "MS Sans Serif" height -11: the progress window and the completion dialog.
const framework::FontSpec& SansSerifFont();

}  // namespace norix::setup::ui
