#pragma once
// A mission's extra game-data tables: weapon and robot types, joints,
// models and object bitmaps appended after the base sets.

// Reads the tables of the named file (kind 1: no signature; kind 2: the
// signature "MAHX" and a version first).
void gamedata_read_extra_tables(const char* filename, int kind);
