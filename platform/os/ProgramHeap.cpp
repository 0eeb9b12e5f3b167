#include "platform/os/ProgramHeap.h"

#include <malloc.h>

namespace os {

void useProgramHeap() {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

}  // namespace os
