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
    std::vector<std::wstring> Events() const;
    // The positions given to the progress bar, in order.
    std::vector<int> Positions() const;
    // Called after each recorded event, on the worker's thread.
    std::function<void(const std::wstring& event)> afterEvent;

    void SetStepText(const std::wstring& text) override { Record(L"step:" + text); }
    void SetFileText(const std::wstring& text) override { Record(L"file:" + text); }
    void SetProgressMax(int maximum) override { Record(L"max:" + std::to_wstring(maximum)); }
    void SetProgressPosition(int position) override { Record(L"position:" + std::to_wstring(position)); }
    void SetLeftEdge(int left) override { Record(L"left:" + std::to_wstring(left)); }
    void RequestClose() override { Record(L"close"); }

private:
    void Record(const std::wstring& event);

    mutable std::mutex lock_;
    std::vector<std::wstring> events_;
};

}  // namespace norix::testing
