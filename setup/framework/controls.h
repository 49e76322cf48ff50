// The standard controls a form design uses, over the system's own window
// classes ("Static", "Edit", "Button", "msctls_progress32"), so that a GUI
// test driver finds them by class and text.
#pragma once

#include <functional>
#include <string>

#include "setup/framework/control.h"

namespace norix::setup::framework {

// A one-line caption without automatic sizing, clipped at its right edge.
class Label : public Control {
public:
    Label(Control& parent, const ControlDesign& design, const std::wstring& caption = L"");
};

// A one-line edit box with a white background.
class Edit : public Control {
public:
    Edit(Control& parent, const ControlDesign& design, const std::wstring& text = L"");
};

// A push button with a glyph area (no glyph shown). When it has a modal
// result, a click sets that result on its form before OnClick runs.
class BitBtn : public Control {
public:
    BitBtn(Control& parent, const ControlDesign& design, const std::wstring& caption = L"",
           int modalResult = 0);

    std::function<void(BitBtn& sender)> OnClick;
    int ModalResult() const { return modalResult_; }

    // As a mouse click does.
    void Click();

    void HandleCommand(WORD code) override;

private:
    int modalResult_;
};

class CheckBox : public Control {
public:
    CheckBox(Control& parent, const ControlDesign& design, const std::wstring& caption = L"",
             bool checked = false);

    bool Checked() const;
    void SetChecked(bool checked);
};

class ProgressBar : public Control {
public:
    ProgressBar(Control& parent, const ControlDesign& design, int min = 0, int max = 100);

    int Min() const;
    int Max() const;
    int Position() const;
    void SetMax(int max);
    void SetPosition(int position);
};

}  // namespace norix::setup::framework
