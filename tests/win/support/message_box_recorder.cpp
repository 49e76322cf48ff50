/*
 * Takes over the framework's message-box seam with a static function, which finds its recorder
 * through one atomic pointer. Each recorder remembers the seam and the recorder it replaced, so
 * nested ones must end in reverse order of creation.
 */
#include "message_box_recorder.h"

#include <atomic>
#include <utility>

namespace norix::testing {
namespace {

std::atomic<MessageBoxRecorder*> Active{nullptr};

}  // namespace

// Active is set before the seam points at Record, so a box shown in between cannot miss this
// recorder.
MessageBoxRecorder::MessageBoxRecorder()
    : previousSeam_(framework::ShowMessageBox), previousRecorder_(Active.exchange(this)) {
    framework::ShowMessageBox = &Record;
}

MessageBoxRecorder::~MessageBoxRecorder() {
    framework::ShowMessageBox = previousSeam_;
    Active = previousRecorder_;
}

void MessageBoxRecorder::QueueAnswer(int answer) {
    std::lock_guard<std::mutex> hold(lock_);
    answers_.push_back(answer);
}

MessageBoxRecorder* MessageBoxRecorder::Current() { return Active; }

std::vector<RecordedBox>& RecordedBoxes() {
    static std::vector<RecordedBox> none;
    MessageBoxRecorder* recorder = MessageBoxRecorder::Current();
    if (recorder != nullptr) return recorder->Boxes();
    // Emptied on each call, so boxes a caller added to this shared list do not linger.
    none.clear();
    return none;
}

int WINAPI MessageBoxRecorder::Record(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
    MessageBoxRecorder* recorder = Active;
    if (recorder == nullptr) return IDOK;
    RecordedBox box{text ? text : L"", caption ? caption : L"", type};
    if (recorder->beforeEachBox_) recorder->beforeEachBox_(box);
    std::lock_guard<std::mutex> hold(recorder->lock_);
    recorder->boxes_.push_back(std::move(box));
    // An OK box leaves the queue untouched: with IDNO queued, an OK box gets IDOK and the next
    // question gets IDNO.
    if ((type & MB_TYPEMASK) == MB_OK || recorder->answers_.empty()) return IDOK;
    const int answer = recorder->answers_.front();
    recorder->answers_.pop_front();
    return answer;
}

}  // namespace norix::testing
