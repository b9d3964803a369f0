// Display presentation: the screen canvas turned into the device's frame
// buffer, and the screen palette.
#include "platform/display.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/standins/gapi.h"
#include "platform/standins/wince.h"
#include "support/console.h"
#include "support/error.h"
#include "support/fix.h"

// The palette functions fill this table and then call screen_update, because a changed entry shows
// on the device only once the canvas has been converted again. The canvas pixels themselves stay
// untouched by fades and flashes.
uint16_t Screen_rgb565[256];
int Palette_no_fade = 0;
// Points either at the memory returned by begin_draw or at Sdl_frame_buffer, so it is never freed
// here. While it is null, screen_present does nothing.
uint16_t* Display_frame_buffer = nullptr;

namespace {

// Canvas column shown by device pixel j within its group of five.
constexpr int GROUP_COLUMNS[5] = {0, 2, 3, 5, 7};

// Shows 198 canvas rows on 220 device rows by doubling one row in every ten: device rows 0 and 1
// both give 0, rows 10 and 11 both give 9. The last, 219, gives 219 - 22 = 197, so canvas rows 198
// and 199 are not shown.
int row_320x200(int i) { return i - (i + 9) / 10; }
// Keeps five of every nine canvas columns and skips 1, 4, 6 and 8 of each group. Device column 7
// gives 9 + 3 = 12, and the last, 175, gives 9 * 35 = 315.
int column_320x200(int j) { return 9 * (j / 5) + GROUP_COLUMNS[j % 5]; }

// The pattern of the last canvas size presented.
struct pattern {
  // Zero matches no real canvas size, so the first conversion computes the pattern.
  int w = 0, h = 0;
  std::array<int, DEVICE_HEIGHT> rows{};
  std::array<int, DEVICE_WIDTH> cols{};
};
pattern Pattern;

// The functions of gx.dll that are called, found by their export names.
struct gx_api {
  int (*open_display)(void*, uint32_t) = nullptr;
  int (*close_display)() = nullptr;
  void* (*begin_draw)() = nullptr;
  int (*end_draw)() = nullptr;
  int (*open_input)() = nullptr;
  int (*close_input)() = nullptr;
};
gx_api Gx;
// True when the gx.dll functions called by this file were all found, which is stricter than the
// library merely having loaded.
bool Gx_loaded = false;

bool Video_started = false;
bool Video_by_name = false;  // started with SDL_VideoInit rather than as a subsystem
// Outlives video_close, so that starting video again does not register the exit handler twice.
bool Video_close_registered = false;
// Owned here. Screen->cv draws straight into its pixels, so replacing the surface means setting up
// that canvas again.
SDL_Surface* Screen_surface = nullptr;
// The frame buffer when gx.dll is missing: presented through SDL directly.
std::array<uint16_t, DEVICE_WIDTH * DEVICE_HEIGHT> Sdl_frame_buffer;
// The offset now included in Screen_rgb565, which lets screen_palette_add_offset skip a repeated
// request.
int Last_flash[3] = {0, 0, 0};

// The function type is deduced from the field passed in, so nothing checks that the index names an
// export with that signature. The index must follow the order of Gx_export_names.
template <class F>
void lookup(HMODULE lib, int index, F* fn) {
  *fn = reinterpret_cast<F>(GetProcAddressW(lib, Gx_export_names[index]));
}

// Caps a 6-bit component and widens it to 8 bits: 63 becomes 252, and 70, as gamma can produce,
// becomes 252 too. There is no lower limit, so c must not be negative.
int shown(int c) { return std::min(c, 63) * 4; }

// Takes components already widened by shown or its equivalent, 0 to 252, and puts red in the low
// byte as color_pack_rgb565 expects.
uint16_t pack6(int r, int g, int b) {
  return color_pack_rgb565(static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 |
                           static_cast<uint32_t>(b) << 16);
}

// Screen_rgb565 from 16.16 components (one per palette byte).
void build_from_steps(const uint32_t* current) {
  for (int i = 0; i < 256; i++)
    Screen_rgb565[i] = pack6(shown(static_cast<int>((current[i * 3] >> 16) & 0xff)),
                             shown(static_cast<int>((current[i * 3 + 1] >> 16) & 0xff)),
                             shown(static_cast<int>((current[i * 3 + 2] >> 16) & 0xff)));
}

void start_sdl_video() {
  // The device asks for its "windib" driver by name; a driver chosen with
  // SDL_VIDEODRIVER (and a desktop without windib) goes through SDL's own
  // choice.
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  // If the named driver cannot start, control falls through to SDL's own choice below.
  if ((!chosen || !*chosen) && SDL_VideoInit("windib", 0) == 0) {
    Video_by_name = true;
    return;
  }
  Video_by_name = false;
  // Without a display SDL would fall back to a text-mode driver that writes
  // escape codes or text art to the terminal: run headless instead.
  const char* display = SDL_getenv("DISPLAY");
  // The variable has to be set before SDL_InitSubSystem, which reads it when it picks a driver.
  if ((!chosen || !*chosen) && (!display || !*display)) {
    console_print(
        LOG_WARNING,
        "No display (DISPLAY is not set): running headless on SDL's dummy video driver\n");
    SDL_putenv(const_cast<char*>("SDL_VIDEODRIVER=dummy"));
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0)
    error_fatal("SDL library video initialisation failed: %s.", SDL_GetError());
}

}  // namespace

