// The bitmap archive and the bitmap cache.
#include "main/assets/piggy.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/font.h"
#include "graphics/palette.h"
#include "graphics/rle.h"
#include "main/assets/gamedata.h"
#include "main/assets/gamefont.h"
#include "main/assets/sounddata.h"
#include "main/assets/text.h"
#include "platform/digi.h"
#include "support/args.h"
#include "support/bytes.h"
#include "support/console.h"
#include "support/error.h"
#include "support/strutil.h"

// Registers the bitmaps of an archive as records without pixels and loads the pixels on demand
// into one fixed cache block. piggy_open_pigfile builds the records, piggy_make_bitmap_resident
// fills them through load_pixels, and a full cache is flushed whole, which turns archive entries
// back into paged-out ones. An entry's file offset steers all this: 0 marks a record that paging
// and flushing leave alone, as with the placeholder and a level's custom textures.
// piggy_tables_init has to run before an archive is opened, since adding a bitmap needs the name
// hash and entry 0.
bitmap Piggy_bitmaps[MAX_BITMAP_FILES];
char Piggy_bitmap_names[MAX_BITMAP_FILES][PIGGY_NAME_SIZE];
int32_t Piggy_bitmap_offsets[MAX_BITMAP_FILES];
uint8_t Piggy_bitmap_stored_flags[MAX_BITMAP_FILES];
uint16_t Piggy_bitmap_substitutes[MAX_BITMAP_FILES];
hashtable Piggy_bitmap_hash;
int Piggy_bitmap_count;
int Extra_bitmap_next;

uint8_t* Piggy_cache;
int Piggy_cache_next;
int Piggy_cache_flush_count;

cfile* Piggy_pig_file;
char Piggy_pig_name[PIG_FILE_NAME_SIZE];
int Piggy_low_memory;
int Piggy_exchanged_colors;
uint8_t* Piggy_replacement_data;

