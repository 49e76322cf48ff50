// What the install worker shows while it works, as seen from the worker.
//
// The worker never touches a window itself: the progress window implements
// this view by handing each update to its own thread in the order received,
// so every call here must be safe from the worker thread and must not block
// on the main thread (which may be waiting for the worker to end).
#pragma once

#include <string>

class ProgressView {
public:
    virtual ~ProgressView() = default;

    virtual void SetStepText(const std::string& text) = 0;  // Label1: what is being done
    virtual void SetFileText(const std::string& text) = 0;  // Label2: the file at hand
    virtual void SetProgressMax(int maximum) = 0;           // ProgressBar1
    virtual void SetProgressPosition(int position) = 0;     // ProgressBar1
    virtual void SetLeftEdge(int left) = 0;                 // the window's left edge

    // The worker's last call: ask the window to close (its posted WM_CLOSE).
    // Every update made before it must have been applied when it arrives.
    virtual void RequestClose() = 0;
};
