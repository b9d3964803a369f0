#pragma once
// The first game's bitmap archive, "karvane.pig": a level of a
// first-generation mission shows the first game's own pictures for the
// textures whose picture must come from there, and the exit sequence takes
// the tunnel's textures (and, from the one edition that holds them, its
// models) from the archive when their own files are missing.
//
// The archive, little-endian, in its supported layout:
//
//   0                 i32 D, the position of the directory
//   8                 800 x i16: for first-generation texture t, the index
//                     (1..N) of its bitmap in the archive
//   D                 i32 N, the number of bitmaps (at most 1629)
//   D + 4             i32 M, the number of sounds
//   D + 8             N bitmap headers of 17 bytes: char[8] name, animation
//                     byte, width, height, flags, average colour, i32 offset
//                     from the data area
//   D + 8 + 17N       M sound headers of 20 bytes (skipped)
//   D + 8 + 17N + 20M the data area: per bitmap raw rows (width x height) or
//                     run-length data that starts with its own i32 size
//
// The file's length tells its layout and colour order (our choice of the
// lengths of the editions; the data kit writes files of these lengths):
//   - supported, colours as they are: FIRST_GEN_PIG_LENGTH_EXIT_MODELS (the
//     edition that also holds the exit tunnel's models) and 180224;
//   - supported, colours 0 and 255 stored exchanged: 212992 and 229376;
//   - the older layout (the file starts with the directory; no D and no
//     texture table), refused: 98304, 114688, 131072, 147456, 163840;
//   - any other length: warned about ("Unknown size for karvane.pig") and
//     read as the supported layout with its colours as they are.
//
// The exit-models edition holds the two 734-byte model headers (tunnel,
// destroyed tunnel) at FIRST_GEN_EXIT_HEADERS_POSITION and, straight after
// them, at FIRST_GEN_EXIT_CODE_POSITION, the tunnel's byte code followed by
// the destroyed tunnel's, between the texture table and the directory.
//
// The first game's palette: FIRST_GEN_PALETTE_FILE, a palette file (768
// bytes of 6-bit colours; what follows is not used). Pixels are converted
// from it to Game_palette, colour by colour to the closest colour, 255
// (transparent) staying 255. Without the file the pixels are kept as they
// are (logged).
//
// Replacements of a level live in Piggy_replacement_data (at most
// FIRST_GEN_REPLACEMENT_SIZE bytes of pixels) and last until the next
// level's palette load switches the bitmap archive back.
#include <cstddef>
#include <cstdint>

#include "main/assets/piggy.h"
#include "support/bytes.h"

inline constexpr const char* FIRST_GEN_PIG_FILE = "karvane.pig";
inline constexpr const char* FIRST_GEN_PALETTE_FILE = "karvane1.256";
inline constexpr int32_t FIRST_GEN_PIG_LENGTH_EXIT_MODELS = 196608;
inline constexpr int32_t FIRST_GEN_PIG_LENGTHS_PLAIN[2] = {FIRST_GEN_PIG_LENGTH_EXIT_MODELS,
                                                           180224};
inline constexpr int32_t FIRST_GEN_PIG_LENGTHS_EXCHANGED[2] = {212992, 229376};
inline constexpr int32_t FIRST_GEN_PIG_LENGTHS_OLDER[5] = {98304, 114688, 131072, 147456, 163840};
inline constexpr int32_t FIRST_GEN_EXIT_HEADERS_POSITION = 2048;
inline constexpr int32_t FIRST_GEN_EXIT_CODE_POSITION = FIRST_GEN_EXIT_HEADERS_POSITION + 2 * 734;

inline constexpr int FIRST_GEN_TEXTURES = 800;
inline constexpr int FIRST_GEN_TEXTURE_TABLE_POSITION = 8;
inline constexpr int FIRST_GEN_MAP_SIZE = 1630;
inline constexpr int FIRST_GEN_HEADER_SIZE = 17;
inline constexpr int FIRST_GEN_SOUND_HEADER_SIZE = 20;
inline constexpr int FIRST_GEN_MAX_SOUNDS = 254;
inline constexpr int FIRST_GEN_REPLACEMENT_SIZE = 300000;
// Room past a bitmap's pixels in an allocation of its own.
inline constexpr int FIRST_GEN_ALLOCATION_SLACK = 132;

