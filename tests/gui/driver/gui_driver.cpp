#include "tests/gui/driver/gui_driver.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "tests/gui/driver/measure_protocol.h"

namespace norix::testing {
namespace {

constexpr DWORD kPollMs = 50;

std::string ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return WideToUtf8(name);
}

struct TopLevelSearch {
    std::string className;
    std::string caption;
    DWORD processId;
    HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<TopLevelSearch*>(param);
    if (!IsWindowVisible(window)) return TRUE;
    if (search->processId) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != search->processId) return TRUE;
    }
    if (!search->className.empty() && ClassOf(window) != search->className) return TRUE;
    if (!search->caption.empty() && GetText(window) != search->caption) return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
    reinterpret_cast<std::vector<WindowInfo>*>(param)->push_back(Describe(window));
    return TRUE;
}

// "&Yes" is shown as "Yes"; compare without the accelerator marks.
std::string WithoutAccelerator(const std::string& caption) {
    std::string out;
    for (char c : caption)
        if (c != '&') out += c;
    return out;
}

}  // namespace

std::wstring Utf8ToWide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
    if (!wide.empty()) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, &wide[0], static_cast<int>(wide.size()));
    return wide;
}

std::string WideToUtf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    std::string utf8(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr,
                                                             nullptr)),
                     '\0');
    if (!utf8.empty())
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, &utf8[0], static_cast<int>(utf8.size()), nullptr, nullptr);
    return utf8;
}

HWND WaitForWindow(const std::string& className, const std::string& caption, DWORD timeoutMs,
                   DWORD processId) {
    const DWORD start = GetTickCount();
    for (;;) {
        TopLevelSearch search{className, caption, processId, nullptr};
        EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        if (GetTickCount() - start >= timeoutMs) return nullptr;
        Sleep(kPollMs);
    }
}

bool WaitUntilGone(HWND window, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (IsWindow(window) && IsWindowVisible(window)) {
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(kPollMs);
    }
    return true;
}

WindowInfo Describe(HWND window) {
    WindowInfo info{window, ClassOf(window), GetText(window), {}, IsWindowVisible(window) != 0,
                    IsWindowEnabled(window) != 0};
    GetWindowRect(window, &info.rect);
    return info;
}

