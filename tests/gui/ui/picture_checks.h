// What a picture of one of the setup's windows must show, so that a picture
// of a window that failed to paint, lost its controls or drew its texts in
// the wrong font is no pass.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/gui/driver/gui_driver.h"

namespace norix::testing {

// The problems found in `picture` of `form`, one line each; none when it holds:
//   - every visible static text is drawn across the width its font gives it;
//   - every visible button shows its caption;
//   - a progress bar's filled part ends where its position says.
std::vector<std::string> PictureProblems(HWND form, const ScreenPicture& picture);

}  // namespace norix::testing
