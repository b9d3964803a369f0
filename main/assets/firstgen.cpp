// The first game's bitmap archive.
#include "main/assets/firstgen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/palette.h"
#include "graphics/rle.h"
#include "main/assets/gamedata.h"
#include "main/assets/gamefont.h"
#include "support/cfile.h"
#include "support/error.h"

// Loads the first game's pictures from its archive, either as replacements for a level's textures
// or as one named bitmap in an extra slot. Both paths read the whole file into memory, choose a
// layout by its length, find the directory and convert each bitmap's pixels to the current
// palette. The level path first builds this map from archive index to texture number, then uses
// the registered hooks to find which current bitmap each picture replaces. Its pixels share one
// block, while a named bitmap gets its own allocation. The hooks must be set and the current
// bitmap tables filled before a level's pictures are loaded.
int16_t* Piggy_first_gen_texture_map;

namespace {

// Both hooks stay null until piggy_set_first_gen_texture_hooks is called, and
// piggy_first_gen_replacement_index then answers -1 for every bitmap.
int (*Uses_old_bitmap_hook)(int) = nullptr;
uint16_t (*Convert_hook)(uint16_t) = nullptr;
bool Map_release_registered = false;
bool Replacements_release_registered = false;

constexpr const char* FAILED = "Failed loading karvane.pig";

// The whole archive; false when it is missing or cannot be read.
bool read_archive(std::vector<uint8_t>* bytes) {
  cfile* fp = cfile_open(FIRST_GEN_PIG_FILE, "rb");
  if (!fp) return false;
  // The result is kept so that the file is closed on the failure path as well.
  const int whole = cfile_read_rest(fp, bytes);
  cfile_close(fp);
  return whole != 0;
}

// The directory at the reader's position: N, M and the data area, checked
// against the tables and the file. False (logged) when refused.
struct directory {
  // Bitmaps are numbered from 1, and read_header_at subtracts 1 to reach this position.
  size_t headers;  // position of header 1
  int32_t n, m;
  size_t data_area;
};

bool read_directory(byte_reader* r, directory* d) {
  d->n = byte_read_s32(r);
  d->m = byte_read_s32(r);
  if (!byte_reader_ok(r)) {
    piggy_log("karvane.pig: the directory lies past the end of the file\n");
    return false;
  }
  // The limit is one less than the map size because index 0 is not a bitmap: 1630 map entries
  // serve bitmaps 1 to 1629.
  if (d->n < 0 || d->n > FIRST_GEN_MAP_SIZE - 1) {
    piggy_log("karvane.pig: %d bitmaps, at most %d fit\n", d->n, FIRST_GEN_MAP_SIZE - 1);
    return false;
  }
  if (d->m < 0 || d->m > FIRST_GEN_MAX_SOUNDS) {
    piggy_log("karvane.pig: %d sounds, at most %d fit\n", d->m, FIRST_GEN_MAX_SOUNDS);
    return false;
  }
  d->headers = r->pos;
  // With the directory at 1608, 2 bitmaps and 1 sound, the headers start at 1616 and the data area
  // at 1616 + 34 + 20 = 1670. Both counts were tested above, so the sum cannot be negative or
  // overflow.
  d->data_area = d->headers + static_cast<size_t>(FIRST_GEN_HEADER_SIZE) * d->n +
                 static_cast<size_t>(FIRST_GEN_SOUND_HEADER_SIZE) * d->m;
  // Covers the headers alone; piggy_read_first_gen_bitmap tests each bitmap's pixels against the
  // end of the file.
  if (d->data_area > r->size) {
    piggy_log("karvane.pig: the headers run past the end of the file\n");
    return false;
  }
  return true;
}

bool read_header_at(byte_reader* r, const directory& d, int index, uint8_t* header) {
  // Seeks every time, because reading a bitmap's pixels leaves the reader somewhere in the data
  // area. Header 3 is 34 bytes past the first.
  byte_seek(r, d.headers + static_cast<size_t>(FIRST_GEN_HEADER_SIZE) * (index - 1));
  return piggy_read_first_gen_header(header, r) != 0;
}

// A name of 8 characters fills its field with no terminator, so the output needs 9 bytes.
void header_name(const uint8_t* header, char* out) {
  std::memcpy(out, header, 8);
  out[8] = '\0';
}

// Allocates a block of its own for pixels of the given length, or places
// them in the block; null when there is no room.
uint8_t* room_for(first_gen_block* block, size_t length, int* owns) {
  if (block) {
    // Compares the remaining space instead of advancing first, so a bitmap that does not fit
    // leaves the block unchanged.
    if (static_cast<size_t>(block->end - block->next) < length) return nullptr;
    uint8_t* at = block->next;
    block->next += length;
    *owns = 0;
    return at;
  }
  *owns = 1;
  // The caller's record becomes the owner of this allocation, which is what owns tells it; pixels
  // in a block belong to the block.
  return static_cast<uint8_t*>(std::malloc(length + FIRST_GEN_ALLOCATION_SLACK));
}

}  // namespace

