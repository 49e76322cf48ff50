/*
 * Keeps the event list behind one mutex, so a test can read copies of it while another thread is
 * still adding to it.
 */
#include "recording_view.h"

namespace norix::testing {

std::vector<std::wstring> RecordingView::Events() const {
    std::lock_guard<std::mutex> hold(lock_);
    return events_;
}

std::vector<int> RecordingView::Positions() const {
    std::vector<int> positions;
    const std::wstring prefix = L"position:";
    for (const std::wstring& event : Events()) {
        if (event.compare(0, prefix.size(), prefix) == 0) positions.push_back(std::stoi(event.substr(prefix.size())));
    }
    return positions;
}

void RecordingView::Record(const std::wstring& event) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        events_.push_back(event);
    }
    // Runs with the lock released, so the callback can call Events() or Positions() without
    // deadlocking.
    if (afterEvent) afterEvent(event);
}

}  // namespace norix::testing
