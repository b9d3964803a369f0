// The movie layer.
#include "main/menus/movie.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/blit.h"
#include "graphics/draw.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "main/assets/gamefont.h"
#include "main/assets/text.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/songs.h"
#include "main/menus/subtitles.h"
#include "main/mine/soundobj.h"
#include "movie/mvelib.h"
#include "movie/mveplay.h"
#include "platform/digi.h"
#include "platform/display.h"
#include "platform/key.h"
#include "support/args.h"
#include "support/bytes.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/error.h"
#include "support/strutil.h"

// Finds a movie by name in up to four library files, hands the positioned file to the decoder and
// presents the decoded frames, either in a blocking full-screen loop or one step at a time.
// Opening a library keeps just its directory in Movie_libraries; a later lookup reopens the
// library file and seeks to the movie's offset. The decoder reads, draws and sets colours through
// callbacks, so these are registered before a movie begins. Movie_libraries, Robot_movie_offset
// and Robot_movie_file carry state between calls, and an InitRobotMovie that returned 1 needs a
// robot_movie_end to close its file.
movie_library* Movie_libraries[MOVIE_LIBRARY_SLOTS];
char Movie_library_names[3][MOVIE_NAME_SIZE] = {"intro-l.mvl", "other-l.mvl", "robots-l.mvl"};
int Robot_movies_resolution = 0;
char Alternate_data_dir[40] = ".";
int Robot_movie_offset = 0;

