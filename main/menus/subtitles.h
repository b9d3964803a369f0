#pragma once
// Movie subtitles.

// Loads the subtitles of a movie; loads none yet.
void subtitles_load(const char* filename);
void subtitles_free();
