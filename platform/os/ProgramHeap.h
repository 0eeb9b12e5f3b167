#pragma once
// The heap settings of the programs, set first thing in each entry. A long record read,
// laid out and printed to PDF passes through many large buffers (a page's drawing, its
// compressed form, the file read back); with glibc's start-up settings each of them is
// mapped and unmapped again, or the heap top is given back and faulted in anew, and that
// costs about a fifth of a 700-page print job. The settings here are where glibc's own
// adjustment ends after it has freed its first large buffer, taken at once.

namespace os {

void useProgramHeap();

}  // namespace os
