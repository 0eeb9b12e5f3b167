#pragma once
// The heap settings of the programs, set first thing in each entry. Qt's PDF writer
// compresses every page through two fresh 16 MB buffers; under glibc's moving thresholds
// they come from the heap top, and freeing them leaves just more free there than glibc
// keeps, so each page gave 32 MB back to the system and faulted it in again (a fifth of a
// 700-page print job). Here large blocks up to 32 MB come from the heap, and its top is
// given back only past 64 MB free: what a long job takes once it keeps for its next page.
// Its first 64 MB are taken in huge pages where the machine offers them, so a job faults its
// heap in 2 MB at a time instead of 4 KB; what it gives back it gives down to those 64 MB.

namespace os {

void useProgramHeap();

}  // namespace os