int gapi_load() {
  gx_library_install_default();
  // Cleared first, so that a failed reload leaves no pointers from an earlier load.
  Gx = {};
  Gx_loaded = false;
  HMODULE lib = LoadLibraryW(u"gx.dll");
  if (!lib) {
    MessageBoxW(nullptr, u"GAPI (GX.DLL) wasn't found.Using GDI driver.", u"tqmBrakkmoorzy",
                MB_ICONERROR | MB_OK);
    return 0;
  }
  lookup(lib, 0, &Gx.open_display);
  lookup(lib, 1, &Gx.close_display);
  lookup(lib, 2, &Gx.begin_draw);
  lookup(lib, 3, &Gx.end_draw);
  lookup(lib, 4, &Gx.open_input);
  lookup(lib, 5, &Gx.close_input);
  // The other six exports are looked up on the device too, never called.
  for (int i = 6; i < GX_EXPORT_COUNT; i++) GetProcAddressW(lib, Gx_export_names[i]);
  // Tests the functions that video_init and video_close call. The result 1 below means just that
  // the library was found; callers here go by Gx_loaded.
  Gx_loaded = Gx.open_display && Gx.begin_draw && Gx.open_input && Gx.close_input;
  return 1;
}

int video_init() {
  // Installed before the check for a running display, so even a repeated call that returns -1 sets
  // the hook again.
  palette_set_screen_hook(screen_palette_set);
  if (Video_started) return -1;
  gapi_load();
  start_sdl_video();
  Screen = static_cast<screen*>(std::calloc(1, sizeof(screen)));
  if (!Screen) error_fatal("Out of memory for the screen record");
  Display_frame_buffer = nullptr;
  if (Gx_loaded) {
    Gx.open_display(nullptr, GX_FULLSCREEN);
    Display_frame_buffer = static_cast<uint16_t*>(Gx.begin_draw());
    Gx.open_input();
  }
  // Also reached when gx.dll was loaded but begin_draw returned null. From here on, the rest of
  // the file treats both kinds of buffer alike.
  if (!Display_frame_buffer) {
    console_print(0, "gx.dll is missing: presenting through SDL\n");
    Display_frame_buffer = Sdl_frame_buffer.data();
  }
  canvas_select(nullptr);
  Video_started = true;
  if (!Video_close_registered) {
    Video_close_registered = true;
    std::atexit(video_close);
  }
  return 0;
}