std::vector<WindowInfo> Children(HWND parent) {
    std::vector<WindowInfo> children;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

HWND FindControl(HWND parent, const std::string& className, const std::string& text, int index) {
    for (const WindowInfo& child : Children(parent)) {
        if (!className.empty() && child.className != className) continue;
        if (!text.empty() && WithoutAccelerator(child.text) != WithoutAccelerator(text)) continue;
        if (index-- == 0) return child.handle;
    }
    return nullptr;
}

std::string GetText(HWND window) {
    // WM_GETTEXT rather than GetWindowText, which does not read controls of other processes.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(copied));
    return WideToUtf8(text);
}

void SetText(HWND control, const std::string& text) {
    const std::wstring wide = Utf8ToWide(text);
    SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

bool IsChecked(HWND checkBox) { return SendMessageW(checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetChecked(HWND checkBox, bool checked) {
    if (IsChecked(checkBox) != checked) Click(checkBox);
}

void Close(HWND window) { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

namespace {

constexpr DWORD kMeasureTimeoutMs = 5000;

// The hook library stays loaded for the driver's lifetime: Windows keeps a
// copy in the measured process for as long as a hook of it is set anyway.
HOOKPROC MeasureHookProc(HMODULE& library) {
    static HMODULE loaded = [] {
        wchar_t own[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
        std::wstring path(own, length);
        path = path.substr(0, path.find_last_of(L'\\') + 1) + L"nxmeasure.dll";
        return LoadLibraryW(path.c_str());
    }();
    library = loaded;
    return loaded ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(loaded, "MeasureHook"))) : nullptr;
}

class WindowHook {
public:
    explicit WindowHook(HHOOK hook) : hook_(hook) {}
    WindowHook(const WindowHook&) = delete;
    WindowHook& operator=(const WindowHook&) = delete;
    ~WindowHook() {
        if (hook_) UnhookWindowsHookEx(hook_);
    }
    explicit operator bool() const { return hook_ != nullptr; }

private:
    HHOOK hook_;
};

}  // namespace

bool MeasureText(HWND control, TextFit& fit) {
    HMODULE library = nullptr;
    const HOOKPROC proc = MeasureHookProc(library);
    const UINT message = RegisterWindowMessageW(measure::kMessageName);
    if (!proc || !message) return false;
    // Whatever an earlier measuring left must not pass for this one's answer.
    RemovePropW(control, measure::kTextProperty);
    RemovePropW(control, measure::kClientProperty);
    RemovePropW(control, measure::kMissingGlyphsProperty);
    {
        WindowHook hook(SetWindowsHookExW(WH_CALLWNDPROC, proc, library, GetWindowThreadProcessId(control, nullptr)));
        if (!hook) return false;
        DWORD_PTR ignored = 0;
        if (!SendMessageTimeoutW(control, message, 0, 0, SMTO_ABORTIFHUNG, kMeasureTimeoutMs, &ignored)) return false;
    }
    HANDLE text = RemovePropW(control, measure::kTextProperty);
    HANDLE client = RemovePropW(control, measure::kClientProperty);
    HANDLE missing = RemovePropW(control, measure::kMissingGlyphsProperty);
    if (!text || !client || !missing) return false;
    fit.text = measure::UnpackSize(text);
    fit.client = measure::UnpackSize(client);
    fit.missingGlyphs = measure::UnpackSize(missing).cx;
    return true;
}

bool WaitForMessageBox(MessageBoxInfo& box, DWORD timeoutMs, DWORD processId) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND dialog = WaitForWindow("#32770", "", kPollMs, processId);
        // A message box is a dialog with a static text and push buttons only.
        if (dialog && FindControl(dialog, "Static", "") && !FindControl(dialog, "Edit", "")) {
            box.handle = dialog;
            box.caption = GetText(dialog);
            box.text.clear();
            box.buttons.clear();
            for (const WindowInfo& child : Children(dialog)) {
                if (child.className == "Button") box.buttons.push_back(WithoutAccelerator(child.text));
                else if (child.className == "Static" && !child.text.empty()) box.text = child.text;
            }
            return true;
        }
        if (GetTickCount() - start >= timeoutMs) return false;
    }
}

bool AnswerMessageBox(const MessageBoxInfo& box, const std::string& buttonCaption) {
    HWND button = FindControl(box.handle, "Button", buttonCaption);
    if (!button) return false;
    // The dialog manager ends the box on the button's command.
    PostMessageW(box.handle, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    return true;
}

bool SavePicture(const ScreenPicture& picture, const std::string& bmpPath) {
    if (picture.width <= 0 || picture.height <= 0) return false;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = picture.width;
    header.biHeight = -picture.height;  // rows top to bottom, as held
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(picture.pixels.size());
    FILE* out = _wfopen(Utf8ToWide(bmpPath).c_str(), L"wb");
    if (!out) return false;
    const bool ok = std::fwrite(&file, sizeof file, 1, out) == 1 &&
                    std::fwrite(&header, sizeof header, 1, out) == 1 &&
                    std::fwrite(picture.pixels.data(), 1, picture.pixels.size(), out) == picture.pixels.size();
    return std::fclose(out) == 0 && ok;
}

COLORREF ScreenPicture::At(int x, int y) const {
    if (x < left || y < top || x >= left + width || y >= top + height) return CLR_INVALID;
    const unsigned char* pixel = &pixels[static_cast<size_t>(y - top) * Stride() + static_cast<size_t>(x - left) * 3];
    return RGB(pixel[2], pixel[1], pixel[0]);
}

ScreenPicture CaptureScreenArea(RECT area) {
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    IntersectRect(&area, &area, &screen);
    ScreenPicture picture;
    picture.left = area.left;
    picture.top = area.top;
    picture.width = area.right - area.left;
    picture.height = area.bottom - area.top;
    if (picture.width <= 0 || picture.height <= 0) return ScreenPicture{};
    HDC screenDc = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screenDc);
    HBITMAP bitmap = CreateCompatibleBitmap(screenDc, picture.width, picture.height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, picture.width, picture.height, screenDc, area.left, area.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = picture.width;
    header.biHeight = -picture.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    picture.pixels.resize(static_cast<size_t>(picture.Stride()) * picture.height);
    GetDIBits(memory, bitmap, 0, picture.height, picture.pixels.data(), reinterpret_cast<BITMAPINFO*>(&header),
              DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screenDc);
    return picture;
}

bool SaveScreenshot(const std::string& bmpPath) {
    return SavePicture(CaptureScreenArea(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}),
                       bmpPath);
}

bool SaveWindowScreenshot(HWND window, const std::string& bmpPath) {
    RECT area{};
    if (!GetWindowRect(window, &area)) return false;
    return SavePicture(CaptureScreenArea(area), bmpPath);
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string Escape(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace norix::testing
