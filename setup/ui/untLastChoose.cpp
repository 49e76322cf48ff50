/*
 * Builds the completion dialog's panels, button, check box and label with empty texts, which the
 * progress window's close handler fills in before showing it. The global pointer is cleared on
 * destruction, so code that tests it for null does not reach a destroyed form.
 */
#include "setup/ui/untLastChoose.h"

#include "setup/ui/design_fonts.h"

namespace norix::setup {

TfrmLastChoose* frmLastChoose = nullptr;

namespace {

framework::FormDesign LastChooseDesign() {
    framework::FormDesign design;
    design.windowClass = L"TfrmLastChoose";
    design.name = L"frmLastChoose";
    design.clientWidth = 319;
    design.clientHeight = 213;
    design.border = framework::BorderStyle::Single;
    design.font = ui::SansSerifFont();
    return design;
}

}  // namespace

TfrmLastChoose::TfrmLastChoose() : Form(LastChooseDesign()) {
    const framework::FontSpec* chinese = &ui::ChineseDialogFont();
    // The two outer panels share the client height of 213: 65 at the bottom and the remaining 148
    // above.
    Panel1 = &Add<framework::Panel>(
        *this, framework::PanelDesign{{L"Panel1", {0, 148, 319, 65}, nullptr, framework::Align::Bottom}});
    // The close handler compares the dialog's result with mrOk, so this button is what lets the
    // check box count.
    BitBtn1 = &Add<framework::BitBtn>(*Panel1, framework::ControlDesign{L"BitBtn1", {122, 21, 75, 25}}, L"",
                                      framework::mrOk);
    Panel2 = &Add<framework::Panel>(
        *this, framework::PanelDesign{{L"Panel2", {0, 0, 319, 148}, nullptr, framework::Align::Client}});
    CB2 = &Add<framework::CheckBox>(*Panel2, framework::ControlDesign{L"CB2", {32, 102, 272, 17}, chinese}, L"",
                                    true);
    Panel3 = &Add<framework::Panel>(
        *Panel2, framework::PanelDesign{{L"Panel3", {1, 1, 317, 72}, nullptr, framework::Align::Top},
                                        framework::Bevel::Raised, framework::Bevel::Lowered});
    Label1 = &Add<framework::Label>(*Panel3, framework::ControlDesign{L"Label1", {8, 32, 297, 12}, chinese});
}

TfrmLastChoose::~TfrmLastChoose() {
    // Another instance's pointer is left alone.
    if (frmLastChoose == this) frmLastChoose = nullptr;
}

}  // namespace norix::setup
