#include "setup/framework/panel.h"

#include "setup/framework/exception.h"
#include "setup/framework/form.h"

namespace norix::setup::framework {
namespace {

const wchar_t kPanelClass[] = L"TPanel";

void RegisterPanelClass() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Control::ContainerWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kPanelClass;
    if (!::RegisterClassExW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        throw Exception("Cannot register window class TPanel");
    }
    registered = true;
}

void DrawBevel(HDC dc, RECT& rect, Bevel bevel) {
    if (bevel == Bevel::None) return;
    ::DrawEdge(dc, &rect, bevel == Bevel::Raised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
}

int Width(Bevel bevel) { return bevel == Bevel::None ? 0 : 1; }

}  // namespace

Panel::Panel(Control& parent, const PanelDesign& design)
    : Control(&parent, &parent.OwnerForm(), design.control.name, design.control.align, design.control.font),
      outer_(design.outer),
      inner_(design.inner) {
    RegisterPanelClass();
    CreateHandle(WS_EX_CONTROLPARENT, kPanelClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                 design.control.bounds);
}

RECT Panel::AlignArea() const {
    RECT area = Control::AlignArea();
    int inset = Width(outer_) + Width(inner_);
    ::InflateRect(&area, -inset, -inset);
    return area;
}

void Panel::PaintBevels(HDC dc) const {
    RECT rect{};
    ::GetClientRect(Handle(), &rect);
    DrawBevel(dc, rect, outer_);
    DrawBevel(dc, rect, inner_);
}

bool Panel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(Handle(), &paint);
        PaintBevels(dc);
        ::EndPaint(Handle(), &paint);
        result = 0;
        return true;
    }
    return HandleContainerMessage(message, wParam, lParam, result);
}

}  // namespace norix::setup::framework
