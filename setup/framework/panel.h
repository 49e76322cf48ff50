// A panel: a container with a raised or lowered bevel, outer and inner, each
// one pixel wide. Aligned children fill the area inside the bevels.
#pragma once

#include "setup/framework/control.h"

namespace norix::setup::framework {

enum class Bevel { None, Lowered, Raised };

struct PanelDesign {
    ControlDesign control;
    Bevel outer = Bevel::Raised;
    Bevel inner = Bevel::None;
};

class Panel : public Control {
public:
    Panel(Control& parent, const PanelDesign& design);

protected:
    RECT AlignArea() const override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void PaintBevels(HDC dc) const;

    Bevel outer_;
    Bevel inner_;
};

}  // namespace norix::setup::framework
