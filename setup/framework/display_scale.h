// Designs are laid out in pixels of a 96 DPI display. The program declares
// itself DPI-aware (its manifest), so on a display scaled to 125 %, 150 % or
// 200 % the system shows its windows as they are instead of stretching a
// blurred bitmap of them; positions, sizes and font heights are scaled here.
#pragma once

namespace norix::setup::framework {

// The display's logical pixels per inch, read once; 96 where it cannot be read.
int DisplayDpi();

// A length of a design (96 DPI pixels) on this display, rounded to the nearest pixel.
int ScaleToDisplay(int designPixels);

}  // namespace norix::setup::framework
