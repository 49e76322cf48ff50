/*
 * Ties C++ objects to windows in both directions: handle_ leads to the window, a window property
 * leads back to the object. A derived constructor calls CreateHandle, which creates the window,
 * attaches it and enters it in the parent's children_; the destructor undoes this. Messages of the
 * framework's own classes reach ContainerWindowProc, which offers them to HandleMessage and
 * otherwise uses the system's default. Parent and child hold plain pointers to each other, so a
 * parent has to outlive its children.
 */
#include "setup/framework/control.h"

#include "setup/framework/application.h"
#include "setup/framework/display_scale.h"
#include "setup/framework/exception.h"
#include "setup/framework/form.h"
#include "setup/framework/text_encoding.h"

namespace norix::setup::framework {
namespace {

const wchar_t kControlProperty[] = L"NorixControl";
const wchar_t kNameProperty[] = L"NorixName";

}  // namespace

Control::Control(Control* parent, Form* form, const std::wstring& name, Align align,
                 const FontSpec* font)
    : parent_(parent), form_(form), name_(name), align_(align) {
    if (font) {
        font_ = *font;
    } else if (parent) {
        font_ = parent->font_;
    }
}

Control::~Control() {
    // Detaching first removes the property, so messages sent during DestroyWindow no longer reach
    // this half-destroyed object. A window that went down with its parent's window is already
    // gone, and only the bookkeeping is left to undo.
    if (handle_ && ::IsWindow(handle_)) {
        HWND window = handle_;
        Detach();
        ::DestroyWindow(window);
    } else {
        Detach();
    }
}

void Control::CreateHandle(DWORD exStyle, const wchar_t* windowClass, const std::wstring& text, DWORD style,
                           const Bounds& designBounds) {
    const Bounds bounds = parent_ ? Bounds{ScaleToDisplay(designBounds.left), ScaleToDisplay(designBounds.top),
                                           ScaleToDisplay(designBounds.width), ScaleToDisplay(designBounds.height)}
                                  : designBounds;
    HWND parentWindow = parent_ ? parent_->Handle() : nullptr;
    // Control identifiers start above IDOK and IDCANCEL: the keyboard
    // interface sends those for Enter and Escape, and no button of ours may
    // answer them.
    static int nextId = 1000;
    HMENU id = parent_ ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId++)) : nullptr;
    // `this` travels as the creation parameter: ContainerWindowProc needs it to find the object
    // while this call is still running.
    HWND window = ::CreateWindowExW(exStyle, windowClass, text.c_str(), style, bounds.left, bounds.top,
                                    bounds.width, bounds.height, parentWindow, id,
                                    ::GetModuleHandleW(nullptr), this);
    if (!window) throw Exception("Error creating window " + ToUtf8(name_));
    Attach(window);
    if (HFONT font = font_.name.empty() ? nullptr : AcquireFont(font_)) {
        ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    // Joined only once the window exists, since arranging reads and moves the children's windows;
    // when creation throws, the parent's list has not been touched.
    if (parent_) {
        parent_->children_.push_back(this);
        if (align_ != Align::None) parent_->ArrangeChildren(parent_->AlignArea());
    }
}

// For the framework's own classes WM_NCCREATE has already stored the handle and the property; for
// system classes such as Button this is the first time.
void Control::Attach(HWND window) {
    handle_ = window;
    ::SetPropW(window, kControlProperty, this);
    if (!name_.empty()) {
        nameAtom_ = ::GlobalAddAtomW(name_.c_str());
        // Without an atom, as for a name over 255 characters, the control still works but carries
        // no name property.
        if (nameAtom_) {
            ::SetPropW(window, kNameProperty,
                       reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(nameAtom_)));
        }
    }
}

void Control::Detach() {
    if (parent_) {
        auto& siblings = parent_->children_;
        for (auto it = siblings.begin(); it != siblings.end(); ++it) {
            if (*it == this) {
                siblings.erase(it);
                break;
            }
        }
    }
    if (handle_ && ::IsWindow(handle_)) {
        ::RemovePropW(handle_, kControlProperty);
        ::RemovePropW(handle_, kNameProperty);
    }
    // Global atoms are counted by the system and can outlive the process, so a successful add
    // needs exactly one delete.
    if (nameAtom_) ::GlobalDeleteAtom(nameAtom_);
    nameAtom_ = 0;
    handle_ = nullptr;
}

