#pragma once
// The memory report written at exit.
#include <cstdint>

struct mem_report_state {
  int enabled;
  int32_t bytes_not_freed;
  int show_usage;
  uintptr_t lowest;
  uintptr_t highest;
};
extern mem_report_state Mem_report;

// Enables the report and registers mem_report_at_exit at exit.
void mem_init();
// Writes the leak line and the usage summary to standard error when their
// counters ask for it (no allocation updates them, so normally nothing).
void mem_report_at_exit();
