#pragma once
// A mission's extra game-data tables: weapon and robot types, joints,
// models and object bitmaps appended after the base sets.

// Reads the tables of the named file (kind 1: no signature; kind 2: the
// signature "MAHX" and a version first).
void gamedata_read_extra_tables(const char* filename, int kind);

// The level's ".HXM" replacement robots, joints and models, when the file
// exists. Loads none: replacement tables come with their reader.
void gamedata_load_hxm(const char* level_filename);
// The level's ".POG" custom textures, when the file exists. Loads none.
void piggy_load_custom_textures(const char* level_filename);
// A first-generation mission's level: the first game's textures in place of
// the current ones. Loads none.
void piggy_load_first_gen_textures();