void video_close() {
  if (!Video_started) return;
  // Cleared first, so the call made at exit does nothing after an explicit close.
  Video_started = false;
  if (Gx_loaded) Gx.close_input();
  if (Screen_surface) SDL_FreeSurface(Screen_surface);
  Screen_surface = nullptr;
  // Current_canvas may point into the screen record, so it is reset before that memory is freed.
  if (Screen && Current_canvas == &Screen->cv) Current_canvas = nullptr;
  std::free(Screen);
  Screen = nullptr;
  Display_frame_buffer = nullptr;
  gx_device_close();
  // The shutdown must match the way start_sdl_video succeeded: SDL_VideoQuit for a driver started
  // by name, the subsystem call otherwise.
  if (Video_by_name)
    SDL_VideoQuit();
  else
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int video_mode_check(int mode) { return mode == SCREEN_MODE_320x200 ? 0 : 1; }

SDL_Surface* screen_surface_create(SDL_Surface* window, int w, int h) {
  // Takes over just the memory-type bits of the window, so other window flags do not reach the new
  // surface. Depth 8 with zero masks gives a surface of palette indices.
  const Uint32 flags = window ? window->flags & (SDL_SWSURFACE | SDL_HWSURFACE) : SDL_SWSURFACE;
  return SDL_CreateRGBSurface(flags, w, h, 8, 0, 0, 0, 0);
}

int video_set_mode(int mode) {
  if (mode == 0) return 0;
  const int w = screen_mode_width(mode), h = screen_mode_height(mode);
  if (!Video_started || w <= 0 || h <= 0 || w > BITMAP_MAX_SIZE || h > BITMAP_MAX_SIZE)
    error_fatal("Could not set %dx%dx8 video mode\n", w, h);
  // Blacks out the old picture before its surface changes and marks the palette as faded out, so a
  // later fade-in will run. On the first mode there is no picture to clear.
  if (Screen_surface) screen_palette_clear();
  SDL_WM_SetCaption("kvx 0.2.6", "Karvane II");
  SDL_Surface* window = gx_device_window();
  if (!window) error_fatal("Could not set %dx%dx8 video mode\n", w, h);
  // The surface follows the mode; it is kept while the size stays the same.
  if (!Screen_surface || Screen_surface->w != w || Screen_surface->h != h) {
    SDL_Surface* surface = screen_surface_create(window, w, h);
    if (!surface) error_fatal("Could not set %dx%dx8 video mode\n", w, h);
    if (Screen_surface) SDL_FreeSurface(Screen_surface);
    Screen_surface = surface;
  }
  canvas_init(&Screen->cv, static_cast<uint8_t*>(Screen_surface->pixels), BITMAP_LINEAR, w, h);
  // SDL may pad rows, so the distance between canvas rows must come from the surface's pitch and
  // not from w.
  Screen->cv.bm.row_size = static_cast<int16_t>(Screen_surface->pitch);
  Screen->mode = mode;
  Screen->width = static_cast<int16_t>(w);
  Screen->height = static_cast<int16_t>(h);
  // Pixel aspect for a 4:3 picture: 320 x 200 gives 960 / 800, or 1.2.
  Screen->aspect = fix_div(w * 3, h * 4);
  canvas_select(nullptr);
  SDL_ShowCursor(0);
  return 0;
}

void screen_present(SDL_Surface* surface) {
  if (!surface || !Display_frame_buffer) return;
  // If the lock fails, this frame is dropped and the device keeps the previous one.
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) < 0) return;
  display_convert(static_cast<const uint8_t*>(surface->pixels), surface->pitch, surface->w,
                  surface->h, Display_frame_buffer);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  gx_device_show(Display_frame_buffer);
}

void screen_update() { screen_present(Screen_surface); }