namespace {

// Non-null only between a successful InitRobotMovie and robot_movie_end; stepping and ending both
// test it, so they do nothing without a running movie.
cfile* Robot_movie_file = nullptr;
// Keeps the exit handler registered once even if movie_libraries_init runs again.
bool Close_registered = false;

// The font of the pause text and the subtitles: "font3-1.fnt", or its
// high-resolution twin.
constexpr int MOVIE_FONT = 8;

// Tells the decoder success or failure, not a byte count: a short read is a failure.
int movie_file_read(void* handle, void* buffer, unsigned count) {
  return cfile_read(buffer, 1, static_cast<int>(count), static_cast<cfile*>(handle)) ==
         static_cast<int>(count);
}
void* movie_mem_alloc(unsigned size) { return std::malloc(size); }
void movie_mem_free(void* memory) { std::free(memory); }

// The entries start zeroed, and there is at least one even for a count of 0, so the pointer is
// usable for an empty library. The caller owns the result and releases it with library_free.
movie_library* library_new(const char* filename, int count) {
  auto* lib = new movie_library;
  str_copy(lib->filename, sizeof lib->filename, filename);
  lib->count = count;
  lib->entries = new movie_library_entry[count > 0 ? count : 1]{};
  return lib;
}

void library_free(movie_library* lib) {
  if (!lib) return;
  delete[] lib->entries;
  delete lib;
}

// "KMVL": the count, then 17-byte entries (a 13-byte name, an int32
// length); the movies follow the directory back to back.
movie_library* read_kmvl(const char* filename, cfile* fp) {
  const int file_length = cfile_length(fp);
  uint8_t head[4];
  if (cfile_read(head, 1, 4, fp) != 4) return nullptr;
  const int32_t count = byte_load_s32(head);
  // The directory has to fit behind the 8 bytes of signature and count: 3 movies need 51 bytes
  // more, so a file shorter than 59 bytes is refused before anything is allocated for it.
  if (count < 0 || count > MOVIE_LIBRARY_MAX_ENTRIES ||
      static_cast<int64_t>(count) * 17 > file_length - 8) {
    warning("Movie library <%s> has a bad directory (%d movies)", filename, count);
    return nullptr;
  }
  std::vector<uint8_t> directory(static_cast<size_t>(count) * 17);
  if (cfile_read(directory.data(), 1, static_cast<int>(directory.size()), fp) !=
      static_cast<int>(directory.size())) {
    warning("Movie library <%s> has a bad directory (%d movies)", filename, count);
    return nullptr;
  }
  movie_library* lib = library_new(filename, count);
  byte_reader r = byte_reader_over(directory);
  // The directory stores lengths only, so each offset is the sum of what comes before. With 2
  // movies the first starts at 8 + 34 = 42, and if it is 100 bytes long the second starts at 142.
  // The total is 64-bit so that adding a large length cannot wrap before it is compared with the
  // file length.
  int64_t offset = 8 + 17 * static_cast<int64_t>(count);
  for (int i = 0; i < count; i++) {
    movie_library_entry& e = lib->entries[i];
    byte_read_field_string(&r, MOVIE_NAME_SIZE, e.name, sizeof e.name);
    e.length = byte_read_s32(&r);
    // Fits 32 bits, since the checks so far have kept the offset within the file length.
    e.offset = static_cast<int32_t>(offset);
    if (e.length < 0 || offset + e.length > file_length) {
      warning("Movie library <%s>: movie <%s> reaches past the end of the file", filename, e.name);
      // The half-filled library is known only here, so it has to be freed before giving up.
      library_free(lib);
      return nullptr;
    }
    offset += e.length;
  }
  return lib;
}

// A hog archive after its "KHF": entries of a 13-byte name, an int32 length
// and the data, at most MOVIE_LIBRARY_HOG_ENTRIES of them.
movie_library* read_hog(const char* filename, cfile* fp) {
  const int file_length = cfile_length(fp);
  // The archive holds no entry count, so the entries gather here and are copied once the number is
  // known.
  movie_library_entry found[MOVIE_LIBRARY_HOG_ENTRIES];
  int n = 0;
  while (n < MOVIE_LIBRARY_HOG_ENTRIES) {
    uint8_t field[MOVIE_NAME_SIZE];
    // A missing or partial name is the normal end of the archive.
    if (cfile_read(field, 1, MOVIE_NAME_SIZE, fp) != MOVIE_NAME_SIZE) break;
    uint8_t length[4];
    if (cfile_read(length, 1, 4, fp) != 4)
      error_fatal("error reading movie library <%s>", filename);
    movie_library_entry& e = found[n];
    byte_reader r = byte_reader_over(field, sizeof field);
    byte_read_field_string(&r, MOVIE_NAME_SIZE, e.name, sizeof e.name);
    e.length = byte_load_s32(length);
    // The file now stands behind the name and length, which is the first byte of the movie's data.
    e.offset = cfile_tell(fp);
    // Subtracting from the file length avoids the overflow that adding a huge length to the offset
    // could cause.
    if (e.length < 0 || e.length > file_length - e.offset) {
      warning("Movie library <%s>: movie <%s> reaches past the end of the file", filename, e.name);
      return nullptr;
    }
    n++;
    // Skips the data so that the next read meets the following entry's name.
    cfile_seek(fp, e.length, SEEK_CUR);
  }
  movie_library* lib = library_new(filename, n);
  std::memcpy(lib->entries, found, sizeof(movie_library_entry) * static_cast<size_t>(n));
  return lib;
}

// The index of the movie in the slot's library, or -1.
int movie_library_find(int slot, const char* name) {
  const movie_library* lib = Movie_libraries[slot];
  if (!lib || lib->count <= 0) return -1;
  // With duplicate names in one library the first entry wins.
  for (int i = 0; i < lib->count; i++)
    if (str_icmp(lib->entries[i].name, name) == 0) return i;
  return -1;
}

// The decoder reads the game's archive files, draws into the current
// canvas and sets Game_palette.
void movie_register_callbacks() {
  mve_set_allocator(movie_mem_alloc, movie_mem_free);
  mve_set_reader(movie_file_read);
  mve_set_frame_sink(movie_show_frame);
  mve_set_palette_sink(movie_set_palette);
}

// Draws the subtitles and presents one shown frame; 2 when Escape ends the
// movie, else 0.
int movie_frame_shown(int frame) {
  // The subtitles go on top of the decoded frame and the palette is set before the update, so
  // picture, text and colours appear together.
  subtitles_draw(frame);
  screen_palette_set(Game_palette);
  screen_update();
  // Takes at most one key per frame; a key other than Escape or Pause is dropped.
  const int key = key_get_buffered();
  if (key == KEY_ESC) return 2;
  if (key == KEY_PAUSE) {
    mve_clock_hold();
    movie_pause_message(Game_text[TXT_PAUSED_PRESS_A_KEY]);
    key_wait_for_key();
  }
  return 0;
}

}  // namespace

