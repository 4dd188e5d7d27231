#pragma once

// Figures about this process that the programs' start-up traces print.
namespace ProcessStats {
// The resident set size in megabytes, from /proc (0 where it cannot be read).
double residentMegabytes();
}
