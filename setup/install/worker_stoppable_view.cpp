#include "setup/install/worker_stoppable_view.h"

#include "setup/install/worker_stop.h"

void StoppableView::SetStepText(const std::string& text) {
    RunUnlessStopped([&] { window_.SetStepText(text); });
}

void StoppableView::SetFileText(const std::string& text) {
    RunUnlessStopped([&] { window_.SetFileText(text); });
}

void StoppableView::SetProgressMax(int maximum) {
    RunUnlessStopped([&] { window_.SetProgressMax(maximum); });
}

void StoppableView::SetProgressPosition(int position) {
    RunUnlessStopped([&] { window_.SetProgressPosition(position); });
}

void StoppableView::SetLeftEdge(int left) {
    RunUnlessStopped([&] { window_.SetLeftEdge(left); });
}

void StoppableView::RequestClose() {
    RunUnlessStopped([&] { window_.RequestClose(); });
}