void piggy_set_first_gen_texture_hooks(int (*uses_old_bitmap)(int), uint16_t (*convert)(uint16_t)) {
  Uses_old_bitmap_hook = uses_old_bitmap;
  Convert_hook = convert;
}

// Only exact lengths match: 196608 is supported, 212992 has its two colours exchanged, and 200000
// is unknown.
first_gen_layout first_gen_layout_of_length(int64_t length) {
  for (int32_t l : FIRST_GEN_PIG_LENGTHS_PLAIN)
    if (length == l) return FIRST_GEN_SUPPORTED;
  for (int32_t l : FIRST_GEN_PIG_LENGTHS_EXCHANGED)
    if (length == l) return FIRST_GEN_EXCHANGED;
  for (int32_t l : FIRST_GEN_PIG_LENGTHS_OLDER)
    if (length == l) return FIRST_GEN_OLDER;
  return FIRST_GEN_UNKNOWN;
}

int piggy_first_gen_palette_load(first_gen_palette* p) {
  std::vector<uint8_t> bytes;
  // A file shorter than 768 bytes counts as missing; anything beyond that is ignored.
  const int found = cfile_read_all(FIRST_GEN_PALETTE_FILE, &bytes) && bytes.size() >= 768;
  if (found) {
    std::memcpy(p->colors, bytes.data(), 768);
    // The counters are scratch space the call asks for and are not used afterwards.
    int counters[256];
    palette_build_color_map(p->colors, p->table, counters);
  } else {
    piggy_log("No palette <%s>: the first game's pixels are kept as they are\n",
              FIRST_GEN_PALETTE_FILE);
    // Raw rows are remapped from these colours and not through the table, so giving them the
    // current palette makes source and target the same, matching the identity table used for
    // run-length data.
    std::memcpy(p->colors, Game_palette, 768);
    for (int c = 0; c < 256; c++) p->table[c] = static_cast<uint8_t>(c);
  }
  // Applied in both cases, because matching by closest colour could send the transparent index to
  // some other entry.
  p->table[255] = 255;
  return found;
}

int piggy_read_first_gen_header(uint8_t header[PIG_HEADER_SIZE], byte_reader* r) {
  uint8_t raw[FIRST_GEN_HEADER_SIZE];
  byte_read_bytes(r, raw, sizeof raw);
  if (!byte_reader_ok(r)) return 0;
  // The 18-byte form has one more byte at position 11, so everything after the height moves up by
  // one and the offset lands at byte 14, where piggy_read_first_gen_bitmap reads it.
  std::memcpy(header, raw, 11);           // name, animation byte, width, height
  header[11] = 0;                         // no size extension
  std::memcpy(header + 12, raw + 11, 6);  // flags, average colour, offset
  return 1;
}

