// Stands in for the product or its updater: runs under whatever name it was
// copied to and, given a name, holds a mutex of that name, until it is ended
// (or a minute has passed, so that a crashed test leaves nothing behind).
#include <windows.h>

int main(int argc, char** argv) {
    HANDLE mutex = argc > 1 ? ::CreateMutexA(nullptr, FALSE, argv[1]) : nullptr;
    ::Sleep(60000);
    if (mutex) ::CloseHandle(mutex);
    return 0;
}