namespace {

bool Pig_opened_once = false;
int Pig_archive_count = 0;  // bitmaps of the archive set (entries 1..N)
bool Shutdown_registered = false;
bool Hashes_ready = false;
uint8_t Bogus_pixels[64 * 64];
bool Bogus_made = false;
void (*Cache_flush_hook)() = nullptr;
void (*Level_page_in_hook)() = nullptr;
int (*Clock_pause_hook)() = nullptr;
void (*Clock_resume_hook)() = nullptr;

struct pig_bitmap_header {
  char name[9];
  uint8_t frame;
  int w, h;
  uint8_t flags;
  uint8_t avg_color;
  int32_t offset;
};

// The 18 bytes of a bitmap header.
void parse_header(pig_bitmap_header* h, const uint8_t* raw) {
  byte_reader r = byte_reader_over(raw, PIG_HEADER_SIZE);
  byte_read_bytes(&r, h->name, 8);
  h->name[8] = '\0';
  h->frame = byte_read_u8(&r);
  const int w_low = byte_read_u8(&r), h_low = byte_read_u8(&r);
  const int high = byte_read_u8(&r);  // the top four bits of each size
  // The low nibble extends the width, the high nibble the height. With low bytes 0x40 and 0x10 and
  // a high byte of 0x21, the size is 320 by 528.
  h->w = w_low + ((high & 0x0f) << 8);
  h->h = h_low + ((high >> 4) << 8);
  h->flags = byte_read_u8(&r);
  h->avg_color = byte_read_u8(&r);
  h->offset = byte_read_s32(&r);
}

void read_header(pig_bitmap_header* h, cfile* fp) {
  uint8_t raw[PIG_HEADER_SIZE];
  if (cfile_read(raw, PIG_HEADER_SIZE, 1, fp) != 1)
    error_fatal("Bitmap archive <%s> is cut short", Piggy_pig_name);
  parse_header(h, raw);
}

void entry_name(const pig_bitmap_header& h, char* out) {
  // Bit 0x40 marks an animation frame and the low six bits give its number: "door" with frame 0x43
  // is named "door#3".
  if (h.frame & 0x40)
    std::snprintf(out, PIGGY_NAME_SIZE, "%s#%d", h.name, h.frame & 0x3f);
  else
    std::snprintf(out, PIGGY_NAME_SIZE, "%s", h.name);
}

void paged_out_record(bitmap* bm, const pig_bitmap_header& h) {
  *bm = bitmap{};
  bm->w = static_cast<int16_t>(h.w);
  bm->h = static_cast<int16_t>(h.h);
  bm->row_size = static_cast<int16_t>(h.w);
  bm->flags = BITMAP_PAGED_OUT;
  // Not the bitmap's pixels, just an address inside the cache. Until BITMAP_PAGED_OUT is cleared
  // by a load, the data must not be drawn.
  bm->data = Piggy_cache;
  bm->avg_color = h.avg_color;
}

bool file_exists(const char* name) { return cfile_exist(name) != 0; }

// Demo data rule: with only the demo data installed, every archive is the
// demo archive.
const char* demo_rule(const char* name) {
  // The demo archive is chosen when both the standard archive and the requested one are missing; a
  // requested file that exists is used as it is.
  if (!file_exists("durozi.pig") && !file_exists(name)) return "v2udid.pig";
  return name;
}

void close_pig() {
  if (Piggy_pig_file) cfile_close(Piggy_pig_file);
  Piggy_pig_file = nullptr;
  // With the name cleared, piggy_switch_pigfile cannot mistake a closed archive for the current
  // one.
  Piggy_pig_name[0] = '\0';
}

// Opens and checks the archive; null when it does not open or is not one.
cfile* open_checked(const char* name) {
  cfile* fp = cfile_open(name, "rb");
  if (!fp) fp = piggy_open_file(name);
  if (!fp) return nullptr;
  if (cfile_length(fp) < 12) {
    cfile_close(fp);
    return nullptr;
  }
  // These two reads leave the file at byte 8, where read_headers expects the bitmap count.
  int32_t sig = cfile_read_int(fp);
  int32_t version = cfile_read_int(fp);
  if (std::memcmp(&sig, "TPIG", 4) != 0 || version != PIG_VERSION) {
    cfile_close(fp);
    return nullptr;
  }
  return fp;
}

int exchanged_kind(cfile* fp) {
  // The option forces the exchanged colours; otherwise the edition is recognised by the archive's
  // exact length.
  if (args_find("-macdata")) return 1;
  int length = cfile_length(fp);
  for (int l : PIGGY_EXCHANGED_LENGTHS)
    if (length == l) return 1;
  return 0;
}

// Reads the bitmap count and each header, checking them against the table
// and the file; calls `entry` for each.
template <typename F>
int read_headers(cfile* fp, const char* name, F entry) {
  int32_t n = cfile_read_int(fp);
  // One less than the table size, because entry 0 belongs to the placeholder.
  if (n < 0 || n > MAX_BITMAP_FILES - 1)
    error_fatal("Bitmap archive <%s> holds %d bitmaps; at most %d fit", name, n,
                MAX_BITMAP_FILES - 1);
  // Pixel data starts after the 12-byte file header and the bitmap headers: with 100 bitmaps, at
  // 12 + 1800 = 1812.
  int64_t data_area = 12 + static_cast<int64_t>(PIG_HEADER_SIZE) * n;
  int length = cfile_length(fp);
  if (data_area > length) error_fatal("Bitmap archive <%s> is cut short", name);
  for (int i = 0; i < n; i++) {
    pig_bitmap_header h;
    read_header(&h, fp);
    // This checks where the data starts. Whether its full length fits in the file is checked in
    // load_pixels, when the pixels are read.
    if (h.offset < 0 || data_area + h.offset > length)
      error_fatal("Bitmap %d of <%s> lies past the end of the file", i + 1, name);
    // Entries are numbered from 1, and the offset handed on is a position in the file, no longer
    // relative to the data area.
    entry(i + 1, h, static_cast<int32_t>(data_area + h.offset));
  }
  return n;
}

// Must run while the bitmap count is 0 so that the entry lands at index 0, the value
// piggy_bitmap_by_name returns for an unknown name.
void make_placeholder() {
  if (Bogus_made) return;
  Bogus_made = true;
  uint8_t blue = static_cast<uint8_t>(palette_closest_color(0, 0, 63));
  uint8_t red = static_cast<uint8_t>(palette_closest_color(63, 0, 0));
  std::memset(Bogus_pixels, blue, sizeof Bogus_pixels);
  for (int k = 0; k < 64; k++) {
    // Draws a red cross on blue. 65 * k is row k, column k; 63 + 63 * k is row k, column 63 - k,
    // so k = 1 sets pixel 126, in row 1, column 62.
    Bogus_pixels[65 * k] = red;
    Bogus_pixels[63 + 63 * k] = red;
  }
  bitmap bm{};
  bm.w = bm.h = bm.row_size = 64;
  bm.data = Bogus_pixels;
  bm.avg_color = blue;
  bitmap_ref i = piggy_add_bitmap(&bm, "bogus");
  // Offset 0 keeps a cache flush from paging out these static pixels.
  Piggy_bitmap_offsets[i] = 0;
  Piggy_bitmap_stored_flags[i] = 0;
}

// "Loading..." centred near the bottom of the current canvas.
void draw_loading_line() {
  font* f = Game_fonts[8 + Game_fonts_hires];
  if (!f || !Current_canvas) return;
  canvas_set_font(f);
  canvas_set_font_colors(palette_closest_color(20, 20, 20), -1);
  char line[128];
  std::snprintf(line, sizeof line, "%s...", Game_text[TXT_LOADING] ? Game_text[TXT_LOADING] : "");
  draw_string(font_centered_x(line), Current_canvas->bm.h - 20, line);
}

[[noreturn]] void bitmap_fatal(int j, const char* what) {
  error_fatal("Bitmap <%s> of <%s> %s", Piggy_bitmap_names[j], Piggy_pig_name, what);
}

// Loads entry j at the cache's free position. Returns false when the cache
// must be flushed first.
bool load_pixels(int j) {
  bitmap* bm = &Piggy_bitmaps[j];
  if (cfile_seek(Piggy_pig_file, Piggy_bitmap_offsets[j], 0) != 0)
    bitmap_fatal(j, "cannot be reached");
  uint8_t* dest = Piggy_cache + Piggy_cache_next;
  uint8_t flags = Piggy_bitmap_stored_flags[j];
  int64_t room = PIGGY_CACHE_SIZE - static_cast<int64_t>(Piggy_cache_next);
  int64_t left_in_file = cfile_length(Piggy_pig_file) - Piggy_bitmap_offsets[j];
  if (flags & BITMAP_RLE) {
    // The stored size counts its own four bytes, so the smallest valid value is 4 plus the line
    // table.
    int64_t size = static_cast<uint32_t>(cfile_read_int(Piggy_pig_file));
    int64_t table = static_cast<int64_t>(bm->h) * ((flags & BITMAP_RLE_BIG) ? 2 : 1);
    if (size < 4 + table) bitmap_fatal(j, "has a run-length size too small for its lines");
    if (size > left_in_file) bitmap_fatal(j, "runs past the end of the file");
    // Room for the data, for the growth of an exchanged-colour rewrite (each
    // literal may become two bytes, a line table may double) and for one
    // more bitmap of this size.
    int64_t need = Piggy_exchanged_colors ? 2 * size + table + 8 : size;
    // Refusing here what could not fit even an empty cache keeps the caller from flushing in vain.
    if (need + size >= PIGGY_CACHE_SIZE) bitmap_fatal(j, "is too large for the bitmap cache");
    if (need >= room) return false;
    bm->data = dest;
    bm->flags = flags;
    if (cfile_read(dest + 4, 1, static_cast<int>(size - 4), Piggy_pig_file) != size - 4)
      bitmap_fatal(j, "cannot be read");
    // The size field was consumed by the read above, so it is put back in front of the data, low
    // byte first, as part of the bitmap.
    for (int k = 0; k < 4; k++) dest[k] = static_cast<uint8_t>((size >> (8 * k)) & 0xff);
    if (Piggy_exchanged_colors) {
      if (!rle_exchange_colors_0_255(bm)) error_fatal("Not enough memory to load bitmaps\n");
      // Exchanging the colours can change the length, so the cache has to advance by the new size.
      size = rle_data_size(bm);
      if (size == 0) bitmap_fatal(j, "has bad run-length data");
    }
    Piggy_cache_next += static_cast<int>(size);
    // The pixels are already in place, but the bitmap is given up when a second one of its size
    // would not fit behind it. Its record now claims to be resident; that is put right by the
    // flush the caller makes on false, which pages it out again.
    if (Piggy_cache_next + size >= PIGGY_CACHE_SIZE) {
      Piggy_cache_next -= static_cast<int>(size);
      return false;
    }
    return true;
  }
  int64_t size = static_cast<int64_t>(bm->w) * bm->h;
  if (size >= PIGGY_CACHE_SIZE) bitmap_fatal(j, "is too large for the bitmap cache");
  if (size > left_in_file) bitmap_fatal(j, "runs past the end of the file");
  // A raw bitmap must end short of the cache's last byte. Nothing in the record has changed yet
  // when this returns false.
  if (Piggy_cache_next + size >= PIGGY_CACHE_SIZE) return false;
  bm->data = dest;
  bm->flags = flags;
  if (size > 0 && cfile_read(dest, 1, static_cast<int>(size), Piggy_pig_file) != size)
    bitmap_fatal(j, "cannot be read");
  Piggy_cache_next += static_cast<int>(size);
  // Done on the cached copy, so the exchange has to be repeated after each reload from the
  // archive.
  if (Piggy_exchanged_colors) bitmap_exchange_colors_0_255(bm);
  return true;
}

}  // namespace

