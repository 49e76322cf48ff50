// Times UnCompressFile of norixcpr.dll, loaded as the setup loads it, for
// scripts/bench: uncompress_bench SOURCE DESTINATION RUNS. Prints the best
// run's seconds, leaving Wine's start-up out of the figure.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "norixcpr_library.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: uncompress_bench SOURCE DESTINATION RUNS\n");
        return 2;
    }
    norix::testing::NorixcprLibrary dll;
    if (!dll.Loaded() || dll.unCompressFile == nullptr) {
        std::fprintf(stderr, "uncompress_bench: cannot load %s\n", dll.Path().c_str());
        return 1;
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    double best = 0;
    for (int run = 0; run < std::atoi(argv[3]); ++run) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        const bool ok = dll.unCompressFile(argv[1], argv[2]);
        QueryPerformanceCounter(&end);
        if (!ok) {
            std::fprintf(stderr, "uncompress_bench: UnCompressFile failed\n");
            return 1;
        }
        const double seconds = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
        if (run == 0 || seconds < best) best = seconds;
    }
    std::printf("%.3f\n", best);
    return 0;
}
