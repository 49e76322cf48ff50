#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    return MessageBoxA(NULL, "Hello from a NORIX setup.", "Hello", MB_OK) == IDOK ? 0 : 1;
}