// Stores the palette without gamma in Screen_palette and adds Gamma_level just to the colours
// shown. The palette must hold PALETTE_SIZE bytes. Going through a local copy lets a caller pass
// Screen_palette itself without an overlapping memcpy.
void screen_palette_set(const uint8_t* palette) {
  std::array<uint8_t, PALETTE_SIZE> copy;
  for (int k = 0; k < PALETTE_SIZE; k++) copy[k] = std::min<uint8_t>(palette[k], 63);
  std::memcpy(Screen_palette, copy.data(), PALETTE_SIZE);
  for (int i = 0; i < 256; i++)
    Screen_rgb565[i] = pack6(shown(copy[i * 3] + Gamma_level), shown(copy[i * 3 + 1] + Gamma_level),
                             shown(copy[i * 3 + 2] + Gamma_level));
  // The colours shown are the palette's own again: a flash starts afresh.
  Last_flash[0] = Last_flash[1] = Last_flash[2] = 0;
  screen_update();
  Palette_faded_out = 0;
  color_cache_clear();
}

// Blackens the colours shown but leaves Screen_palette as it was, so screen_palette_read still
// returns the last palette.
void screen_palette_clear() {
  std::fill(std::begin(Screen_rgb565), std::end(Screen_rgb565), 0);
  screen_update();
  Palette_faded_out = 1;
}

// Each offset is applied to Game_palette afresh, so flashes do not add up and an offset of zero
// takes the last one away. With gamma 4, a component of 50 and an offset of 20 make 74, limited to
// 63 and shown as 252. Nothing happens while the palette is faded out.
void screen_palette_add_offset(int dr, int dg, int db) {
  if (Palette_faded_out) return;
  if (dr == Last_flash[0] && dg == Last_flash[1] && db == Last_flash[2]) return;
  Last_flash[0] = dr;
  Last_flash[1] = dg;
  Last_flash[2] = db;
  const int delta[3] = {dr, dg, db};
  int c[3];
  for (int i = 0; i < 256; i++) {
    for (int k = 0; k < 3; k++)
      c[k] = std::clamp(Gamma_level + Game_palette[i * 3 + k] + delta[k], 0, 63) * 4;
    Screen_rgb565[i] = pack6(c[0], c[1], c[2]);
  }
  screen_update();
}

// A null palette means the one in Screen_palette. The loop has no timer, so each step lasts as
// long as its screen_update.
int screen_palette_fade_out(const uint8_t* palette, int steps) {
  if (Palette_faded_out) return 0;
  if (Palette_no_fade || steps <= 0) {
    screen_palette_clear();
    return 0;
  }
  std::array<uint8_t, PALETTE_SIZE> p;
  std::memcpy(p.data(), palette ? palette : Screen_palette, PALETTE_SIZE);
  std::memcpy(Screen_palette, p.data(), PALETTE_SIZE);
  std::array<uint32_t, PALETTE_SIZE> current, step;
  for (int k = 0; k < PALETTE_SIZE; k++) {
    current[k] = static_cast<uint32_t>(p[k]) << 16;
    // Works in 16.16 so that small components fade evenly: 60 over 32 steps loses 1.875 each time.
    // The division rounds down, so the steps together never exceed the start value and the
    // unsigned subtraction below cannot wrap.
    step[k] = current[k] / static_cast<uint32_t>(steps);
  }
  for (int n = 0; n < steps; n++) {
    for (int k = 0; k < PALETTE_SIZE; k++)
      current[k] = std::min(current[k] - step[k], static_cast<uint32_t>(p[k] + Gamma_level) << 16);
    build_from_steps(current.data());
    screen_update();
  }
  Palette_faded_out = 1;
  return 0;
}

