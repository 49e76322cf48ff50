// The base of every window the framework shows: forms, panels and the
// controls on them. A control knows its parent, its form and its name; the
// name is attached to the window (property "NorixName", a global atom) so that
// a GUI test driver in another process can find controls by design name.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "setup/framework/fonts.h"

namespace norix::setup::framework {

class Form;

enum class Align { None, Top, Bottom, Client };

struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// What a design table says about a control.
struct ControlDesign {
    std::wstring name;       // e.g. "Label1", "edtPath"
    Bounds bounds;           // relative to the parent's client area, in 96 DPI pixels
    const FontSpec* font = nullptr;  // none: the parent's font
    Align align = Align::None;
};

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    HWND Handle() const { return handle_; }
    const std::wstring& Name() const { return name_; }
    Form& OwnerForm() const { return *form_; }

    // The window text: a form's caption, a label's or a button's caption, an edit box's text.
    std::wstring Text() const;
    void SetText(const std::wstring& text);

    // In the display's pixels, relative to the parent's client area (the screen for a form).
    Bounds GetBounds() const;
    void SetBounds(const Bounds& bounds);
    int Left() const { return GetBounds().left; }
    void SetLeft(int left);

    bool Enabled() const;
    void SetEnabled(bool enabled);

    // The framework object behind a window, or null.
    static Control* FromHandle(HWND window);

    // The window procedure of the framework's own window classes.
    static LRESULT CALLBACK ContainerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Notifications (WM_COMMAND) of this control, delivered by its container.
    virtual void HandleCommand(WORD code) {}

protected:
    // A form passes itself as `form` and null as `parent`.
    Control(Control* parent, Form* form, const std::wstring& name, Align align, const FontSpec* font);

    // Creates the window: a child of the parent unless this is a form. A
    // child's bounds are a design's (96 DPI), a form's are the display's.
    void CreateHandle(DWORD exStyle, const wchar_t* windowClass, const std::wstring& text, DWORD style,
                      const Bounds& bounds);

    // Places the aligned children inside `area` (top, then bottom, then client).
    void ArrangeChildren(RECT area);
    // The part of the client area that aligned children share.
    virtual RECT AlignArea() const;

    // For the framework's own window classes (forms and panels): one message
    // of this window; true when it was handled and `result` is the answer.
    virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // What every window that holds controls does: it passes notifications to
    // the control that sent them, paints labels and check boxes on its own
    // colour and keeps aligned children in place.
    bool HandleContainerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    std::vector<Control*> children_;

private:
    void Attach(HWND window);
    void Detach();

    Control* parent_;
    Form* form_;
    std::wstring name_;
    Align align_;
    FontSpec font_;
    HWND handle_ = nullptr;
    ATOM nameAtom_ = 0;

    friend class Form;
};

}  // namespace norix::setup::framework