movie_library* movie_library_open(const char* filename) {
  cfile* fp = cfile_open(filename, "rb");
  if (!fp) return nullptr;
  char signature[4] = {};
  movie_library* lib = nullptr;
  if (cfile_read(signature, 1, 4, fp) == 4) {
    if (std::memcmp(signature, "KMVL", 4) == 0) {
      lib = read_kmvl(filename, fp);
    } else if (std::memcmp(signature, "KHF", 3) == 0) {
      // The hog signature is three bytes but four were read, so this steps back to the first byte
      // of the first entry's name.
      cfile_seek(fp, -1, SEEK_CUR);
      lib = read_hog(filename, fp);
    }
  }
  // The library keeps names and offsets, not the open file; movie_open_from_libraries opens it
  // again by name.
  cfile_close(fp);
  if (lib) lib->flags = 0;
  return lib;
}

void movie_library_close(int slot) {
  if (slot < 0 || slot >= MOVIE_LIBRARY_SLOTS) return;
  // An empty slot is fine here, as library_free accepts null. Clearing the slot afterwards makes a
  // second close harmless, for instance the one at exit.
  library_free(Movie_libraries[slot]);
  Movie_libraries[slot] = nullptr;
}

void movie_libraries_close_all() {
  for (int i = 0; i < MOVIE_LIBRARY_SLOTS; i++) movie_library_close(i);
}

void movie_library_init(char* filename, int slot, int robot, int required) {
  if (slot < 0 || slot >= MOVIE_LIBRARY_SLOTS) return;
  // The old library goes first, so the slot is empty on every return that opens nothing.
  movie_library_close(slot);
  char* dot = std::strchr(filename, '.');
  // The resolution letter is the character before the first dot: the last "l" in "intro-l.mvl". It
  // is changed inside the caller's buffer, which therefore has to be writable.
  char* letter = dot && dot > filename ? dot - 1 : nullptr;
  if (args_find("-nomovies")) return;
  // Robot movies follow the menu resolution, the others Movie_hires.
  if (letter && (robot ? Menu_hires : Movie_hires)) *letter = 'h';
  auto try_open = [&]() -> movie_library* {
    if (movie_library* lib = movie_library_open(filename)) return lib;
    char alternate[sizeof Alternate_data_dir + 100];
    if (std::snprintf(alternate, sizeof alternate, "%s%s", Alternate_data_dir, filename) >=
        static_cast<int>(sizeof alternate))
      return nullptr;
    movie_library* lib = movie_library_open(alternate);
    if (lib) {
      // The path that worked replaces the plain name, because later lookups reopen the library by
      // this field.
      str_copy(lib->filename, sizeof lib->filename, alternate);
      lib->flags |= MOVIE_LIBRARY_ALTERNATE;
    }
    return lib;
  };
  movie_library* lib = try_open();
  if (!lib) {
    // Only a name ending in "h" or "l" before the dot has a twin to try.
    if (!letter || (*letter != 'h' && *letter != 'l')) {
      if (required) warning("Cannot open movie file <%s>", filename);
      return;
    }
    *letter = *letter == 'h' ? 'l' : 'h';
    lib = try_open();
    if (!lib) {
      if (required) {
        *letter = '*';
        warning("Cannot open any movie file <%s>", filename);
      }
      return;
    }
  }
  Movie_libraries[slot] = lib;
  // Reads the letter after any swap: if "robots-h.mvl" was missing and "robots-l.mvl" opened, the
  // result is 1.
  if (robot) Robot_movies_resolution = letter && *letter == 'h' ? 2 : 1;
}

void movie_libraries_init() {
  for (int i = 0; i < 3; i++)
    movie_library_init(Movie_library_names[i], i,
                       str_nicmp(Movie_library_names[i], "robot", 5) == 0, 1);
  movie_library_close(MOVIE_LIBRARY_SLOT_MISSION);
  if (!Close_registered) {
    Close_registered = true;
    std::atexit(movie_libraries_close_all);
  }
}