Control* Control::FromHandle(HWND window) {
    if (!window) return nullptr;
    return static_cast<Control*>(::GetPropW(window, kControlProperty));
}

std::wstring Control::Text() const {
    int length = ::GetWindowTextLengthW(handle_);
    if (length <= 0) return L"";
    // One more for the terminating null: "abc" has length 3, needs 4 and is cut back to the 3
    // characters copied. The reported length may exceed the real one, so the copied count decides.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int copied = ::GetWindowTextW(handle_, &text[0], length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

void Control::SetText(const std::wstring& text) { ::SetWindowTextW(handle_, text.c_str()); }

Bounds Control::GetBounds() const {
    RECT rect{};
    ::GetWindowRect(handle_, &rect);
    // The two points are the rectangle's corners: a child at screen (110, 70) whose parent's
    // client area starts at (100, 50) gets left 10 and top 20.
    if (parent_) ::MapWindowPoints(HWND_DESKTOP, parent_->Handle(), reinterpret_cast<POINT*>(&rect), 2);
    return Bounds{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void Control::SetBounds(const Bounds& bounds) {
    ::SetWindowPos(handle_, nullptr, bounds.left, bounds.top, bounds.width, bounds.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::SetLeft(int left) {
    Bounds bounds = GetBounds();
    ::SetWindowPos(handle_, nullptr, left, bounds.top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

bool Control::Enabled() const { return ::IsWindowEnabled(handle_) != 0; }

void Control::SetEnabled(bool enabled) { ::EnableWindow(handle_, enabled ? TRUE : FALSE); }

RECT Control::AlignArea() const {
    RECT area{};
    ::GetClientRect(handle_, &area);
    return area;
}

// `area` is a copy that shrinks with each placed child. Of 300 pixels in height, a top child of 40
// and a bottom child of 50 leave the client child 210, starting at 40. Among several bottom
// children the first created sits lowest.
void Control::ArrangeChildren(RECT area) {
    // The order of the form designer: top-aligned controls first, then the
    // bottom ones, and the client-aligned one takes what is left.
    for (Control* child : children_) {
        if (child->align_ != Align::Top) continue;
        int height = child->GetBounds().height;
        child->SetBounds({area.left, area.top, area.right - area.left, height});
        area.top += height;
    }
    for (Control* child : children_) {
        if (child->align_ != Align::Bottom) continue;
        int height = child->GetBounds().height;
        child->SetBounds({area.left, area.bottom - height, area.right - area.left, height});
        area.bottom -= height;
    }
    for (Control* child : children_) {
        if (child->align_ != Align::Client) continue;
        child->SetBounds({area.left, area.top, area.right - area.left, area.bottom - area.top});
    }
}


bool Control::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return HandleContainerMessage(message, wParam, lParam, result);
}

bool Control::HandleContainerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_COMMAND: {
        Control* sender = FromHandle(reinterpret_cast<HWND>(lParam));
        // A command that no control sent has no window in lParam, and a sender with another parent
        // is not ours to serve; both are left to the default handling.
        if (!sender || sender->parent_ != this) return false;
        sender->HandleCommand(HIWORD(wParam));
        result = 0;
        return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
        ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
        result = reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
        return true;
    }
    case WM_SIZE:
        ArrangeChildren(AlignArea());
        // Reported as unhandled so that the default handling sees the size change too.
        return false;
    default:
        return false;
    }
}

LRESULT CALLBACK Control::ContainerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Stored here because further messages arrive before CreateWindowExW returns; those sent
    // earlier find no object and get the default handling.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* control = static_cast<Control*>(create->lpCreateParams);
        control->handle_ = window;
        ::SetPropW(window, kControlProperty, control);
    }
    Control* control = FromHandle(window);
    if (control) {
        // No exception may cross the system's message dispatch: one that
        // escapes a handler is shown in the exception box and the loop goes on.
        try {
            LRESULT result = 0;
            if (control->HandleMessage(message, wParam, lParam, result)) return result;
        } catch (...) {
            App().HandleException();
            return 0;
        }
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace norix::setup::framework
