#pragma once
// The bitmap archive (".pig") and the bitmap cache.
//
// Every bitmap of the archive is registered by name at start-up with its
// size and flags but no pixels: it starts paged out. Pixels are loaded on
// demand by piggy_make_bitmap_resident into one fixed block, Piggy_cache,
// filled from the front and flushed whole when full. Other code refers to a
// bitmap by its bitmap_ref, the index of its entry in Piggy_bitmaps, and
// makes it resident before drawing it. Entry 0 is the placeholder "bogus".
//
// Batch rule: code that needs several bitmaps at once sets
// Piggy_cache_flush_count to 0, makes each paged-out bitmap resident and,
// when the counter has moved (the cache was flushed meanwhile), does so once
// more.
#include <cstdint>

#include "graphics/gr.h"
#include "support/cfile.h"
#include "support/hash.h"

using bitmap_ref = uint16_t;

inline constexpr int MAX_BITMAP_FILES = 2620;
inline constexpr int PIGGY_CACHE_SIZE = 2457600;
inline constexpr int PIGGY_NAME_SIZE = 15;  // name slot: at most 12 characters
inline constexpr int PIGGY_NAME_LENGTH = 12;
inline constexpr int PIG_FILE_NAME_SIZE = 13;
inline constexpr int PIG_VERSION = 2;
inline constexpr int PIG_HEADER_SIZE = 18;
// The stored flags of an archive entry keep these bits of its header flags.
inline constexpr uint8_t PIGGY_STORED_FLAGS_MASK = 0x2f;

extern bitmap Piggy_bitmaps[MAX_BITMAP_FILES];
extern char Piggy_bitmap_names[MAX_BITMAP_FILES][PIGGY_NAME_SIZE];
// Position of an entry's pixel data in the open archive; 0: no archive data,
// the record stays resident.
extern int32_t Piggy_bitmap_offsets[MAX_BITMAP_FILES];
extern uint8_t Piggy_bitmap_stored_flags[MAX_BITMAP_FILES];
// Low-memory mode: the index actually loaded for each index.
extern uint16_t Piggy_bitmap_substitutes[MAX_BITMAP_FILES];
extern hashtable Piggy_bitmap_hash;
extern int Piggy_bitmap_count;
// Bitmaps loaded outside the archive (the exit tunnel's textures) take the
// slots from Piggy_bitmap_count up to Extra_bitmap_next - 1; they are never
// paged out.
extern int Extra_bitmap_next;

extern uint8_t* Piggy_cache;
extern int Piggy_cache_next;
extern int Piggy_cache_flush_count;

extern cfile* Piggy_pig_file;
extern char Piggy_pig_name[PIG_FILE_NAME_SIZE];
extern int Piggy_low_memory;
// Set while the open archive stores colours 0 and 255 exchanged.
extern int Piggy_exchanged_colors;
// The block of replacement pixels (custom or first-generation textures).
extern uint8_t* Piggy_replacement_data;

// ---- A level's custom textures ----------------------------------------------
// The level's ".POG" (its name with that extension), little-endian:
// "KPOG", an i32 version (1), an i32 count N, N u16 archive indices, N
// 18-byte bitmap headers (offsets from the start of the data area), then the
// data area. Each bitmap takes the place of its archive entry, resident for
// good, until the next level's palette load switches the archive back.
inline constexpr int POG_VERSION = 1;
// Frees the previous level's custom textures, then loads the level's when
// the file exists. A file with another signature or version is ignored; one
// that is cut short, names an index outside the archive's bitmaps or puts a
// bitmap outside its data area is ignored with a warning.
void piggy_load_custom_textures(const char* level_filename);
// Frees Piggy_replacement_data and clears the pointer. An archive entry that
// still shows custom pixels becomes the archive's paged-out entry again.
void piggy_free_replacements();

// The empty tables: name hashes, identity substitutions, the placeholder
// as entry 0 (the first step of piggy_startup).
void piggy_tables_init();
// Starts the layer; 1 when the game-data file and the sounds were found.
int piggy_startup();
void piggy_open_pigfile(const char* filename);
// Makes another archive of the same set current (same bitmaps, same order).
void piggy_switch_pigfile(const char* filename);
// Appends an entry (name at most 12 characters) and returns its index; the
// caller sets its offset and stored flags. A full table is fatal.
bitmap_ref piggy_add_bitmap(const bitmap* bm, const char* name);
// The entry registered under the name (case ignored, with its "#n" frame
// suffix), 0 when none. The name is not changed.
bitmap_ref piggy_bitmap_by_name(const char* name);
void piggy_make_bitmap_resident(bitmap_ref index);
void piggy_flush_bitmap_cache();
// Flush, then page in what the level shows.
void piggy_reload_level_textures();
void piggy_shutdown();
// In a raw bitmap every pixel 0 becomes 255 and every 255 becomes 0.
void bitmap_exchange_colors_0_255(bitmap* bm);
cfile* piggy_open_file(const char* filename);
void piggy_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Caches built from archive pixels (the merged textures) are emptied with
// the bitmap cache: their owner registers the flush here. The level's
// texture page-in registers itself as what piggy_reload_level_textures runs.
void piggy_set_cache_flush_hook(void (*hook)());
void piggy_set_level_page_in_hook(void (*hook)());
// Loading a paged-out bitmap stops the game clock meanwhile: the game's
// game_time_pause and game_time_resume, registered at start-up.
void piggy_set_clock_hooks(int (*pause)(), void (*resume)());
// Empties the caches built from archive pixels (the registered hook).
void piggy_flush_merged_textures();

// The i-th of the archive lengths of the data editions that store colours 0
// and 255 exchanged.
inline constexpr int PIGGY_EXCHANGED_LENGTHS[6] = {4920305, 4975887, 5013035,
                                                   5016544, 5018113, 5022702};
