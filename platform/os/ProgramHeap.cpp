#include "platform/os/ProgramHeap.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace os {

namespace {

constexpr std::size_t MB = 1024 * 1024;
// What the heap reaches at once and keeps of its free top: as much as it keeps unreturned.
constexpr std::size_t Reach = 64 * MB;
constexpr std::uintptr_t HugePage = 2 * MB;

}  // namespace

void useProgramHeap() {
    mallopt(M_MMAP_THRESHOLD, 32 * MB);
    mallopt(M_TRIM_THRESHOLD, int(Reach));
    // Each first touch of a fresh 4 KB page costs a fault, some ten microseconds on a virtual
    // machine: a 7-page print job met about 1800 of them in its heap alone. The heap is
    // grown once by its reach, and that address range asks for huge pages, 2 MB a fault.
    // Only the pages touched are taken; past the reach the heap grows as before.
    const auto from = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    // A block past the free top makes the heap grow by the reach, no more, so that what
    // glibc writes past it lies at the far end; freed, it stays as the free top, which is
    // kept up to the reach (volatile: the pair may not be dropped).
    mallopt(M_TOP_PAD, 0);
    mallopt(M_MMAP_MAX, 0);   // a block this large would otherwise be mapped on its own
    void* volatile grow = std::malloc(mallinfo2().keepcost + Reach);
    mallopt(M_MMAP_MAX, 65536);   // glibc's default
    mallopt(M_TOP_PAD, int(Reach));
    std::free(grow);
    const auto to = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    const std::uintptr_t start = (from + HugePage - 1) & ~(HugePage - 1), end = to & ~(HugePage - 1);
    // Without huge pages on this machine nothing changes.
    if (end <= start || ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) != 0) return;
    // The free top begins where `grow` did, below the first huge page: the blocks taken next
    // would fault that stretch in 4 KB at a time (up to 2 MB of it, some 400 faults). A block
    // held for good and never touched takes the stretch, so they start on the huge page.
    const auto top = reinterpret_cast<std::uintptr_t>(static_cast<void*>(grow));
    [[maybe_unused]] static void* volatile stretch = nullptr;   // volatile, as `grow`
    if (top < start && start - top > 2 * sizeof(void*)) stretch = std::malloc(start - top - sizeof(void*));
}

}  // namespace os
