// A library planted beside a program, as a download folder may hold one.
#include <windows.h>

extern "C" __declspec(dllexport) int Planted() { return 1; }
