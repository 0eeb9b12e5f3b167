#include "platform/os/ProgramHeap.h"

#include <malloc.h>

namespace os {

void useProgramHeap() {
    // Blocks below 32 MB come from the heap and go back to it (glibc's ceiling for its
    // moving threshold); the top is given back to the system once 64 MB lie free there.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

}  // namespace os
