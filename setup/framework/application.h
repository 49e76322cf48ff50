// The application object: the forms of the program, the main form whose
// closing ends the program, the message loop and the standard exception box.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "setup/framework/exception.h"
#include "setup/framework/form.h"

namespace norix::setup::framework {

class Application {
public:
    // Registers the common control classes (progress bar) once.
    void Initialize();

    // Creates a form owned by the application; the first one created is the
    // main form. Forms stay hidden until shown; Run shows the main form.
    template <typename T, typename... Args>
    T& CreateForm(Args&&... args) {
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *form;
        if (!mainForm_) mainForm_ = &result;
        forms_.push_back(std::move(form));
        return result;
    }

    Form* MainForm() const { return mainForm_; }

    // Shows the main form and dispatches messages until the main form has
    // closed (or Terminate was called), then releases every form.
    void Run();
    void Terminate();

    // Dispatches the messages already waiting, then returns.
    void ProcessMessages();

    // Waits for one message and dispatches it; false on WM_QUIT, which is
    // left in the queue for the outer loop.
    bool HandleOneMessage();

    // The standard exception box: the message, captioned with the program's name.
    void ShowException(const Exception& failure);
    // For a catch block: shows the exception being handled. Failures that are
    // not the framework's own are shown with their text, if they have one.
    void HandleException() noexcept;

    std::wstring ExeName() const;
    int ScreenWidth() const;

    // The window that owns system dialogs opened for the application: the
    // active window of this thread, else the main form's, else none.
    HWND OwnerWindow() const;

private:
    void Dispatch(MSG& message);

    std::vector<std::unique_ptr<Form>> forms_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
};

// The program's one application object.
Application& App();

}  // namespace norix::setup::framework
