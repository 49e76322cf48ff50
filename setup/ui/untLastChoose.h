// The completion dialog: offers to start the product after a successful
// installation. Hidden until the close handler of the progress window fills
// in its texts and shows it.
#pragma once

#include "setup/framework/controls.h"
#include "setup/framework/form.h"
#include "setup/framework/panel.h"

namespace norix::setup {

class TfrmLastChoose : public framework::Form {
public:
    TfrmLastChoose();
    ~TfrmLastChoose() override;

    framework::Panel* Panel1;
    framework::BitBtn* BitBtn1;
    framework::Panel* Panel2;
    framework::Panel* Panel3;
    framework::Label* Label1;
    framework::CheckBox* CB2;
};

// The completion dialog while the application runs; null before and after.
extern TfrmLastChoose* frmLastChoose;

}  // namespace norix::setup