int piggy_read_first_gen_bitmap(bitmap* bm, byte_reader* r, size_t data_area,
                                const uint8_t header[PIG_HEADER_SIZE], first_gen_block* block,
                                const first_gen_palette* palette, int exchanged) {
  // The extension byte holds the high bits, width in the low half and height in the high half: a
  // width byte of 64 with a low half of 1 gives 320. Headers converted from the first game have 0
  // there, so their sizes stop at 255.
  const int w = header[9] + ((header[11] & 0x0f) << 8);
  const int h = header[10] + ((header[11] >> 4) << 8);
  const uint8_t flags = header[12] & PIGGY_STORED_FLAGS_MASK;
  const int64_t offset = byte_load_s32(header + 14);
  char name[9];
  header_name(header, name);
  // The sign is tested first because the sum is unsigned, where a negative offset would wrap.
  if (offset < 0 || data_area + offset > r->size) {
    piggy_log("karvane.pig: bitmap %s lies past the end of the file\n", name);
    return 0;
  }
  byte_seek(r, static_cast<size_t>(data_area + offset));
  // Built in a local so that a refused bitmap leaves the caller's record as it was.
  bitmap record{};
  record.w = static_cast<int16_t>(w);
  record.h = static_cast<int16_t>(h);
  record.row_size = static_cast<int16_t>(w);
  // The average colour (which the flat-shaded substitute draws) is in the
  // first game's palette too.
  record.avg_color = palette->table[header[13]];
  record.flags = flags;
  int owns = 0;
  if (flags & BITMAP_RLE) {
    // The stored size counts its own 4 bytes, so it is read through a copy and the real reader
    // stays at the start of the data.
    byte_reader peek = *r;
    const uint32_t length = byte_read_u32(&peek);
    // One line length per row, in one byte or in two for the big form. For 64 rows the data must
    // be at least 68 or 132 bytes, counting the size field.
    const size_t table = static_cast<size_t>(h) * ((flags & BITMAP_RLE_BIG) ? 2 : 1);
    if (length < 4 + table || length > byte_reader_left(r)) {
      piggy_log("karvane.pig: bitmap %s has a bad run-length size\n", name);
      return 0;
    }
    // Recolouring may lengthen the data (a literal may become a run of one,
    // the line lengths may double): it is done in a work area with room for
    // that, and what it comes to is kept.
    std::vector<uint8_t> work(2 * static_cast<size_t>(length) + table + 8);
    byte_read_bytes(r, work.data(), length);
    bitmap staged = record;
    staged.data = work.data();
    if (rle_data_size(&staged) != length) {
      piggy_log("karvane.pig: bitmap %s has bad run-length data\n", name);
      return 0;
    }
    // The exchange comes before the recolouring because the table expects source colours in their
    // normal places, with 255 as the transparent one.
    if (exchanged && !rle_exchange_colors_0_255(&staged)) return 0;
    if (!rle_recolor(&staged, palette->table)) return 0;
    // Measured again after recolouring, since room is needed for the converted data and not for
    // the stored length.
    const uint32_t size = rle_data_size(&staged);
    uint8_t* at = room_for(block, size, &owns);
    if (!at) {
      piggy_log("karvane.pig: no room for bitmap %s\n", name);
      return 0;
    }
    std::memcpy(at, work.data(), size);
    // Taken from the staged bitmap, because recolouring can change the form of the line lengths
    // and the flags must describe the data that was copied.
    record.flags = staged.flags;
    record.data = at;
  } else {
    const size_t length = static_cast<size_t>(w) * h;
    if (length > byte_reader_left(r)) {
      piggy_log("karvane.pig: bitmap %s runs past the end of the file\n", name);
      return 0;
    }
    uint8_t* at = room_for(block, length, &owns);
    if (!at) {
      piggy_log("karvane.pig: no room for bitmap %s\n", name);
      return 0;
    }
    byte_read_bytes(r, at, length);
    record.data = at;
    // As with run-length data, the exchange must come before the remap, which treats 255 as
    // transparent.
    if (exchanged) bitmap_exchange_colors_0_255(&record);
    bitmap_remap(&record, palette->colors, 255, -1);
  }
  // Nothing can fail after room was found, so an allocation is never left without a record that
  // owns it.
  record.owns_data = static_cast<uint8_t>(owns);
  *bm = record;
  return 1;
}

int piggy_read_first_gen_texture_map(byte_reader* r) {
  // The old map goes first, so every failure below leaves the pointer null and nothing is replaced
  // from a stale map.
  piggy_free_first_gen_texture_map();
  byte_seek(r, FIRST_GEN_TEXTURE_TABLE_POSITION);
  int16_t indices[FIRST_GEN_TEXTURES];
  for (int16_t& i : indices) i = byte_read_s16(r);
  if (!byte_reader_ok(r)) {
    piggy_log("karvane.pig: the texture table is cut short\n");
    return 0;
  }
  auto* map = static_cast<int16_t*>(std::malloc(FIRST_GEN_MAP_SIZE * sizeof(int16_t)));
  if (!map) return 0;
  std::fill(map, map + FIRST_GEN_MAP_SIZE, static_cast<int16_t>(-1));
  for (int t = 0; t < FIRST_GEN_TEXTURES; t++) {
    if (indices[t] < 0 || indices[t] >= FIRST_GEN_MAP_SIZE) {
      piggy_log("karvane.pig: texture %d names bitmap %d, past the map's %d\n", t, indices[t],
                FIRST_GEN_MAP_SIZE);
      std::free(map);
      return 0;
    }
    // If several textures name the same bitmap, the last wins: textures 10 and 20 both naming
    // bitmap 7 leave 20 in entry 7.
    map[indices[t]] = static_cast<int16_t>(t);
  }
  // Published only once every entry has passed, so lookups never see a partly filled map.
  Piggy_first_gen_texture_map = map;
  if (!Map_release_registered) std::atexit(piggy_free_first_gen_texture_map);
  Map_release_registered = true;
  return 1;
}

