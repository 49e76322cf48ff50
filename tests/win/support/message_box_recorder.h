// Message boxes recorded instead of shown: while a recorder lives, the
// framework's message-box seam records each box's text, caption and type and
// answers it, from a queue of answers the test has given or with IDOK; the
// seam it found is put back when the recorder ends. Recorders nest: the
// newest has the seam until it ends.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "setup/framework/seams.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {

struct RecordedBox {
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
};

class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    // The boxes shown since the recorder began (or was cleared), in order.
    std::vector<RecordedBox>& Boxes() { return boxes_; }

    // Answers the next question (a box with more than an OK button) with
    // `answer`; questions beyond the queue, and every OK box, get IDOK.
    void QueueAnswer(int answer);

    // Runs `action` on each box before it is recorded and answered, on the
    // thread that shows it and with no lock held: a real box runs a message
    // loop of its own meanwhile, and the action may show boxes itself.
    void BeforeEachBox(std::function<void(const RecordedBox& box)> action) { beforeEachBox_ = std::move(action); }

    // The recorder that has the seam now; null when none has.
    static MessageBoxRecorder* Current();

private:
    static int WINAPI Record(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

    std::mutex lock_;
    std::vector<RecordedBox> boxes_;
    std::deque<int> answers_;
    std::function<void(const RecordedBox&)> beforeEachBox_;
    decltype(framework::ShowMessageBox) previousSeam_;
    MessageBoxRecorder* previousRecorder_;
};

// The boxes of the recorder that has the seam now; an empty list when none has.
std::vector<RecordedBox>& RecordedBoxes();

}  // namespace norix::testing
