// A progress window that only remembers what the worker asked of it, in
// order, from whichever thread it was asked.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "setup/install/install_worker.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {

class RecordingView : public ProgressView {
public:
    // "step:<text>", "file:<path>", "max:<n>", "position:<n>", "left:<n>", "close".
    std::vector<std::string> Events() const;
    // The positions given to the progress bar, in order.
    std::vector<int> Positions() const;
    // Called after each recorded event, on the worker's thread.
    std::function<void(const std::string& event)> afterEvent;

    void SetStepText(const std::string& text) override { Record("step:" + text); }
    void SetFileText(const std::string& text) override { Record("file:" + text); }
    void SetProgressMax(int maximum) override { Record("max:" + std::to_string(maximum)); }
    void SetProgressPosition(int position) override { Record("position:" + std::to_string(position)); }
    void SetLeftEdge(int left) override { Record("left:" + std::to_string(left)); }
    void RequestClose() override { Record("close"); }

private:
    void Record(const std::string& event);

    mutable std::mutex lock_;
    std::vector<std::string> events_;
};

}  // namespace norix::testing
