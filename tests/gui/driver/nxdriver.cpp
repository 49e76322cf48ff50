// nxdriver: runs a script of GUI steps against the windows on the screen, for
// the demo and for tests written as shell scripts. Each argument is one step,
// "verb" or "verb:arg|arg|...". Texts are UTF-8 and compared exactly with the
// windows' UTF-16 texts; "\xNN" escapes give their bytes, so that a step stays
// ASCII whatever the locale of the command line:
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
//   size:[CLASS|INDEX]             print "size CLASS INDEX X,Y WxH": the INDEX-th control
//                                  of that class in the current window's client
//                                  coordinates; without arguments the window's client area
//   fits:CLASS|INDEX               that control's text, measured with the control's own
//                                  font, fits the control's width on one line (a button's
//                                  edges or check box left out)
//   glyphs:CLASS|INDEX             that control's own font has a glyph for every character
//                                  of its text: none is drawn as a box
//   shot:FILE.bmp                  screenshot of the whole screen
//   sleep:MS
//   clock                          print "clock MS", a steady clock in milliseconds
//                                  (benchmarks time what lies between two of them)
// Prints what it saw (texts as UTF-8); exits 1 with a message at the first step
// that fails. Sizes are in physical pixels: the driver is DPI-aware.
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

// A text for the driver's output: UTF-8 as it is, control characters escaped.
std::string Shown(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) out += Escape(std::string(1, static_cast<char>(c)));
        else out += static_cast<char>(c);
    }
    return out;
}

// Room a button keeps for itself beside its text: the push button's edges,
// the check box's square and the gap behind it.
LONG ButtonFrame(HWND button) {
    const LONG_PTR kind = GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK;
    if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON)
        return GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE);
    if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) return 2 * GetSystemMetrics(SM_CXEDGE);
    return 0;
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
            if (!current_) throw std::runtime_error("no window " + Shown(args[0]) + " \"" + Shown(args[1]) + "\"");
            std::printf("window \"%s\"\n", Shown(GetText(current_)).c_str());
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
                throw std::runtime_error("shows \"" + Shown(shown) + "\", expected \"" + Shown(args[2]) + "\"");
        } else if (verb == "box") {
            MessageBoxInfo box;
            if (!WaitForMessageBox(box, TimeoutArgument(args, 3))) throw std::runtime_error("no message box");
            std::printf("box \"%s\" \"%s\"\n", Shown(box.caption).c_str(), Shown(box.text).c_str());
            if (!Argument(args, 0, verb).empty() && box.caption != args[0])
                throw std::runtime_error("box caption \"" + Shown(box.caption) + "\", expected \"" + Shown(args[0]) + "\"");
            if (!Argument(args, 1, verb).empty() && box.text != args[1])
                throw std::runtime_error("box text \"" + Shown(box.text) + "\", expected \"" + Shown(args[1]) + "\"");
            if (!AnswerMessageBox(box, Argument(args, 2, verb))) {
                std::string buttons;
                for (const std::string& button : box.buttons) buttons += " \"" + Shown(button) + "\"";
                throw std::runtime_error("box has no button \"" + Shown(args[2]) + "\", only" + buttons);
            }
            WaitUntilGone(box.handle, kDefaultTimeoutMs);
        } else if (verb == "close") {
            Close(Current());
        } else if (verb == "dump") {
            for (const WindowInfo& child : Children(Current()))
                std::printf("  %-20s \"%s\" %ld,%ld %ldx%ld%s\n", child.className.c_str(),
                            Shown(child.text).c_str(), child.rect.left, child.rect.top,
                            child.rect.right - child.rect.left, child.rect.bottom - child.rect.top,
                            child.visible ? "" : " hidden");
        } else if (verb == "size") {
            PrintSize(args);
        } else if (verb == "fits") {
            CheckFit(Argument(args, 0, verb), std::atoi(Argument(args, 1, verb).c_str()));
        } else if (verb == "glyphs") {
            CheckGlyphs(Argument(args, 0, verb), std::atoi(Argument(args, 1, verb).c_str()));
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
        if (!control) throw std::runtime_error("no " + className + " \"" + Shown(text) + "\"");
        return control;
    }

    void PrintSize(const std::vector<std::string>& args) const {
        RECT area{};
        if (args.empty() || args[0].empty()) {
            GetClientRect(Current(), &area);
            std::printf("size client 0 0,0 %ldx%ld\n", area.right, area.bottom);
            return;
        }
        const int index = std::atoi(Argument(args, 1, "size").c_str());
        HWND control = Control(args[0], "", index);
        GetWindowRect(control, &area);
        MapWindowPoints(nullptr, Current(), reinterpret_cast<POINT*>(&area), 2);
        std::printf("size %s %d %ld,%ld %ldx%ld\n", args[0].c_str(), index, area.left, area.top,
                    area.right - area.left, area.bottom - area.top);
    }

    void CheckFit(const std::string& className, int index) const {
        HWND control = Control(className, "", index);
        TextFit fit{};
        if (!MeasureText(control, fit)) throw std::runtime_error("cannot measure " + className + " " + std::to_string(index));
        const LONG room = fit.client.cx - (className == "Button" ? ButtonFrame(control) : 0);
        std::printf("fits %s %d \"%s\" %ldx%ld in %ldx%ld\n", className.c_str(), index, Shown(GetText(control)).c_str(),
                    fit.text.cx, fit.text.cy, room, fit.client.cy);
        // Only the width: a line's height includes the font's leading and
        // descent, which a label of the design's height may lose without
        // losing a letter.
        if (fit.text.cx > room)
            throw std::runtime_error("text " + std::to_string(fit.text.cx) + " pixels wide does not fit " +
                                     std::to_string(room));
    }

    void CheckGlyphs(const std::string& className, int index) const {
        HWND control = Control(className, "", index);
        TextFit fit{};
        if (!MeasureText(control, fit)) throw std::runtime_error("cannot measure " + className + " " + std::to_string(index));
        std::printf("glyphs %s %d \"%s\" %d missing\n", className.c_str(), index, Shown(GetText(control)).c_str(),
                    fit.missingGlyphs);
        if (fit.missingGlyphs != 0)
            throw std::runtime_error(std::to_string(fit.missingGlyphs) + " characters have no glyph in the control's font");
    }

    HWND current_ = nullptr;
};

}  // namespace

// The steps come as UTF-16 from the command line: taken as UTF-8 here, so
// that a step that is not plain ASCII keeps its characters too.
int wmain(int argc, wchar_t** argv) {
    // Sizes as the display has them, not as Windows would scale them for a
    // program that knows no DPI.
    SetProcessDPIAware();
    Driver driver;
    for (int i = 1; i < argc; ++i) {
        const std::string step = WideToUtf8(argv[i]);
        try {
            driver.Run(step);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "nxdriver: step %d \"%s\": %s\n", i, Shown(step).c_str(), e.what());
            return 1;
        }
    }
    return 0;
}
