// The progress window as the worker reaches it: each update is dropped once a
// stop has been requested, so that a stopped worker leaves the window to the
// close handler.
#pragma once

#include "setup/install/progress_view.h"

class StoppableView : public ProgressView {
public:
    explicit StoppableView(ProgressView& window) : window_(window) {}

    void SetStepText(const std::string& text) override;
    void SetFileText(const std::string& text) override;
    void SetProgressMax(int maximum) override;
    void SetProgressPosition(int position) override;
    void SetLeftEdge(int left) override;
    void RequestClose() override;

private:
    ProgressView& window_;
};