void piggy_free_first_gen_texture_map() {
  std::free(Piggy_first_gen_texture_map);
  Piggy_first_gen_texture_map = nullptr;
}

int piggy_first_gen_replacement_index(int d) {
  if (!Piggy_first_gen_texture_map || d < 0 || d >= FIRST_GEN_MAP_SIZE) return -1;
  const int t = Piggy_first_gen_texture_map[d];
  // Negative means that no texture names this bitmap. The first hook then decides whether texture
  // t takes its picture from the old archive at all.
  if (t < 0 || !Uses_old_bitmap_hook || !Convert_hook || !Uses_old_bitmap_hook(t)) return -1;
  const int texture = Convert_hook(static_cast<uint16_t>(t));
  if (texture < 0 || texture >= NumTextures || texture >= MAX_TEXTURES) return -1;
  // The last step of the chain: archive index to old texture number, to current texture number, to
  // the bitmap that texture shows.
  const int e = Texture_bitmaps[texture];
  // The placeholder and bitmaps from outside the archive are never replaced.
  if (e <= 0 || e >= Piggy_bitmap_count) return -1;
  return e;
}

void piggy_load_first_gen_textures() {
  std::vector<uint8_t> bytes;
  if (!cfile_exist(FIRST_GEN_PIG_FILE)) {
    warning("%s", FAILED);
    return;
  }
  // The previous level's replacements are released before new ones are made, since both use the
  // same global pointer.
  piggy_free_replacements();
  if (!read_archive(&bytes)) {
    warning("%s", FAILED);
    return;
  }
  const first_gen_layout layout = first_gen_layout_of_length(static_cast<int64_t>(bytes.size()));
  if (layout == FIRST_GEN_OLDER) {
    warning(
        "Failed loading karvane.pig. karvane.pig of v1.0 and all PC shareware versions not "
        "supported.");
    return;
  }
  if (layout == FIRST_GEN_UNKNOWN) warning("Unknown size for karvane.pig");
  byte_reader r = byte_reader_over(bytes);
  // Must be read now, while the reader is at the start of the file; reading the texture map moves
  // it.
  const int32_t dir_position = byte_read_s32(&r);
  directory dir{};
  bool ok = byte_reader_ok(&r) && piggy_read_first_gen_texture_map(&r);
  if (ok) {
    if (dir_position < 0 || static_cast<size_t>(dir_position) > bytes.size()) {
      piggy_log("karvane.pig: the directory lies past the end of the file\n");
      ok = false;
    } else {
      // The texture table ends at 8 + 800 x 2 = 1608, so the reader has to be moved to the
      // directory explicitly.
      byte_seek(&r, static_cast<size_t>(dir_position));
      ok = read_directory(&r, &dir);
    }
  }
  if (!ok) {
    piggy_free_first_gen_texture_map();
    warning("%s", FAILED);
    return;
  }
  Piggy_replacement_data = static_cast<uint8_t*>(std::malloc(FIRST_GEN_REPLACEMENT_SIZE));
  if (!Piggy_replacement_data) {
    warning("%s", FAILED);
    return;
  }
  if (!Replacements_release_registered) std::atexit(piggy_free_replacements);
  Replacements_release_registered = true;
  first_gen_palette palette;
  piggy_first_gen_palette_load(&palette);
  // The block spans the whole allocation, and its next pointer advances with each bitmap, so the
  // pictures lie one after another in archive order.
  first_gen_block block{Piggy_replacement_data,
                        Piggy_replacement_data + FIRST_GEN_REPLACEMENT_SIZE};
  const int exchanged = layout == FIRST_GEN_EXCHANGED;
  for (int d = 1; d <= dir.n; d++) {
    const int e = piggy_first_gen_replacement_index(d);
    // Skipping here avoids reading headers and pixels of bitmaps that replace nothing.
    if (e < 0) continue;
    uint8_t header[PIG_HEADER_SIZE];
    if (!read_header_at(&r, dir, d, header) ||
        !piggy_read_first_gen_bitmap(&Piggy_bitmaps[e], &r, dir.data_area, header, &block, &palette,
                                     exchanged)) {
      warning("%s", FAILED);
      // Stops at the first bad bitmap. Those already replaced stay, and the two calls after the
      // loop still run for them.
      break;
    }
    Piggy_bitmap_offsets[e] = 0;
    Piggy_bitmap_stored_flags[e] = header[12] & PIGGY_STORED_FLAGS_MASK;
    // A still picture in place of an animation's frame: every frame of that
    // animation shows it.
    const char* hash = std::strchr(Piggy_bitmap_names[e], '#');
    if (hash && !(header[8] & 0x40)) {
      // For a name such as "lava#3" the stem is the 5 characters "lava#". Including the '#' keeps
      // a name like "lava2#0" from matching.
      const size_t stem = static_cast<size_t>(hash - Piggy_bitmap_names[e]) + 1;  // with '#'
      for (int i = 1; i < Piggy_bitmap_count; i++) {
        if (i == e || std::strncmp(Piggy_bitmap_names[i], Piggy_bitmap_names[e], stem) != 0)
          continue;
        // The frames can share one set of pixels because the block owns them and each record is
        // marked as not owning its data.
        Piggy_bitmaps[i] = Piggy_bitmaps[e];
        Piggy_bitmap_offsets[i] = 0;
        Piggy_bitmap_stored_flags[i] = Piggy_bitmap_stored_flags[e];
      }
    }
  }
  palette_forget_archive_name();
  piggy_flush_merged_textures();
}

