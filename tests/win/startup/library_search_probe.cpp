// Loads libraries by name as a program does after its start: with the argument
// "restricted", after the setup's own first step. Exit code: 1 when the
// library planted beside it was loaded, plus 2 when a system library was.
#include <windows.h>

#include <cstring>

#include "setup/framework/library_loading.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "restricted") == 0) norix::setup::framework::RestrictLibrarySearch();
    int found = 0;
    if (::LoadLibraryA("nxplanted.dll") != nullptr) found |= 1;
    if (::LoadLibraryA("version.dll") != nullptr) found |= 2;
    return found;
}
