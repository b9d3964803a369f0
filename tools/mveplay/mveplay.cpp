// kvx-mveplay: plays a ".mve" movie, or a movie of a ".mvl" library, in a
// window with its sound, through the game's movie decoder.
//   kvx-mveplay [-nosound] [-loop] [-frames N] FILE.mve
//   kvx-mveplay [-nosound] [-loop] [-frames N] LIBRARY.mvl [MOVIE]
// Escape or closing the window stops; P pauses and resumes.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "movie/mveplay.h"

namespace {

SDL_Surface* Screen = nullptr;
SDL_Color Colours[256];
bool Palette_dirty = false;
int Frames_shown = 0;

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

void show_frame(unsigned char* pixels, int bw, int bh, int sx, int sy, int w, int h, int dx, int dy) {
  if (!Screen) {
    int sw = Mve_screen_width > 0 ? Mve_screen_width : bw, sh = Mve_screen_height > 0 ? Mve_screen_height : bh;
    Screen = SDL_SetVideoMode(sw, sh, Mve_true_colour ? 16 : 8, SDL_SWSURFACE);
    if (!Screen) {
      std::fprintf(stderr, "kvx-mveplay: no %dx%d video mode: %s\n", sw, sh, SDL_GetError());
      std::exit(1);
    }
    SDL_WM_SetCaption("kvx-mveplay", nullptr);
  }
  if (Palette_dirty && !Mve_true_colour) {
    SDL_SetColors(Screen, Colours, 0, 256);
    Palette_dirty = false;
  }
  SDL_LockSurface(Screen);
  for (int y = 0; y < h; y++) {
    int ty = dy + y;
    if (ty < 0 || ty >= Screen->h) continue;
    for (int x = 0; x < w; x++) {
      int tx = dx + x;
      if (tx < 0 || tx >= Screen->w) continue;
      auto* row = static_cast<uint8_t*>(Screen->pixels) + ty * Screen->pitch;
      size_t at = size_t(sy + y) * size_t(bw) + size_t(sx + x);
      if (Mve_true_colour) {
        uint16_t v = reinterpret_cast<uint16_t*>(pixels)[at];
        Uint32 c = SDL_MapRGB(Screen->format, Uint8((v >> 10 & 31) << 3), Uint8((v >> 5 & 31) << 3),
                              Uint8((v & 31) << 3));
        reinterpret_cast<uint16_t*>(row)[tx] = uint16_t(c);
      } else {
        row[tx] = pixels[at];
      }
    }
  }
  SDL_UnlockSurface(Screen);
  (void)bh;
  Frames_shown++;
}

// Positions the file at the movie `name` of a "KMVL" library (the first one
// when name is null); false when it is not there.
bool find_in_library(FILE* f, const char* name) {
  unsigned char head[8];
  if (std::fread(head, 1, 8, f) != 8) return false;
  int32_t count = int32_t(head[4] | head[5] << 8 | head[6] << 16 | uint32_t(head[7]) << 24);
  long offset = 8 + 17L * count;
  for (int32_t i = 0; i < count; i++) {
    unsigned char e[17];
    if (std::fread(e, 1, 17, f) != 17) return false;
    char entry[14] = {};
    std::memcpy(entry, e, 13);
    int32_t length = int32_t(e[13] | e[14] << 8 | e[15] << 16 | uint32_t(e[16]) << 24);
    if (!name || strcasecmp(entry, name) == 0) return std::fseek(f, offset, SEEK_SET) == 0;
    offset += length;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bool sound = true, loop = false;
  long limit = -1;
  const char* file = nullptr;
  const char* movie = nullptr;
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "-nosound")) sound = false;
    else if (!std::strcmp(argv[i], "-loop")) loop = true;
    else if (!std::strcmp(argv[i], "-frames") && i + 1 < argc) limit = std::atol(argv[++i]);
    else if (!file) file = argv[i];
    else movie = argv[i];
  }
  if (!file) {
    std::fprintf(stderr, "usage: kvx-mveplay [-nosound] [-loop] [-frames N] FILE.mve | LIBRARY.mvl [MOVIE]\n");
    return 2;
  }
  FILE* f = std::fopen(file, "rb");
  if (!f) {
    std::fprintf(stderr, "kvx-mveplay: cannot open %s\n", file);
    return 1;
  }
  char sig[4] = {};
  bool library = std::fread(sig, 1, 4, f) == 4 && std::memcmp(sig, "KMVL", 4) == 0;
  std::rewind(f);
  if (library && !find_in_library(f, movie)) {
    std::fprintf(stderr, "kvx-mveplay: no movie %s in %s\n", movie ? movie : "", file);
    return 1;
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
      if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) stop = true;
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_p) {
        paused = !paused;
        mve_clock_hold();
      }
    }
  }
  std::printf("%s: %d frames of %dx%d (%s) in %.2f s\n", movie ? movie : file, Frames_shown, Mve_width,
              Mve_height, Mve_true_colour ? "16-bit" : "8-bit", (SDL_GetTicks() - began) / 1000.0);
  mve_movie_finish();
  std::fclose(f);
  SDL_Quit();
  return 0;
}