enum first_gen_layout {
  FIRST_GEN_SUPPORTED = 0,
  FIRST_GEN_EXCHANGED = 1,  // supported, colours 0 and 255 exchanged
  FIRST_GEN_OLDER = 2,
  FIRST_GEN_UNKNOWN = 3,  // read as supported
};
first_gen_layout first_gen_layout_of_length(int64_t length);

// For each first-generation bitmap index the texture number whose table
// entry names it (-1 none); null while not built.
extern int16_t* Piggy_first_gen_texture_map;

// The first game's palette and the colour table built from it (source
// colour -> Game_palette index; 255 stays 255).
struct first_gen_palette {
  uint8_t colors[768];
  uint8_t table[256];
};
// Loads FIRST_GEN_PALETTE_FILE and builds the table for the current
// Game_palette; without the file (or a short one) the table is the identity
// and the result 0.
int piggy_first_gen_palette_load(first_gen_palette* p);

// Where the pixels of replaced bitmaps go: the next free byte and the end
// of the block.
struct first_gen_block {
  uint8_t* next;
  uint8_t* end;
};

// At the load of a level of a first-generation mission: the first game's
// pictures replace those of the textures that must come from its archive,
// for this level. Warnings: "Failed loading karvane.pig" (no file, no
// memory, or a file refused: counts past their tables, indices past the
// map, headers or pixels past the end, more pixels than the block holds),
// "Failed loading karvane.pig. karvane.pig of v1.0 and all PC shareware
// versions not supported." for the older layout.
void piggy_load_first_gen_textures();
// One named bitmap (name compared in its first 8 characters, case ignored)
// into the next extra slot (Extra_bitmap_next): the slot, or 0 when the
// archive is missing or refused or has no such bitmap (logged).
bitmap_ref piggy_load_first_gen_bitmap(const char* name);
// A 17-byte header at the reader's position into the 18-byte form of the
// current archive (size-extension byte 0). 0 on a short read.
int piggy_read_first_gen_header(uint8_t header[PIG_HEADER_SIZE], byte_reader* r);
// The bitmap of a header: record from the header, pixels from the data area
// (offsets from data_area within the reader's bytes) into the block (when
// given; it advances) or into an allocation of its own, colours 0 and 255
// exchanged first when `exchanged`, then converted to Game_palette (the
// average colour too). 0 (the
// record untouched) when the pixels lie past the end of the file, their
// run-length data is not sane, or the block has no room.
int piggy_read_first_gen_bitmap(bitmap* bm, byte_reader* r, size_t data_area,
                                const uint8_t header[PIG_HEADER_SIZE], first_gen_block* block,
                                const first_gen_palette* palette, int exchanged);
// Builds Piggy_first_gen_texture_map from the texture table (reader at any
// position; it is left after the table). 0, with the map freed, when the
// table is cut short or names a bitmap index outside 0..1629.
int piggy_read_first_gen_texture_map(byte_reader* r);
void piggy_free_first_gen_texture_map();
// The current Piggy_bitmaps index that the first-generation bitmap d
// replaces, or -1: none without a map, for an index outside it, for a
// bitmap no texture names, for a texture whose picture stays the current
// one, and for a converted texture past the texture table.
int piggy_first_gen_replacement_index(int d);

// The mine reader's first-generation texture rules (which textures take
// their picture from the first game's archive, and their current numbers),
// registered by the game at start-up. Without them nothing is replaced.
void piggy_set_first_gen_texture_hooks(int (*uses_old_bitmap)(int texture),
                                       uint16_t (*convert)(uint16_t word));

// 1 when "karvane.pig" is the edition that holds the exit tunnel's models
// (found, and of FIRST_GEN_PIG_LENGTH_EXIT_MODELS bytes).
int piggy_first_gen_exit_models_present();