// Runs only from the faded-out state, and unlike the fade-out it needs a palette that is not null.
int screen_palette_fade_in(const uint8_t* palette, int steps) {
  if (!Palette_faded_out) return 0;
  if (Palette_no_fade || steps <= 0) {
    screen_palette_set(palette);
    return 0;
  }
  std::array<uint8_t, PALETTE_SIZE> p;
  std::memcpy(p.data(), palette, PALETTE_SIZE);
  std::memcpy(Screen_palette, p.data(), PALETTE_SIZE);
  std::array<uint32_t, PALETTE_SIZE> current{}, step;
  for (int k = 0; k < PALETTE_SIZE; k++)
    step[k] = (static_cast<uint32_t>(p[k]) << 16) / static_cast<uint32_t>(steps);
  for (int n = 0; n < steps; n++) {
    for (int k = 0; k < PALETTE_SIZE; k++)
      current[k] = std::min(current[k] + step[k], static_cast<uint32_t>(p[k] + Gamma_level) << 16);
    build_from_steps(current.data());
    screen_update();
  }
  // Makes up what rounding lost and applies the full gamma: 10 over 3 steps reaches just under 10
  // and shows as 9 until this call. It also clears Palette_faded_out.
  screen_palette_set(p.data());
  return 0;
}

void screen_palette_read(uint8_t* out) { std::memcpy(out, Screen_palette, PALETTE_SIZE); }

uint16_t color_pack_rgb565(uint32_t rgb) {
  const uint32_t r = rgb & 0xff, g = (rgb >> 8) & 0xff, b = (rgb >> 16) & 0xff;
  // Dropping three bits per component turns 255, 128, 0 into 31, 16, 0, packed as 63488 + 1024 =
  // 64512.
  return static_cast<uint16_t>((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3));
}

// Scaling rounds down from at most row 197 of 200 and column 315 of 320, so the results stay
// inside the canvas: 640 x 480 ends at row 472 and column 630. The long long product avoids
// overflow.
void display_pattern(int w, int h, int* rows, int* cols) {
  for (int i = 0; i < DEVICE_HEIGHT; i++)
    rows[i] = h == 200 ? row_320x200(i)
                       : static_cast<int>(static_cast<long long>(row_320x200(i)) * h / 200);
  for (int j = 0; j < DEVICE_WIDTH; j++)
    cols[j] = w == 320 ? column_320x200(j)
                       : static_cast<int>(static_cast<long long>(column_320x200(j)) * w / 320);
}

void display_convert(const uint8_t* pixels, int pitch, int w, int h, uint16_t* frame) {
  // The pattern depends on the size alone, so it is rebuilt when w or h changes and reused
  // otherwise.
  if (Pattern.w != w || Pattern.h != h) {
    display_pattern(w, h, Pattern.rows.data(), Pattern.cols.data());
    Pattern.w = w;
    Pattern.h = h;
  }
  const uint16_t* pal = Screen_rgb565;
  for (int i = 0; i < DEVICE_HEIGHT; i++) {
    uint16_t* d = frame + i * DEVICE_WIDTH;
    // A repeated canvas row is copied from the device row just written. At 320 x 200 this covers
    // device rows 1, 11, 21 and so on up to 211.
    if (i > 0 && Pattern.rows[i] == Pattern.rows[i - 1]) {
      std::memcpy(d, d - DEVICE_WIDTH, DEVICE_WIDTH * sizeof(uint16_t));
      continue;
    }
    const uint8_t* s = pixels + static_cast<std::ptrdiff_t>(Pattern.rows[i]) * pitch;
    if (w == 320) {
      // Groups of five device pixels from nine canvas columns.
      for (int j = 0; j < DEVICE_WIDTH - 1; j += 5, s += 9) {
        d[j] = pal[s[0]];
        d[j + 1] = pal[s[2]];
        d[j + 2] = pal[s[3]];
        d[j + 3] = pal[s[5]];
        d[j + 4] = pal[s[7]];
      }
      d[DEVICE_WIDTH - 1] = pal[s[0]];
    } else {
      for (int j = 0; j < DEVICE_WIDTH; j++) d[j] = pal[s[Pattern.cols[j]]];
    }
  }
}
