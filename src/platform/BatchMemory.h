#pragma once

// For work that runs from start to end without a window, such as the command line's PDF
// export: memory freed is kept for the next use instead of being handed back to the system at
// once, in a few heaps the threads share. Painting and compressing pages on several threads
// takes and frees buffers of a few hundred kilobytes for every page; handed back and mapped
// again each time, the system's share of that (every core told of every unmapping) cost as
// much as a third of the painting.
namespace BatchMemory {

void keepFreedMemory();
// Hands what is kept back to the system, when the work that reused it is over and other work
// (joining the parts of a PDF) follows.
void handBackFreedMemory();

} // namespace BatchMemory
