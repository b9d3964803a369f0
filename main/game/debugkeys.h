#pragma once
// The debug keys.

// The level for which the exit path was last marked, -1 none.
extern int Debug_exit_path_level;
