#pragma once
// A mission's extra game-data tables and a level's replacement tables.
//
// Extra tables ("%s.ham" of a mission whose file has "xname" or "zname")
// append weapon types, robot types, joints, models and object bitmaps after
// the base sets of main/assets/gamedata.h (from weapon 62, robot type 66,
// joint 1145, model 166, object bitmap 422, object bitmap pointer 502), for
// as long as the mission is played. Layout, little-endian: [mode 2 only:
// "MAHX" and an i32 version]; i32 n, n weapon records (data version 3);
// i32 n, n robot records; i32 n, n joints; i32 n, n model headers, each
// model's byte code, n i32 dying and n i32 dead model numbers; i32 n, n u16
// object bitmaps; i32 n, n i16 object bitmap pointers.
//
// A replacement file (the level's name with ".HXM", signature "HMX!", an
// i32 version of at least 1) overwrites records by index: i32 n, n x (i32
// index, record) for the robot types, joints, models (header, byte code,
// i32 dying and i32 dead model number), object bitmaps (u16) and object
// bitmap pointers (i16), in that order. The records it replaces are put back
// at the next level's load.
//
// Every fault of these files (a count past its table's room, an index
// outside its table, a file cut short, a record that names what does not
// exist) ends the program with a message naming the file.

inline constexpr int EXTRA_TABLES_PLAIN = 1;   // "xname": no signature
inline constexpr int EXTRA_TABLES_SIGNED = 2;  // "zname": "MAHX" and a version first
inline constexpr int HXM_MIN_VERSION = 1;

// Reads the named mission's extra tables after releasing the previous
// mission's and the exit tunnel's models and bitmaps. Mode 2 returns without
// reading when the signature is not "MAHX". A file that does not open gives a
// warning; the base tables stay.
void gamedata_read_extra_tables(const char* filename, int mode);
// Releases a mission's extra tables (after putting back what a replacement
// file overwrote): the tables' counts return to the game-data file's.
void gamedata_free_extra_tables();
// The level's replacement file, when it exists, after putting back what the
// previous level's replaced.
void gamedata_load_hxm(const char* level_filename);
// Puts back the records the last replacement file overwrote.
void gamedata_restore_replaced();
