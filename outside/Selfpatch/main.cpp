// Selfpatch: the updater the doctor workstation starts in single-machine mode, with "0".
// A single machine keeps its programs in its own folder, so there is nothing to fetch:
// it answers at once and never holds up the start of the workstation.

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "0") == 0) return 0;
    std::fprintf(stderr, "usage: Selfpatch 0\n");
    return 2;
}