void piggy_log(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

void piggy_set_cache_flush_hook(void (*hook)()) { Cache_flush_hook = hook; }
void piggy_set_level_page_in_hook(void (*hook)()) { Level_page_in_hook = hook; }
void piggy_set_clock_hooks(int (*pause)(), void (*resume)()) {
  Clock_pause_hook = pause;
  Clock_resume_hook = resume;
}

void piggy_flush_merged_textures() {
  if (Cache_flush_hook) Cache_flush_hook();
}

cfile* piggy_open_file(const char* filename) { return cfile_open(filename, "rb"); }

bitmap_ref piggy_add_bitmap(const bitmap* bm, const char* name) {
  if (Piggy_bitmap_count >= MAX_BITMAP_FILES)
    error_fatal("Too many bitmaps (%d)", Piggy_bitmap_count + 1);
  int i = Piggy_bitmap_count++;
  // Longer names are cut to 12 characters. The hash is given the stored name, not the caller's
  // string.
  std::snprintf(Piggy_bitmap_names[i], PIGGY_NAME_SIZE, "%.12s", name);
  hashtable_insert(&Piggy_bitmap_hash, Piggy_bitmap_names[i], i);
  // The record is copied but its pixels are not, so the caller's pixel memory has to outlive the
  // entry.
  Piggy_bitmaps[i] = *bm;
  return static_cast<bitmap_ref>(i);
}

bitmap_ref piggy_bitmap_by_name(const char* name) {
  char key[PIGGY_NAME_SIZE];
  // Null, an overlong name and a search before the tables exist give 0, the placeholder, so a
  // caller can use the result as an index without a check.
  if (!name || std::strlen(name) > PIGGY_NAME_LENGTH || !Hashes_ready) return 0;
  // The search works on a copy, which leaves the caller's string untouched.
  std::strcpy(key, name);
  int i = hashtable_search(&Piggy_bitmap_hash, key);
  return static_cast<bitmap_ref>(i < 0 ? 0 : i);
}

void piggy_open_pigfile(const char* filename) {
  close_pig();
  const char* name = demo_rule(filename);
  Piggy_pig_file = open_checked(name);
  if (!Piggy_pig_file) error_fatal("Cannot load required file <%s>", name);
  std::snprintf(Piggy_pig_name, sizeof Piggy_pig_name, "%s", name);
  Piggy_exchanged_colors = exchanged_kind(Piggy_pig_file);
  // The cache must exist before the headers are read, because each paged-out record stores its
  // address.
  if (!Piggy_cache) {
    Piggy_cache = static_cast<uint8_t*>(std::malloc(PIGGY_CACHE_SIZE));
    if (!Piggy_cache) error_fatal("Not enough memory to load bitmaps\n");
  }
  // Keeps the placeholder and drops the rest. Starting at 1 also makes the index piggy_add_bitmap
  // hands out equal the i under which the lambda stores flags and offset.
  Piggy_bitmap_count = 1;
  Pig_archive_count = read_headers(
      Piggy_pig_file, Piggy_pig_name, [](int i, const pig_bitmap_header& h, int32_t offset) {
        char name[PIGGY_NAME_SIZE];
        entry_name(h, name);
        bitmap bm;
        paged_out_record(&bm, h);
        Piggy_bitmap_stored_flags[i] = h.flags & PIGGY_STORED_FLAGS_MASK;
        Piggy_bitmap_offsets[i] = offset;
        piggy_add_bitmap(&bm, name);
      });
  Piggy_cache_next = 0;
  Pig_opened_once = true;
}

void piggy_switch_pigfile(const char* filename) {
  char name[PIG_FILE_NAME_SIZE];
  std::snprintf(name, sizeof name, "%s", filename);
  for (char* p = name; *p; p++)
    *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  const char* use = demo_rule(name);
  // With custom textures loaded the same archive is read again, since its headers are what bring
  // the overwritten entries back.
  if (strncasecmp(use, Piggy_pig_name, PIG_FILE_NAME_SIZE) == 0 && !Piggy_replacement_data) return;
  if (!Pig_opened_once) {
    piggy_open_pigfile(use);
    return;
  }
  close_pig();
  // Whatever the cache held is abandoned; the header pass below marks the archive's entries paged
  // out. Caches built from the old pixels are emptied by palette_load_named after this returns.
  Piggy_cache_next = 0;
  Piggy_pig_file = open_checked(use);
  if (!Piggy_pig_file) error_fatal("Cannot open correct version of <%s>", use);
  std::snprintf(Piggy_pig_name, sizeof Piggy_pig_name, "%s", use);
  Piggy_exchanged_colors = exchanged_kind(Piggy_pig_file);
  // The count is peeked at and the file set back to byte 8, because read_headers reads it again
  // itself.
  int32_t n = cfile_read_int(Piggy_pig_file);
  cfile_seek(Piggy_pig_file, 8, 0);
  if (n != Pig_archive_count)
    error_fatal("Cannot open correct version of <%s>: it holds %d bitmaps, not %d", use, n,
                Pig_archive_count);
  read_headers(Piggy_pig_file, Piggy_pig_name,
               [](int i, const pig_bitmap_header& h, int32_t offset) {
                 // Entries are overwritten in place and the name hash is not rebuilt. Bitmap
                 // indices held elsewhere stay valid because archives of a set share the same
                 // bitmaps in the same order.
                 entry_name(h, Piggy_bitmap_names[i]);
                 paged_out_record(&Piggy_bitmaps[i], h);
                 Piggy_bitmap_stored_flags[i] = h.flags & PIGGY_STORED_FLAGS_MASK;
                 Piggy_bitmap_offsets[i] = offset;
               });
}

void piggy_make_bitmap_resident(bitmap_ref index) {
  int i = index;
  // Entry 0, indices past the table and records without archive data need no loading and return at
  // once.
  if (i == 0 || i >= MAX_BITMAP_FILES || i >= Piggy_bitmap_count || Piggy_bitmap_offsets[i] == 0)
    return;
  int j = i;
  if (Piggy_low_memory) {
    // A substitute that is out of range or has no archive data is passed over in favour of the
    // bitmap itself.
    j = Piggy_bitmap_substitutes[i];
    if (j <= 0 || j >= Piggy_bitmap_count || Piggy_bitmap_offsets[j] == 0) j = i;
  }
  if (Piggy_bitmaps[j].flags & BITMAP_PAGED_OUT) {
    if (!Piggy_pig_file) bitmap_fatal(j, "has no open archive");
    if (Clock_pause_hook) Clock_pause_hook();
    bool flushed = false;
    // A refusal normally means the cache is full, so it is flushed and the load tried again. A
    // refusal straight after a flush is fatal, which keeps the loop from running for ever. The
    // flush also invalidates pixels made resident earlier, hence the batch rule and its counter.
    while (!load_pixels(j)) {
      if (flushed && Piggy_cache_next == 0) bitmap_fatal(j, "is too large for the bitmap cache");
      piggy_flush_bitmap_cache();
      flushed = true;
    }
    if (Clock_resume_hook) Clock_resume_hook();
  }
  // Copied on each call, even when the substitute was already resident, because a reload may have
  // put its pixels at another address.
  if (j != i) Piggy_bitmaps[i] = Piggy_bitmaps[j];
}

void piggy_flush_bitmap_cache() {
  Piggy_cache_next = 0;
  // Callers preparing several bitmaps compare this counter to learn that earlier ones were lost.
  Piggy_cache_flush_count++;
  piggy_flush_merged_textures();
  rle_cache_clear();
  for (int i = 0; i < Piggy_bitmap_count; i++) {
    // Records with offset 0 keep their pixels, which lie outside the cache. For the others the
    // real flags are overwritten here and come back from Piggy_bitmap_stored_flags on the next
    // load.
    if (Piggy_bitmap_offsets[i] > 0) {
      Piggy_bitmaps[i].flags = BITMAP_PAGED_OUT;
      Piggy_bitmaps[i].data = Piggy_cache;
    }
  }
  piggy_log("Flushing piggy bitmap cache\n");
}

void piggy_reload_level_textures() {
  piggy_flush_bitmap_cache();
  if (Level_page_in_hook) Level_page_in_hook();
}

void bitmap_exchange_colors_0_255(bitmap* bm) {
  for (int y = 0; y < bm->h; y++) {
    // Rows are row_size bytes apart, which may differ from the width; just the w visible pixels of
    // each are touched.
    uint8_t* row = bm->data + static_cast<ptrdiff_t>(y) * bm->row_size;
    for (int x = 0; x < bm->w; x++) {
      if (row[x] == 0)
        row[x] = 255;
      else if (row[x] == 255)
        row[x] = 0;
    }
  }
}

void piggy_tables_init() {
  if (!Hashes_ready) {
    hashtable_init(&Piggy_bitmap_hash, MAX_BITMAP_FILES);
    hashtable_init(&Piggy_sound_hash, MAX_SOUND_FILES);
    Hashes_ready = true;
  }
  piggy_sounds_clear();
  // Identity to begin with, so low-memory mode loads the bitmap itself until a substitute is
  // entered.
  for (int i = 0; i < MAX_BITMAP_FILES; i++) Piggy_bitmap_substitutes[i] = static_cast<uint16_t>(i);
  Piggy_bitmap_count = 0;
  Bogus_made = false;
  // Comes last: it needs the hash ready, the count at 0 and Bogus_made cleared.
  make_placeholder();
}

int piggy_startup() {
  piggy_tables_init();
  Piggy_low_memory = args_find("-lowmem") && !args_find("-nolowmem");
  if (Piggy_low_memory) Sound_use_alt_table = 1;
  draw_loading_line();
  piggy_open_pigfile(file_exists("durozi.pig") ? "durozi.pig" : "v2udid.pig");
  int ham_ok = piggy_read_ham();
  // From version 3 of the game data the sounds are in a file of their own; for older versions the
  // game data's result stands for both.
  int snd_ok = ham_ok;
  if (ham_ok && Piggy_ham_version >= 3) snd_ok = piggy_read_sound_file();
  if (!Shutdown_registered) {
    Shutdown_registered = true;
    std::atexit(piggy_shutdown);
  }
  piggy_log("HamOk=%d SndOk=%d\n", ham_ok, snd_ok);
  return ham_ok && snd_ok;
}

void piggy_shutdown() {
  close_pig();
  std::free(Piggy_cache);
  Piggy_cache = nullptr;
  piggy_sounds_free();
  if (Hashes_ready) {
    hashtable_free(&Piggy_bitmap_hash);
    hashtable_free(&Piggy_sound_hash);
    Hashes_ready = false;
  }
  // Archive entries lose their pointers into the freed cache. Entries with offset 0 keep theirs,
  // since their pixels were not in it.
  for (int i = 0; i < Piggy_bitmap_count; i++)
    if (Piggy_bitmap_offsets[i] > 0) Piggy_bitmaps[i].data = nullptr;
  // Makes the next piggy_switch_pigfile do a full open, which allocates the cache and registers
  // the names anew.
  Pig_opened_once = false;
}

// ---- A level's custom textures ----------------------------------------------

namespace {

// What a custom texture took the place of, put back should the archive not
// have been switched when the block goes.
struct replaced_entry {
  int index;
  bitmap record;
  // Saved because the live offset is 0 while custom pixels are shown.
  int32_t offset;
};
std::vector<replaced_entry> Custom_replaced;
size_t Replacement_size = 0;
bool Replacements_registered = false;

constexpr size_t POG_NAME_SIZE = 128;

void register_replacement_release() {
  if (Replacements_registered) return;
  Replacements_registered = true;
  std::atexit(piggy_free_replacements);
}

// The record of custom texture k; false when its pixels lie outside the data
// area of `size` bytes at `block`.
bool custom_record(const pig_bitmap_header& h, const uint8_t* block, size_t size, bitmap* bm) {
  *bm = bitmap{};
  bm->w = static_cast<int16_t>(h.w);
  bm->h = static_cast<int16_t>(h.h);
  bm->row_size = static_cast<int16_t>(h.w);
  bm->flags = h.flags & PIGGY_STORED_FLAGS_MASK;
  bm->avg_color = h.avg_color;
  // An offset equal to the size passes: it is the end of the area, where a bitmap without pixels
  // may lie.
  if (h.offset < 0 || static_cast<size_t>(h.offset) > size) return false;
  const size_t left = size - static_cast<size_t>(h.offset);
  bm->data = const_cast<uint8_t*>(block) + h.offset;
  if (!(bm->flags & BITMAP_RLE)) return static_cast<size_t>(h.w) * static_cast<size_t>(h.h) <= left;
  if (left < 4) return false;
  // The leading size includes itself and the line table, so 64 lines with one-byte entries need at
  // least 68 bytes, and the whole must fit in what is left of the block.
  const size_t total = byte_load_u32(bm->data);
  const size_t table = static_cast<size_t>(h.h) * ((bm->flags & BITMAP_RLE_BIG) ? 2 : 1);
  return total >= 4 + table && total <= left;
}

}  // namespace

void piggy_free_replacements() {
  bool restored = false;
  if (Piggy_replacement_data) {
    const uint8_t* end = Piggy_replacement_data + Replacement_size;
    for (const replaced_entry& e : Custom_replaced) {
      bitmap& bm = Piggy_bitmaps[e.index];
      // An entry pointing outside the block has already been replaced, for instance by an archive
      // switch, and must keep its newer record. The end itself counts as inside because an empty
      // bitmap may point there. For an index listed twice, the first saved record, the original,
      // is restored and the second is skipped here.
      if (bm.data < Piggy_replacement_data || bm.data > end) continue;
      bm = e.record;
      Piggy_bitmap_offsets[e.index] = e.offset;
      // The saved record may point at cache bytes that have since been reused, so an archive entry
      // returns paged out, not resident.
      if (e.offset > 0) {
        bm.flags = BITMAP_PAGED_OUT;
        bm.data = Piggy_cache;
      }
      restored = true;
    }
  }
  // What was built from the custom pixels goes with them.
  if (restored) {
    piggy_flush_merged_textures();
    rle_cache_clear();
  }
  Custom_replaced.clear();
  std::free(Piggy_replacement_data);
  Piggy_replacement_data = nullptr;
  Replacement_size = 0;
}

void piggy_load_custom_textures(const char* level_filename) {
  // Goes first, so a level without custom textures, or with a rejected file, does not keep the
  // previous level's.
  piggy_free_replacements();
  char name[POG_NAME_SIZE];
  std::vector<uint8_t> bytes;
  if (!filename_set_short_extension(name, sizeof name, level_filename, ".POG") ||
      !cfile_read_all(name, &bytes)) {
    register_replacement_release();
    return;
  }
  byte_reader r = byte_reader_over(bytes);
  uint8_t signature[4];
  byte_read_bytes(&r, signature, sizeof signature);
  const int32_t version = byte_read_s32(&r);
  if (!byte_reader_ok(&r) || std::memcmp(signature, "KPOG", 4) != 0 || version != POG_VERSION)
    return;
  const int32_t n = byte_read_s32(&r);
  // Each bitmap takes 2 bytes of index and 18 of header, so 10 bitmaps need at least 200 bytes.
  // Checking this first bounds the vectors made below.
  if (!byte_reader_ok(&r) || n < 0 || n > MAX_BITMAP_FILES - 1 ||
      static_cast<size_t>(n) * (2 + PIG_HEADER_SIZE) > byte_reader_left(&r)) {
    warning("Custom textures <%s> are cut short or hold too many bitmaps; not loaded", name);
    return;
  }
  std::vector<int> indices(static_cast<size_t>(n));
  for (int& index : indices) {
    index = byte_read_u16(&r);
    if (index < 1 || index >= Piggy_bitmap_count) {
      warning("Custom textures <%s> replace bitmap %d, which the archive does not hold", name,
              index);
      return;
    }
  }
  std::vector<pig_bitmap_header> headers(static_cast<size_t>(n));
  for (pig_bitmap_header& h : headers) {
    uint8_t raw[PIG_HEADER_SIZE];
    byte_read_bytes(&r, raw, sizeof raw);
    parse_header(&h, raw);
  }
  // Indices and headers have been consumed, so what remains is the data area that the header
  // offsets count from.
  const size_t size = byte_reader_left(&r);
  // At least one byte is requested, so an empty data area still gives a non-null block; the
  // pointer doubles as the mark that custom textures are loaded.
  uint8_t* block = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
  if (!block) error_fatal("Not enough memory to load bitmaps\n");
  byte_read_bytes(&r, block, size);
  // Records are checked in full before the tables change, so a bad bitmap rejects the whole file
  // and leaves the archive's entries as they were.
  std::vector<bitmap> records(static_cast<size_t>(n));
  for (size_t k = 0; k < records.size(); k++)
    if (!custom_record(headers[k], block, size, &records[k])) {
      warning("Custom texture %zu of <%s> lies outside its data area; not loaded", k, name);
      std::free(block);
      return;
    }
  // From here the block belongs to the global pointer and is released by piggy_free_replacements.
  Piggy_replacement_data = block;
  Replacement_size = size;
  for (size_t k = 0; k < records.size(); k++) {
    const int i = indices[k];
    // The old record and offset must be saved before the two lines below overwrite them.
    Custom_replaced.push_back({i, Piggy_bitmaps[i], Piggy_bitmap_offsets[i]});
    Piggy_bitmaps[i] = records[k];
    // Offset 0 makes the entry permanent: it is neither loaded from the archive nor paged out by a
    // flush.
    Piggy_bitmap_offsets[i] = 0;
  }
  piggy_log("Custom textures <%s>: %d bitmaps\n", name, n);
  // The next palette load with an archive flag then counts as a new archive, and
  // piggy_switch_pigfile rereads the headers even if the name is the same.
  palette_forget_archive_name();
  // Merged textures and expanded run-length data may still come from the bitmaps just replaced.
  piggy_flush_merged_textures();
  rle_cache_clear();
  register_replacement_release();
}
