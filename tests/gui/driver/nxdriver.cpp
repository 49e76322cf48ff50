// nxdriver: runs a script of GUI steps against the windows on the screen, for
// the demo and for tests written as shell scripts. Each argument is one step,
// "verb" or "verb:arg|arg|...", with "\xNN" escapes for bytes such as GBK text:
//   window:CLASS|CAPTION[|MS]      wait for a top-level window, make it current
//   gone[:MS]                      wait until the current window has gone
//   type:INDEX|TEXT                set the text of the current window's INDEX-th edit box
//   click:CAPTION                  click the button with that caption
//   check:CAPTION|0|1              clear or set the check box with that caption
//   expect:CLASS|INDEX|TEXT        the INDEX-th control of that class shows TEXT
//   box:CAPTION|TEXT|BUTTON[|MS]   wait for a message box, compare its caption and
//                                  text (empty: not compared), answer with BUTTON
//   close                          the current window's close box
//   dump                           list the current window's controls
//   shot:FILE.bmp                  screenshot of the whole screen
//   sleep:MS
//   clock                          print "clock MS", a steady clock in milliseconds
//                                  (benchmarks time what lies between two of them)
// Prints what it saw; exits 1 with a message at the first step that fails.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/gui/driver/gui_driver.h"

namespace {

using namespace norix::testing;

constexpr DWORD kDefaultTimeoutMs = 20000;

std::vector<std::string> SplitArguments(const std::string& text) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (c == '|') {
            parts.push_back(Unescape(current));
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(Unescape(current));
    return parts;
}

DWORD TimeoutArgument(const std::vector<std::string>& args, size_t index) {
    return args.size() > index && !args[index].empty() ? std::strtoul(args[index].c_str(), nullptr, 10)
                                                        : kDefaultTimeoutMs;
}

const std::string& Argument(const std::vector<std::string>& args, size_t index, const std::string& verb) {
    if (index >= args.size()) throw std::runtime_error(verb + ": missing argument " + std::to_string(index + 1));
    return args[index];
}

class Driver {
public:
    void Run(const std::string& step) {
        const size_t colon = step.find(':');
        const std::string verb = step.substr(0, colon);
        const std::vector<std::string> args =
            colon == std::string::npos ? std::vector<std::string>{} : SplitArguments(step.substr(colon + 1));

        if (verb == "window") {
            current_ = WaitForWindow(Argument(args, 0, verb), Argument(args, 1, verb), TimeoutArgument(args, 2));
            if (!current_) throw std::runtime_error("no window " + Escape(args[0]) + " \"" + Escape(args[1]) + "\"");
            std::printf("window \"%s\"\n", Escape(GetText(current_)).c_str());
        } else if (verb == "gone") {
            if (!WaitUntilGone(Current(), TimeoutArgument(args, 0))) throw std::runtime_error("window still open");
        } else if (verb == "type") {
            HWND edit = Control("Edit", "", std::atoi(Argument(args, 0, verb).c_str()));
            SetText(edit, Argument(args, 1, verb));
        } else if (verb == "click") {
            Click(Control("Button", Argument(args, 0, verb)));
        } else if (verb == "check") {
            SetChecked(Control("Button", Argument(args, 0, verb)), Argument(args, 1, verb) == "1");
        } else if (verb == "expect") {
            HWND control = Control(Argument(args, 0, verb), "", std::atoi(Argument(args, 1, verb).c_str()));
            const std::string shown = GetText(control);
            if (shown != Argument(args, 2, verb))
                throw std::runtime_error("shows \"" + Escape(shown) + "\", expected \"" + Escape(args[2]) + "\"");
        } else if (verb == "box") {
            MessageBoxInfo box;
            if (!WaitForMessageBox(box, TimeoutArgument(args, 3))) throw std::runtime_error("no message box");
            std::printf("box \"%s\" \"%s\"\n", Escape(box.caption).c_str(), Escape(box.text).c_str());
            if (!Argument(args, 0, verb).empty() && box.caption != args[0])
                throw std::runtime_error("box caption \"" + Escape(box.caption) + "\"");
            if (!Argument(args, 1, verb).empty() && box.text != args[1])
                throw std::runtime_error("box text \"" + Escape(box.text) + "\"");
            if (!AnswerMessageBox(box, Argument(args, 2, verb)))
                throw std::runtime_error("box has no button \"" + Escape(args[2]) + "\"");
            WaitUntilGone(box.handle, kDefaultTimeoutMs);
        } else if (verb == "close") {
            Close(Current());
        } else if (verb == "dump") {
            for (const WindowInfo& child : Children(Current()))
                std::printf("  %-20s \"%s\" %ld,%ld %ldx%ld%s\n", child.className.c_str(),
                            Escape(child.text).c_str(), child.rect.left, child.rect.top,
                            child.rect.right - child.rect.left, child.rect.bottom - child.rect.top,
                            child.visible ? "" : " hidden");
        } else if (verb == "shot") {
            if (!SaveScreenshot(Argument(args, 0, verb))) throw std::runtime_error("cannot write " + args[0]);
        } else if (verb == "clock") {
            LARGE_INTEGER now, frequency;
            QueryPerformanceCounter(&now);
            QueryPerformanceFrequency(&frequency);
            std::printf("clock %.1f\n", static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart));
        } else if (verb == "sleep") {
            Sleep(std::strtoul(Argument(args, 0, verb).c_str(), nullptr, 10));
        } else {
            throw std::runtime_error("unknown step");
        }
        std::fflush(stdout);
    }

private:
    HWND Current() const {
        if (!current_) throw std::runtime_error("no current window (use window: first)");
        return current_;
    }
    HWND Control(const std::string& className, const std::string& text, int index = 0) const {
        HWND control = FindControl(Current(), className, text, index);
        if (!control) throw std::runtime_error("no " + className + " \"" + Escape(text) + "\"");
        return control;
    }

    HWND current_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    Driver driver;
    for (int i = 1; i < argc; ++i) {
        try {
            driver.Run(argv[i]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "nxdriver: step %d \"%s\": %s\n", i, argv[i], e.what());
            return 1;
        }
    }
    return 0;
}
