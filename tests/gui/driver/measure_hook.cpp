// nxmeasure.dll: loaded by Windows into the process of a control that the
// driver measures (a window hook of the control's thread), because only there
// is the handle of the control's font valid. On the driver's message it draws
// nothing: it measures the control's text with that font and leaves the
// extent, the client size and the count of characters the font has no glyph
// for (drawn as boxes) as window properties of the control.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/gui/driver/measure_protocol.h"

namespace {

// The text as the control draws it: "&" marks the accelerator and "&&" is
// one ampersand, except in an edit box, which shows what it holds.
std::wstring DrawnText(HWND control) {
    const int length = ::GetWindowTextLengthW(control);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(control, &text[0], length + 1)));
    wchar_t className[32] = {};
    ::GetClassNameW(control, className, 32);
    if (lstrcmpiW(className, L"Edit") == 0) return text;
    std::wstring drawn;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        else if (text[i] == L'&') continue;
        drawn += text[i];
    }
    return drawn;
}

void Measure(HWND control) {
    SIZE extent{0, 0};
    HDC dc = ::GetDC(control);
    if (!dc) return;
    // A control without a font of its own draws with the system font.
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, font ? font : ::GetStockObject(SYSTEM_FONT));
    const std::wstring text = DrawnText(control);
    const bool measured = ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    std::vector<WORD> glyphs(text.size());
    LONG missing = 0;
    if (!text.empty() && ::GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                            GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        missing = static_cast<LONG>(text.size());
    for (WORD glyph : glyphs)
        if (glyph == 0xFFFF) ++missing;
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    RECT client{};
    if (!measured || !::GetClientRect(control, &client)) return;
    ::SetPropW(control, norix::testing::measure::kTextProperty, norix::testing::measure::PackSize(extent));
    ::SetPropW(control, norix::testing::measure::kClientProperty,
               norix::testing::measure::PackSize(SIZE{client.right - client.left, client.bottom - client.top}));
    ::SetPropW(control, norix::testing::measure::kMissingGlyphsProperty,
               norix::testing::measure::PackSize(SIZE{missing, 0}));
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK MeasureHook(int code, WPARAM wParam, LPARAM lParam) {
    static const UINT message = ::RegisterWindowMessageW(norix::testing::measure::kMessageName);
    if (code == HC_ACTION) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (message && call->message == message) Measure(call->hwnd);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
