#include "tests/gui/ui/picture_checks.h"

#include <commctrl.h>

#include <algorithm>
#include <map>

namespace norix::testing {
namespace {

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The width the text takes in the control's own font.
int TextWidth(HWND control, const std::wstring& text) {
    HDC dc = ::GetDC(control);
    const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return size.cx;
}

// The colour most of the area has: the background the text is drawn on.
COLORREF Background(const ScreenPicture& picture, const RECT& area) {
    std::map<COLORREF, int> counts;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) ++counts[picture.At(x, y)];
    return std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
               return a.second < b.second;
           })->first;
}

// The columns of `area` in which anything differs from the background, as
// [first, last]; first > last when nothing does.
std::pair<int, int> InkedColumns(const ScreenPicture& picture, const RECT& area) {
    const COLORREF background = Background(picture, area);
    int first = area.right, last = area.left - 1;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (picture.At(x, y) != background) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

}  // namespace

std::vector<std::string> PictureProblems(HWND form, const ScreenPicture& picture) {
    std::vector<std::string> problems;
    for (const WindowInfo& control : Children(form)) {
        if (!control.visible) continue;
        const std::string& kind = control.className;
        const std::wstring text = TextOf(control.handle);
        const RECT& area = control.rect;
        const auto [first, last] = InkedColumns(picture, area);
        const std::string name = kind + " '" + control.text + "'";
        if (kind == "Static" && !text.empty()) {
            // Left-aligned on one line: the ink runs from the left edge for
            // the text's width, less the side bearings of its outer letters.
            const int expected = std::min<int>(TextWidth(control.handle, text), area.right - area.left);
            const int inked = last - first + 1;
            if (first > last || inked < expected - 6 || inked > expected + 2 || first > area.left + 4)
                problems.push_back(name + ": ink in columns " + std::to_string(first - area.left) + " to " +
                                   std::to_string(last - area.left) + ", its font gives 0 to " +
                                   std::to_string(expected - 1));
        } else if (kind == "Button" && !text.empty()) {
            if (first > last) problems.push_back(name + ": nothing drawn");
        } else if (kind == PROGRESS_CLASSA) {
            const int range = static_cast<int>(::SendMessageW(control.handle, PBM_GETRANGE, FALSE, 0));
            const int position = static_cast<int>(::SendMessageW(control.handle, PBM_GETPOS, 0, 0));
            if (range <= 0) continue;
            // Along the middle row inside the frame: one colour well before
            // the share the position gives, another well after it, and the
            // change between them near that share (the bar fills in blocks).
            const int y = (area.top + area.bottom) / 2;
            const int left = area.left + 2, right = area.right - 2;
            const int end = left + (right - left) * position / range;
            const COLORREF filled = picture.At((left + end) / 2, y);
            const COLORREF empty = picture.At((end + right) / 2, y);
            int change = right;
            for (int x = (left + end) / 2; x < right; ++x)
                if (picture.At(x, y) != filled && picture.At(x + 1, y) != filled) {
                    change = x;
                    break;
                }
            const int block = area.bottom - area.top;
            if (filled == empty || change < end - block || change > end + block)
                problems.push_back(name + ": filled to column " + std::to_string(change - left) + " for " +
                                   std::to_string(position) + " of " + std::to_string(range) + ", not " +
                                   std::to_string(end - left));
        }
    }
    if (Children(form).empty()) problems.push_back("the window has no controls");
    return problems;
}

}  // namespace norix::testing