bitmap_ref piggy_load_first_gen_bitmap(const char* name) {
  // Keeps extra slots above the archive's own bitmaps, so a load never overwrites one of those.
  if (Extra_bitmap_next < Piggy_bitmap_count) Extra_bitmap_next = Piggy_bitmap_count;
  const int slot = Extra_bitmap_next;
  std::vector<uint8_t> bytes;
  if (!cfile_exist(FIRST_GEN_PIG_FILE) || !read_archive(&bytes)) {
    warning("%s", FAILED);
    return 0;
  }
  if (slot >= MAX_BITMAP_FILES) return 0;
  const first_gen_layout layout = first_gen_layout_of_length(static_cast<int64_t>(bytes.size()));
  byte_reader r = byte_reader_over(bytes);
  if (layout == FIRST_GEN_UNKNOWN) warning("Unknown size for karvane.pig");
  // The older layout has no leading position and starts with the directory, so the reader is left
  // at 0 for it.
  if (layout != FIRST_GEN_OLDER) {
    const int32_t dir_position = byte_read_s32(&r);
    if (!byte_reader_ok(&r) || dir_position < 0 ||
        static_cast<size_t>(dir_position) > bytes.size()) {
      piggy_log("karvane.pig: the directory lies past the end of the file\n");
      return 0;
    }
    byte_seek(&r, static_cast<size_t>(dir_position));
  }
  directory dir{};
  if (!read_directory(&r, &dir)) return 0;
  for (int d = 1; d <= dir.n; d++) {
    uint8_t header[PIG_HEADER_SIZE];
    if (!read_header_at(&r, dir, d, header)) return 0;
    char stored[9];
    header_name(header, stored);
    // Compares at most 8 characters, so a longer requested name matches on its first 8.
    if (strncasecmp(stored, name, 8) != 0) continue;
    first_gen_palette palette;
    piggy_first_gen_palette_load(&palette);
    bitmap* bm = &Piggy_bitmaps[slot];
    // With no block given, the pixels get an allocation that belongs to this slot's record.
    if (!piggy_read_first_gen_bitmap(bm, &r, dir.data_area, header, nullptr, &palette,
                                     layout == FIRST_GEN_EXCHANGED))
      return 0;
    bm->avg_color = 0;
    Piggy_bitmap_offsets[slot] = 0;
    // Advanced only on success, so a failed load leaves the slot free for the next one.
    Extra_bitmap_next++;
    return static_cast<bitmap_ref>(slot);
  }
  piggy_log("could not find bitmap %s\n", name);
  return 0;
}

int piggy_first_gen_exit_models_present() {
  // Looks only at the file's presence and size, without reading its contents.
  return cfile_exist(FIRST_GEN_PIG_FILE) &&
         cfile_size_by_name(FIRST_GEN_PIG_FILE) == FIRST_GEN_PIG_LENGTH_EXIT_MODELS;
}
