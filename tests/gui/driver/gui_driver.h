// Drives the real windows of another process the way a person would: finds
// windows by class and caption, types into edit boxes, clicks buttons and
// check boxes, reads and answers message boxes, closes windows by their close
// box, measures controls and takes screenshots. Used by the GUI tests and the
// demo's driver.
//
// Every text here is UTF-8; the driver speaks to Windows through the wide
// interfaces only, so a text compares equal exactly when the window holds the
// same UTF-16 characters, whatever the system's code page.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace norix::testing {

struct WindowInfo {
    HWND handle;
    std::string className;
    std::string text;
    RECT rect;  // screen coordinates
    bool visible;
    bool enabled;
};

// A message box as shown: its caption, its text and its buttons' captions.
struct MessageBoxInfo {
    HWND handle = nullptr;
    std::string caption;
    std::string text;
    std::vector<std::string> buttons;
};

// A control's text as its own font draws it on one line, beside the room the
// control has for it.
struct TextFit {
    SIZE text;          // extent of the whole text, in pixels
    SIZE client;        // the control's client area, in pixels
    int missingGlyphs;  // characters the font has no glyph for: drawn as boxes
};

// UTF-8 and UTF-16, for callers that hold texts of the other kind.
std::wstring Utf8ToWide(const std::string& utf8);
std::string WideToUtf8(const std::wstring& wide);

// Top-level visible window of `processId` (0: any process) whose class and
// caption match; an empty filter matches anything. Waits up to timeoutMs.
HWND WaitForWindow(const std::string& className, const std::string& caption,
                   DWORD timeoutMs, DWORD processId = 0);
// Waits until `window` no longer exists or is hidden.
bool WaitUntilGone(HWND window, DWORD timeoutMs);

WindowInfo Describe(HWND window);
// All descendants of `parent` in Z order, depth first.
std::vector<WindowInfo> Children(HWND parent);
// The index-th (0-based) descendant of `parent` with that class and (if not empty) that text.
HWND FindControl(HWND parent, const std::string& className, const std::string& text, int index = 0);

std::string GetText(HWND window);
void SetText(HWND control, const std::string& text);
// Posts a click, so that a modal loop the click opens does not block the driver.
void Click(HWND button);
bool IsChecked(HWND checkBox);
void SetChecked(HWND checkBox, bool checked);
// The close box of the title bar.
void Close(HWND window);

// Measures `control`'s text with the font the control itself draws with. The
// font handle is only valid in the control's own process, so the measuring
// runs there, in a hook of nxmeasure.dll (beside the calling program) on the
// control's thread. False when the hook cannot be set or does not answer.
bool MeasureText(HWND control, TextFit& fit);

// Waits for a standard message box ("#32770" with a static text).
bool WaitForMessageBox(MessageBoxInfo& box, DWORD timeoutMs, DWORD processId = 0);
// Clicks the box's button with that caption ("&Yes" and "Yes" both match).
bool AnswerMessageBox(const MessageBoxInfo& box, const std::string& buttonCaption);

// A part of the screen as it was captured: 24-bit pixels, rows top to bottom.
struct ScreenPicture {
    int left = 0, top = 0, width = 0, height = 0;  // screen coordinates
    std::vector<unsigned char> pixels;            // blue, green, red; rows padded to 4 bytes
    int Stride() const { return (width * 3 + 3) & ~3; }
    // The colour at a point given in screen coordinates; CLR_INVALID outside.
    COLORREF At(int x, int y) const;
};
// The part of the screen inside `area` (screen coordinates).
ScreenPicture CaptureScreenArea(RECT area);
bool SavePicture(const ScreenPicture& picture, const std::string& bmpPath);

// Writes the whole screen to a 24-bit BMP file.
bool SaveScreenshot(const std::string& bmpPath);
// Writes the part of the screen that `window` covers, title bar included.
bool SaveWindowScreenshot(HWND window, const std::string& bmpPath);

// "\xNN" escapes to bytes, so that UTF-8 texts pass as ASCII arguments through
// a command line of any locale.
std::string Unescape(const std::string& text);
// Bytes outside printable ASCII as "\xNN".
std::string Escape(const std::string& bytes);

}  // namespace norix::testing