void movie_library_init_mission(const char* filename) {
  // movie_library_init rewrites the letter in place, so it gets a copy and the caller's name stays
  // as it was.
  char name[MOVIE_NAME_SIZE + 1];
  str_copy(name, sizeof name, filename);
  movie_library_init(name, MOVIE_LIBRARY_SLOT_MISSION, 1, 0);
}

cfile* movie_open_from_libraries(const char* name, int required) {
  // The mission slot comes last, so a mission movie with the same name as one in a standard
  // library is not reached.
  for (int slot = 0; slot < MOVIE_LIBRARY_SLOTS; slot++) {
    const int i = movie_library_find(slot, name);
    if (i < 0) continue;
    const movie_library* lib = Movie_libraries[slot];
    const bool alternate = lib->flags & MOVIE_LIBRARY_ALTERNATE;
    if (alternate) songs_stop();
    cfile* fp = cfile_open(lib->filename, "rb");
    // The library was opened a moment ago; a second try is all the
    // request for the disc gets.
    if (!fp && required && alternate) {
      console_print(0, "STUB: movie: request_cd\n");
      fp = cfile_open(lib->filename, "rb");
    }
    // A library that lists the movie but cannot be reopened ends the search; later slots are not
    // tried.
    if (!fp) return nullptr;
    cfile_seek(fp, lib->entries[i].offset, SEEK_SET);
    Robot_movie_offset = lib->entries[i].offset;
    return fp;
  }
  return nullptr;
}

void movie_show_frame(unsigned char* pixels, int buffer_width, int buffer_height, int source_x,
                      int source_y, int, int, int destination_x, int destination_y) {
  if (!Current_canvas || buffer_width <= 0 || buffer_height <= 0) return;
  bitmap source;
  bitmap_init(&source, BITMAP_LINEAR, 0, 0, buffer_width, buffer_height, buffer_width, pixels);
  // Copies from the source corner to the buffer's far edges, whatever width and height the decoder
  // passes: a 640-wide buffer with source_x 40 gives 600 columns.
  bitmap_blit_rect_clipped(buffer_width - source_x, buffer_height - source_y, destination_x,
                           destination_y, source_x, source_y, &source, &Current_canvas->bm);
}

void movie_set_palette(unsigned char* colours, int first, int count) {
  if (count <= 0 || first < 0 || first + count > 256) return;
  // Entries 0 and 255 (bytes 765 to 767) are preset before the copy, so a movie whose range
  // includes them overrides these values.
  Game_palette[0] = Game_palette[1] = Game_palette[2] = 0;
  Game_palette[765] = Game_palette[766] = Game_palette[767] = 50;
  // `colours` is a full table indexed like Game_palette, not a packed range: first 16 and count 32
  // copy bytes 48 to 143 to the same place.
  std::memcpy(Game_palette + 3 * first, colours + 3 * first, 3 * static_cast<size_t>(count));
}

void movie_pause_message(const char* text) {
  canvas_select(nullptr);
  canvas_set_font(Game_fonts[MOVIE_FONT + (Game_fonts_hires ? 1 : 0)]);
  int w = 0, h = 0, average = 0;
  font_string_size(text, &w, &h, &average);
  // On a 320 x 200 canvas a 100 x 20 text starts at (110, 90), and with a margin of 10 the box
  // covers 100 to 219 across and 80 to 119 down.
  const int x0 = (Current_canvas->bm.w - w) / 2, y0 = (Current_canvas->bm.h - h) / 2;
  const int m = Art_hires ? 20 : 10;
  canvas_set_color(0);
  draw_rect(x0 - m, y0 - m, x0 + w + m - 1, y0 + h + m - 1);
  // The text uses entry 255 and the box entry 0, which movie_set_palette presets to grey and
  // black, so both show up unless the movie redefines them.
  canvas_set_font_colors(255, -1);
  draw_string(FONT_CENTERED, y0, text);
  screen_update();
}

