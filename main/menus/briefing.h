#pragma once
// Briefings: the screens of a briefing file shown before a level.

// Shows the briefing file's screens for that level (0: the ending). Shows
// none: briefings come with their module.
void briefing_run(const char* filename, int level);
