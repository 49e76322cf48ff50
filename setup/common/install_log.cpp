#include "setup/common/install_log.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "setup/framework/handles.h"
#include "setup/framework/system_error.h"
#include "setup/framework/text_encoding.h"
#include "setup/framework/text_utils.h"

namespace norix::setup {

namespace {

const wchar_t kLogSwitch[] = L"/LOG=";
const std::size_t kLogSwitchLength = sizeof kLogSwitch / sizeof kLogSwitch[0] - 1;

// Argument vectors from CommandLineToArgvW, freed with LocalFree.
struct ArgumentListTraits {
    static wchar_t** Empty() { return nullptr; }
    static bool IsEmpty(wchar_t** p) { return p == nullptr; }
    static void Close(wchar_t** p) { ::LocalFree(p); }
};
using ArgumentList = framework::UniqueResource<wchar_t**, ArgumentListTraits>;

// A slim reader/writer lock taken exclusively: it needs no set-up, cannot
// fail and keeps the setup's program small.
SRWLOCK LogLock = SRWLOCK_INIT;
framework::FileHandle LogFile;

class LogLockHold {
public:
    LogLockHold() { ::AcquireSRWLockExclusive(&LogLock); }
    ~LogLockHold() { ::ReleaseSRWLockExclusive(&LogLock); }
    LogLockHold(const LogLockHold&) = delete;
    LogLockHold& operator=(const LogLockHold&) = delete;
};

void WriteUtf8(const std::string& bytes) {
    DWORD written = 0;
    // Straight to the system, unbuffered here: what the setup wrote outlives
    // the setup's process.
    ::WriteFile(LogFile.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

std::wstring LogPathFromCommandLine(const std::wstring& commandLine) {
    int count = 0;
    const ArgumentList arguments(::CommandLineToArgvW(commandLine.c_str(), &count));
    if (!arguments) return L"";
    // The first argument is the program itself.
    for (int i = 1; i < count; ++i) {
        const wchar_t* argument = arguments.Get()[i];
        if (::_wcsnicmp(argument, kLogSwitch, kLogSwitchLength) == 0 && argument[kLogSwitchLength] != L'\0') {
            return argument + kLogSwitchLength;
        }
    }
    return L"";
}

bool OpenInstallLog(const std::wstring& path) {
    const LogLockHold hold;
    // Others may read it while the setup runs: a user may watch it grow.
    LogFile.Reset(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!LogFile) return false;
    WriteUtf8("\xEF\xBB\xBF");  // the byte order mark, so that editors read it as UTF-8
    return true;
}

void CloseInstallLog() {
    const LogLockHold hold;
    LogFile.Reset();
}

bool InstallLogOpen() {
    const LogLockHold hold;
    return LogFile.Valid();
}

void LogLine(std::initializer_list<std::wstring_view> parts) {
    const LogLockHold hold;
    if (!LogFile) return;
    std::wstring line;
    for (const std::wstring_view part : parts) line += part;
    WriteUtf8(framework::ToUtf8(line) + "\r\n");
}

void LogFailure(std::initializer_list<std::wstring_view> what, unsigned long error) {
    if (!InstallLogOpen()) return;
    std::wstring text;
    for (const std::wstring_view part : what) text += part;
    LogLine({L"failed: ", text, L": error ", framework::DecimalText(error), L": ", framework::SystemErrorText(error)});
}

InstallLogSession::InstallLogSession(const std::wstring& commandLine) {
    const std::wstring path = LogPathFromCommandLine(commandLine);
    if (!path.empty()) OpenInstallLog(path);
}

InstallLogSession::~InstallLogSession() { CloseInstallLog(); }

}  // namespace norix::setup
