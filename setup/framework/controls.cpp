/*
 * Builds the standard controls as thin layers over system window classes. Each constructor passes
 * the parent, its form and the design to Control and then creates the window; text, check mark and
 * progress stay in that window and are read back by message instead of being kept twice. A button
 * click comes back as WM_COMMAND through the parent's container handling to HandleCommand and on
 * to Click.
 */
#include "setup/framework/controls.h"

#include <commctrl.h>

#include "setup/framework/form.h"

namespace norix::setup::framework {
namespace {

// The version 6 controls that the manifest asks for are only there once the
// common controls library has been initialised, whatever window comes first.
void EnsureCommonControls() {
    static bool done = false;
    if (done) return;
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&classes);
    done = true;
}

}  // namespace

Label::Label(Control& parent, const ControlDesign& design, const std::wstring& caption)
    : Control(&parent, &parent.OwnerForm(), design.name, design.align, design.font) {
    // One line, cut off at the right edge: a wrapped caption would break at a
    // blank into a second line below the label's height, out of sight.
    CreateHandle(0, L"Static", caption, WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, design.bounds);
}

Edit::Edit(Control& parent, const ControlDesign& design, const std::wstring& text)
    : Control(&parent, &parent.OwnerForm(), design.name, design.align, design.font) {
    EnsureCommonControls();
    CreateHandle(WS_EX_CLIENTEDGE, L"Edit", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                 design.bounds);
}

BitBtn::BitBtn(Control& parent, const ControlDesign& design, const std::wstring& caption, int modalResult)
    : Control(&parent, &parent.OwnerForm(), design.name, design.align, design.font),
      modalResult_(modalResult) {
    EnsureCommonControls();
    CreateHandle(0, L"Button", caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, design.bounds);
}

// The result is set before the handler runs, so the handler can still change it on the form. A
// modal result of 0 means the button has none and leaves the form's value alone; an empty OnClick
// is skipped.
void BitBtn::Click() {
    if (modalResult_ != 0) OwnerForm().SetModalResult(modalResult_);
    // A copy: the handler may replace itself.
    if (auto handler = OnClick) handler(*this);
}

void BitBtn::HandleCommand(WORD code) {
    if (code == BN_CLICKED) Click();
}

CheckBox::CheckBox(Control& parent, const ControlDesign& design, const std::wstring& caption, bool checked)
    : Control(&parent, &parent.OwnerForm(), design.name, design.align, design.font) {
    EnsureCommonControls();
    // The automatic style lets the system toggle the mark on a click, so this class needs no
    // HandleCommand of its own.
    CreateHandle(0, L"Button", caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, design.bounds);
    SetChecked(checked);
}

bool CheckBox::Checked() const { return ::SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::SetChecked(bool checked) {
    ::SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

ProgressBar::ProgressBar(Control& parent, const ControlDesign& design, int min, int max)
    : Control(&parent, &parent.OwnerForm(), design.name, design.align, design.font) {
    EnsureCommonControls();
    // The range is then set with the 32-bit message, as the older PBM_SETRANGE carries only 16
    // bits for each limit.
    CreateHandle(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, design.bounds);
    ::SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(min), static_cast<LPARAM>(max));
}

int ProgressBar::Min() const {
    // TRUE asks for the lower limit; Max passes FALSE for the upper one.
    return static_cast<int>(::SendMessageW(Handle(), PBM_GETRANGE, TRUE, 0));
}

int ProgressBar::Max() const {
    return static_cast<int>(::SendMessageW(Handle(), PBM_GETRANGE, FALSE, 0));
}

int ProgressBar::Position() const { return static_cast<int>(::SendMessageW(Handle(), PBM_GETPOS, 0, 0)); }

// The message replaces both limits at once, so the current minimum is read back and sent along to
// keep it unchanged.
void ProgressBar::SetMax(int max) {
    ::SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(Min()), static_cast<LPARAM>(max));
}

void ProgressBar::SetPosition(int position) {
    ::SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

}  // namespace norix::setup::framework
