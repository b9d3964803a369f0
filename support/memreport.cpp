/*
 * Prints a summary of the counters in Mem_report to standard error when the process exits.
 * mem_init switches it on and arranges the call; the leak line and the usage block each depend on
 * their own counter.
 */
#include "support/memreport.h"

#include <cstdio>
#include <cstdlib>

// The lowest address starts high and the highest at 0, so that the first address compared with
// them would replace both.
mem_report_state Mem_report = {0, 0, 0, 0xfffffff, 0};

void mem_init() {
  static bool registered = false;
  Mem_report.enabled = 1;
  Mem_report.lowest = 0xfffffff;
  Mem_report.highest = 0;
  // Later calls reset the bounds but must not register the handler again, or the report would
  // appear twice.
  if (!registered) {
    std::atexit(mem_report_at_exit);
    registered = true;
  }
}

void mem_report_at_exit() {
  if (!Mem_report.enabled) return;
  if (Mem_report.bytes_not_freed)
    std::fprintf(stderr, "\nMEM_LEAKAGE: %d bytes of memory have not been freed.\n",
                 Mem_report.bytes_not_freed);
  if (Mem_report.show_usage) {
    // Unsigned arithmetic: the counters say nothing sensible unless they were
    // kept, and must not overflow when they were not.
    uintptr_t base = 0x3ffe00;
    auto kb = [](uintptr_t v) { return static_cast<unsigned>(v / 1024); };
    std::fprintf(stderr, "\n\nMEMORY USAGE:\n");
    std::fprintf(stderr, "  %u Kbytes dynamic data\n",
                 kb(Mem_report.highest - Mem_report.lowest + 512));
    std::fprintf(stderr, "  %u Kbytes code/static data.\n", kb(Mem_report.lowest - base));
    std::fprintf(stderr, "  ---------------------------\n");
    std::fprintf(stderr, "  %u Kbytes required.\n", kb(Mem_report.highest - base));
  }
}
