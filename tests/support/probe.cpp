// A program for the harness's own tests of wine-run: prints its first
// argument (nothing when it is empty; "env:NAME" prints that variable's
// value), waits its second (milliseconds) and exits with its third.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strncmp(argv[1], "env:", 4) == 0) {
        const char* value = std::getenv(argv[1] + 4);
        std::printf("%s\n", value ? value : "");
        std::fflush(stdout);
    } else if (argc > 1 && argv[1][0]) {
        std::printf("%s\n", argv[1]);
        std::fflush(stdout);
    }
    if (argc > 2) Sleep(static_cast<DWORD>(std::atoi(argv[2])));
    return argc > 3 ? std::atoi(argv[3]) : 0;
}
