// kvx-mveplay: plays a ".mve" movie, or a movie of a ".mvl" library, in a
// window with its sound, through the game's movie decoder; lists a library.
//   kvx-mveplay [-nosound] [-loop] [-frames N] FILE.mve
//   kvx-mveplay [-nosound] [-loop] [-frames N] LIBRARY.mvl [MOVIE]
//   kvx-mveplay -list LIBRARY.mvl
// The window is the movie's size times the game's window scale
// (KVX_WINDOW_SCALE, else the largest scale up to 3 that fits the desktop).
// Escape or closing the window stops; P pauses and resumes.
#include "movie/mveplay.h"

#include <SDL.h>
#include <strings.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/standins/settings.h"
#include "support/bytes.h"

namespace {

SDL_Surface* Screen = nullptr;
SDL_Color Colours[256];
bool Palette_dirty = false;
int Frames_shown = 0;
int Scale = 1;
int Screen_w = 0, Screen_h = 0;  // the movie's size in the window

int read_file(void* handle, void* destination, unsigned count) {
  return std::fread(destination, 1, count, static_cast<FILE*>(handle)) == count;
}
void* alloc(unsigned size) { return std::malloc(size); }
void release(void* memory) { std::free(memory); }

void set_palette(unsigned char* colours, int first, int count) {
  for (int i = first; i < first + count; i++) {
    Colours[i].r = Uint8(colours[3 * i] << 2);
    Colours[i].g = Uint8(colours[3 * i + 1] << 2);
    Colours[i].b = Uint8(colours[3 * i + 2] << 2);
  }
  Palette_dirty = true;
}

// Fills the s x s block of window pixel (x, y) with the colour c of
// `bytes` bytes.
void put_block(int x, int y, int s, Uint32 c, int bytes) {
  for (int k = 0; k < s; k++) {
    auto* row =
        static_cast<uint8_t*>(Screen->pixels) + static_cast<ptrdiff_t>(y * s + k) * Screen->pitch;
    for (int j = 0; j < s; j++) {
      uint8_t* d = row + static_cast<ptrdiff_t>(x * s + j) * bytes;
      if (bytes == 2)
        *reinterpret_cast<uint16_t*>(d) = uint16_t(c);
      else
        *d = uint8_t(c);
    }
  }
}

void show_frame(unsigned char* pixels, int bw, int bh, int sx, int sy, int w, int h, int dx,
                int dy) {
  if (!Screen) {
    const int sw = Mve_screen_width > 0 ? Mve_screen_width : bw;
    const int sh = Mve_screen_height > 0 ? Mve_screen_height : bh;
    Scale = setting_window_scale(sw, sh);
    Screen = SDL_SetVideoMode(sw * Scale, sh * Scale, Mve_true_colour ? 16 : 8, SDL_SWSURFACE);
    if (!Screen) {
      std::fprintf(stderr, "kvx-mveplay: no %dx%d video mode: %s\n", sw * Scale, sh * Scale,
                   SDL_GetError());
      std::exit(1);
    }
    Screen_w = sw;
    Screen_h = sh;
    SDL_WM_SetCaption("kvx-mveplay", nullptr);
  }
  if (Palette_dirty && !Mve_true_colour) {
    SDL_SetColors(Screen, Colours, 0, 256);
    Palette_dirty = false;
  }
  SDL_LockSurface(Screen);
  const int bytes = Screen->format->BytesPerPixel;
  for (int y = 0; y < h; y++) {
    int ty = dy + y;
    if (ty < 0 || ty >= Screen_h) continue;
    for (int x = 0; x < w; x++) {
      int tx = dx + x;
      if (tx < 0 || tx >= Screen_w) continue;
      size_t at = size_t(sy + y) * size_t(bw) + size_t(sx + x);
      if (Mve_true_colour) {
        uint16_t v = reinterpret_cast<uint16_t*>(pixels)[at];
        put_block(tx, ty, Scale,
                  SDL_MapRGB(Screen->format, Uint8((v >> 10 & 31) << 3), Uint8((v >> 5 & 31) << 3),
                             Uint8((v & 31) << 3)),
                  bytes);
      } else {
        put_block(tx, ty, Scale, pixels[at], bytes);
      }
    }
  }
  SDL_UnlockSurface(Screen);
  (void)bh;
  Frames_shown++;
}

struct library_entry {
  char name[14];
  long offset;
  int32_t length;
};

// Reads `n` bytes at the file's position; false when it is cut short.
bool read_bytes(FILE* f, std::vector<uint8_t>& out, size_t n) {
  out.resize(n);
  return std::fread(out.data(), 1, n, f) == n;
}

// The directory of a movie library: "KMVL" (count, then 13-byte names and
// lengths, the movies back to back after it) or a hog archive ("KHF", then
// per entry a 13-byte name, a length and the data). False when the file is
// neither, or an entry reaches past its end.
bool read_library(FILE* f, std::vector<library_entry>& entries) {
  entries.clear();
  if (std::fseek(f, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(f);
  std::rewind(f);
  std::vector<uint8_t> bytes;
  if (size < 3 || !read_bytes(f, bytes, 3)) return false;
  if (std::memcmp(bytes.data(), "KHF", 3) == 0) {
    for (long at = 3; at < size;) {
      if (size - at < 17 || !read_bytes(f, bytes, 17)) return false;
      byte_reader r = byte_reader_over(bytes);
      library_entry e;
      byte_read_field_string(&r, 13, e.name, sizeof e.name);
      e.length = byte_read_s32(&r);
      e.offset = at + 17;
      if (e.length < 0 || e.length > size - e.offset) return false;
      entries.push_back(e);
      at = e.offset + e.length;
      if (std::fseek(f, at, SEEK_SET) != 0) return false;
    }
    return true;
  }
  std::rewind(f);
  if (!read_bytes(f, bytes, 8) || std::memcmp(bytes.data(), "KMVL", 4) != 0) return false;
  byte_reader head = byte_reader_over(bytes);
  byte_skip(&head, 4);
  const int32_t count = byte_read_s32(&head);
  if (count < 0 || count > (size - 8) / 17 || !read_bytes(f, bytes, size_t(count) * 17))
    return false;
  byte_reader dir = byte_reader_over(bytes);
  long offset = 8 + 17L * count;
  for (int32_t i = 0; i < count; i++) {
    library_entry e;
    byte_read_field_string(&dir, 13, e.name, sizeof e.name);
    e.length = byte_read_s32(&dir);
    e.offset = offset;
    if (!byte_reader_ok(&dir) || e.length < 0 || e.length > size - offset) return false;
    entries.push_back(e);
    offset += e.length;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool sound = true, loop = false, list = false;
  long limit = -1;
  const char* file = nullptr;
  const char* movie = nullptr;
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "-nosound"))
      sound = false;
    else if (!std::strcmp(argv[i], "-loop"))
      loop = true;
    else if (!std::strcmp(argv[i], "-list"))
      list = true;
    else if (!std::strcmp(argv[i], "-frames") && i + 1 < argc)
      limit = std::atol(argv[++i]);
    else if (!file)
      file = argv[i];
    else
      movie = argv[i];
  }
  if (!file || (list && movie)) {
    std::fprintf(
        stderr,
        "usage: kvx-mveplay [-nosound] [-loop] [-frames N] FILE.mve | LIBRARY.mvl [MOVIE]\n"
        "       kvx-mveplay -list LIBRARY.mvl\n");
    return 2;
  }
  FILE* f = std::fopen(file, "rb");
  if (!f) {
    std::fprintf(stderr, "kvx-mveplay: cannot open %s: %s\n", file, std::strerror(errno));
    return 1;
  }
  std::vector<library_entry> entries;
  const bool library = read_library(f, entries);
  if (list) {
    if (!library) {
      std::fprintf(stderr, "kvx-mveplay: %s is not a movie library\n", file);
      return 1;
    }
    // One line per movie: its name and its length in bytes.
    for (const library_entry& e : entries) std::printf("%-12s %10d\n", e.name, e.length);
    std::printf("%zu %s in %s\n", entries.size(), entries.size() == 1 ? "entry" : "entries", file);
    return 0;
  }
  std::rewind(f);
  if (library) {
    const library_entry* found = nullptr;
    for (const library_entry& e : entries)
      if (!movie || strcasecmp(e.name, movie) == 0) {
        found = &e;
        break;
      }
    if (!found || std::fseek(f, found->offset, SEEK_SET) != 0) {
      std::fprintf(stderr, "kvx-mveplay: no movie %s in %s (-list shows them)\n",
                   movie ? movie : "", file);
      return 1;
    }
  }
  long start = std::ftell(f);
  if (SDL_Init(SDL_INIT_VIDEO) < 0) {
    std::fprintf(stderr, "kvx-mveplay: %s\n", SDL_GetError());
    return 1;
  }
  mve_set_reader(read_file);
  mve_set_allocator(alloc, release);
  mve_set_frame_sink(show_frame);
  mve_set_palette_sink(set_palette);
  mve_sound_enable(sound ? 1 : -1);
  if (mve_movie_begin(f, -1, -1, 0)) {
    std::fprintf(stderr, "kvx-mveplay: %s is not a movie\n", file);
    return 1;
  }
  Uint32 began = SDL_GetTicks();
  bool stop = false, paused = false;
  while (!stop && (limit < 0 || Frames_shown < limit)) {
    if (!paused) {
      if (mve_movie_advance()) {
        if (!loop) break;
        std::fseek(f, start, SEEK_SET);
        mve_movie_begin(f, -1, -1, 0);
      }
      if (Screen) SDL_Flip(Screen);
    } else {
      SDL_Delay(20);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
        stop = true;
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_p) {
        paused = !paused;
        mve_clock_hold();
      }
    }
  }
  std::printf("%s: %d frames of %dx%d (%s) in a %dx%d window in %.2f s\n", movie ? movie : file,
              Frames_shown, Mve_width, Mve_height, Mve_true_colour ? "16-bit" : "8-bit",
              Screen ? Screen->w : 0, Screen ? Screen->h : 0, (SDL_GetTicks() - began) / 1000.0);
  mve_movie_finish();
  std::fclose(f);
  SDL_Quit();
  return 0;
}