int RunMovie(const char* name, int hires, int required, int x, int y) {
  cfile* fp = movie_open_from_libraries(name, required);
  if (!fp) {
    if (required) console_print(0, "movie: RunMovie: Cannot open movie <%s>\n", name);
    return 0;
  }
  // Follows the opening of the file, so a missing movie leaves the video mode alone.
  video_set_mode(hires ? screen_mode_make(640, 480) : SCREEN_MODE_320x200);
  canvas_select(nullptr);
  movie_register_callbacks();
  if (mve_movie_begin(fp, x, y, 0) != 0) {
    cfile_close(fp);
    return 0;
  }
  // Tests the real screen width too, so the large fonts are used only if the 640-wide mode is in
  // effect.
  Game_fonts_hires = Game_fonts_hires_available && hires && Screen && Screen->width == 640 ? 1 : 0;
  int result = 1;
  // The frame number starts at 0 and rises once per shown frame; subtitles_draw depends on it.
  for (int frame = 0; mve_movie_advance() == 0; frame++) {
    if (movie_frame_shown(frame) == 2) {
      result = 2;
      break;
    }
  }
  // The decoder reads through this file, so it finishes before the file is closed.
  mve_movie_finish();
  cfile_close(fp);
  Screen_mode_current = -1;
  return result;
}

int play_movie(const char* name, int required) {
  if (args_find("-nomovies")) return 0;
  char movie[16];
  if (!name || std::strlen(name) >= sizeof movie) return 0;
  str_copy(movie, sizeof movie, name);
  if (!std::strchr(movie, '.')) {
    // A name without a dot may have 11 characters: 11 + 4 fills 15 and leaves room for the
    // terminator, while 12 is refused.
    if (std::strlen(movie) + 4 >= sizeof movie) return 0;
    std::strcat(movie, ".mve");
  }
  // Empties the key buffer first, so an Escape already waiting skips the movie before sound or
  // music is touched.
  bool escape = false;
  while (key_buffer_has_key()) escape |= key_get_buffered() == KEY_ESC;
  if (escape) return 2;
  sound_kill_all_objects();
  songs_stop();
  // The game's sound is shut down before the decoder's is enabled, and started again after the
  // movie unless "-nosound" is given.
  sound_close();
  const bool nosound = args_find("-nosound");
  mve_sound_enable(nosound ? -1 : 1);
  const int result = RunMovie(movie, Movie_hires, required, -1, -1);
  if (!nosound) sound_init();
  Screen_mode_current = -1;
  return result;
}

int InitRobotMovie(const char* name) {
  if (args_find("-nomovies")) return 0;
  console_print(0, "RoboFile=%s\n", name);
  mve_sound_enable(-1);
  // Without a full-screen movie earlier in the run nothing has registered
  // the decoder's callbacks yet.
  movie_register_callbacks();
  Robot_movie_file = movie_open_from_libraries(name, 1);
  if (!Robot_movie_file) {
    warning("movie: InitRobotMovie: Cannot open movie file <%s>", name);
    return 0;
  }
  // robot_movie_step restarts the movie at these same positions, so the two places have to change
  // together.
  const int failed = Art_hires ? mve_movie_begin(Robot_movie_file, 280, 200, 0)
                               : mve_movie_begin(Robot_movie_file, 140, 80, 0);
  if (failed) {
    cfile_close(Robot_movie_file);
    Robot_movie_file = nullptr;
    return 0;
  }
  console_print(0, "RoboFilePos=%d!\n", cfile_tell(Robot_movie_file));
  return 1;
}

int robot_movie_step() {
  if (!Robot_movie_file) return 1;
  const int ended = mve_movie_advance();
  screen_palette_set(Game_palette);
  // The step that meets the end shows no new frame: it rewinds to the movie's first byte and
  // begins again, and the next step decodes the first frame.
  if (ended) {
    cfile_seek(Robot_movie_file, Robot_movie_offset, SEEK_SET);
    mve_movie_begin(Robot_movie_file, Art_hires ? 280 : 140, Art_hires ? 200 : 80, 0);
  }
  return 1;
}

void robot_movie_end() {
  if (!Robot_movie_file) return;
  mve_movie_finish();
  cfile_close(Robot_movie_file);
  Robot_movie_file = nullptr;
}
