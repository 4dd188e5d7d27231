#pragma once

// Figures about this process that the programs' start-up traces print.
namespace ProcessStats {
// The resident set size in megabytes, from /proc (0 where it cannot be read).
double residentMegabytes();
// Hands the free pages of the heap back to the system. Memory freed after a huge answer stays
// resident otherwise, and what later answers allocate around it does not fill the holes it leaves.
void releaseFreeMemory();
}
