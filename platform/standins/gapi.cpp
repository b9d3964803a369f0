// Stand-in for gx.dll: the device's frame buffer, shown in an SDL window.
#include "platform/standins/gapi.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/standins/settings.h"
#include "platform/standins/wince.h"

const char16_t* const Gx_export_names[GX_EXPORT_COUNT] = {
    u"?GXOpenDisplay@@YAHPAUHWND__@@K@Z",
    u"?GXCloseDisplay@@YAHXZ",
    u"?GXBeginDraw@@YAPAXXZ",
    u"?GXEndDraw@@YAHXZ",
    u"?GXOpenInput@@YAHXZ",
    u"?GXCloseInput@@YAHXZ",
    u"?GXGetDisplayProperties@@YA?AUGXDisplayProperties@@XZ",
    u"?GXGetDefaultKeys@@YA?AUGXKeyList@@H@Z",
    u"?GXSuspend@@YAHXZ",
    u"?GXResume@@YAHXZ",
    u"?GXSetViewport@@YAHKKKK@Z",
    u"?GXIsDisplayDRAMBuffer@@YAHXZ",
};

namespace {

constexpr uint32_t GX_FORMAT_DIRECT565 = 0x80;

std::array<uint16_t, GX_WIDTH * GX_HEIGHT> Gx_frame_buffer;
bool Gx_display_open = false;
bool Gx_input_open = false;
int Gx_installed = -1;  // -1: not decided yet

SDL_Surface* Window = nullptr;
int Window_scale = 0;  // scale the window was opened at
int Scale = 0;         // 0: not decided yet
bool Dump_decided = false;
std::string Dump_prefix;
int Frames_shown = 0;
int Frames_dumped = 0;
int64_t Window_show_ns = 0;

template <class F>
FARPROC proc(F f) {
  return reinterpret_cast<FARPROC>(f);
}

const wince_export Gx_exports[GX_EXPORT_COUNT] = {
    {Gx_export_names[0], proc(&GXOpenDisplay)},
    {Gx_export_names[1], proc(&GXCloseDisplay)},
    {Gx_export_names[2], proc(&GXBeginDraw)},
    {Gx_export_names[3], proc(&GXEndDraw)},
    {Gx_export_names[4], proc(&GXOpenInput)},
    {Gx_export_names[5], proc(&GXCloseInput)},
    {Gx_export_names[6], proc(&GXGetDisplayProperties)},
    {Gx_export_names[7], proc(&GXGetDefaultKeys)},
    {Gx_export_names[8], proc(&GXSuspend)},
    {Gx_export_names[9], proc(&GXResume)},
    {Gx_export_names[10], proc(&GXSetViewport)},
    {Gx_export_names[11], proc(&GXIsDisplayDRAMBuffer)},
};

// A dump that cannot be opened or written whole (a full disk) stops the
// dumps, with one line on the log.
void dump_frame(const uint16_t* frame) {
  char name[4096];
  std::snprintf(name, sizeof name, "%s%06d.ppm", Dump_prefix.c_str(), Frames_dumped++);
  auto stop = [&](int error) {
    setting_log("Cannot write the frame dump %s: %s; frame dumps stop\n", name,
                std::strerror(error));
    Dump_prefix.clear();
  };
  FILE* f = std::fopen(name, "wb");
  if (!f) {
    stop(errno);
    return;
  }
  int error = 0;
  if (std::fprintf(f, "P6\n%d %d\n255\n", GX_WIDTH, GX_HEIGHT) < 0) error = errno;
  std::array<uint8_t, GX_WIDTH * 3> row;
  for (int y = 0; y < GX_HEIGHT && !error; y++) {
    for (int x = 0; x < GX_WIDTH; x++) {
      const uint16_t p = frame[y * GX_WIDTH + x];
      row[x * 3] = static_cast<uint8_t>(((p >> 11) & 31) << 3);
      row[x * 3 + 1] = static_cast<uint8_t>(((p >> 6) & 31) << 3);
      row[x * 3 + 2] = static_cast<uint8_t>((p & 31) << 3);
    }
    if (std::fwrite(row.data(), 1, row.size(), f) != row.size()) error = errno;
  }
  if (std::fclose(f) != 0 && !error) error = errno;
  if (error) stop(error);
}

// KVX_FRAME_DUMP: a prefix whose folder must exist.
const char* frame_dump_setting() {
  const char* prefix = std::getenv("KVX_FRAME_DUMP");
  if (!prefix || !*prefix) return nullptr;
  const char* slash = std::strrchr(prefix, '/');
  if (!slash) return prefix;
  const std::string folder(prefix, slash == prefix ? 1 : static_cast<size_t>(slash - prefix));
  struct stat st;
  if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return prefix;
  const std::string reason = "a prefix in an existing folder (" + folder + ")";
  setting_refused("KVX_FRAME_DUMP", prefix, reason.c_str(), "no frame dumps");
  return nullptr;
}

// The surface format the table below was built for.
struct native_format {
  int bytes = 0;
  Uint32 r = 0, g = 0, b = 0;
  bool operator==(const native_format&) const = default;
};

// The desktop formats whose native pixel is a plain rearrangement of the
// frame buffer's bits (5 bits a channel: red 11-15, green 6-10, blue 0-4),
// computed for a whole block of pixels at once instead of looked up one by
// one. A format gets one only when its table says so for every value.
enum class native_kind { table, rgb565, rgb555, xrgb8888 };

template <native_kind K, class V>
[[gnu::always_inline]] inline V native_bits(V p) {
  if constexpr (K == native_kind::rgb565)  // the same bits; bit 5, unused, is 0
    return p & 0xffdf;
  else if constexpr (K == native_kind::rgb555)
    return ((p >> 1) & 0x7fe0) | (p & 0x1f);
  else  // 8 bits a channel, each channel's low three 0, no alpha
    return ((p & 0xf800) << 8) | ((p & 0x7c0) << 5) | ((p & 0x1f) << 3);
}

// Native pixel of every frame-buffer value for a surface format; for 3
// bytes a pixel, the word whose first three bytes in memory are the
// pixel's. A few formats are kept: the window's and those of the surfaces
// a tool writes besides it.
struct native_table {
  native_format format;
  native_kind kind = native_kind::table;
  std::array<uint32_t, 65536> pixel;
};
constexpr int NATIVE_TABLES = 3;
std::array<native_table, NATIVE_TABLES> Native_tables;
int Native_tables_built = 0;

// The kind whose bit function gives the whole table, else `table`.
native_kind native_kind_of(const native_table& t) {
  for (const native_kind k : {native_kind::rgb565, native_kind::rgb555, native_kind::xrgb8888}) {
    if (t.format.bytes != (k == native_kind::xrgb8888 ? 4 : 2)) continue;
    bool all = true;
    for (uint32_t p = 0; p < t.pixel.size() && all; p++) {
      const uint32_t want = k == native_kind::rgb565   ? native_bits<native_kind::rgb565>(p)
                            : k == native_kind::rgb555 ? native_bits<native_kind::rgb555>(p)
                                                       : native_bits<native_kind::xrgb8888>(p);
      all = t.pixel[p] == want;
    }
    if (all) return k;
  }
  return native_kind::table;
}

const native_table& native_table_for(const SDL_PixelFormat* fmt) {
  const native_format want{fmt->BytesPerPixel, fmt->Rmask, fmt->Gmask, fmt->Bmask};
  for (int i = 0; i < std::min(Native_tables_built, NATIVE_TABLES); i++)
    if (Native_tables[static_cast<size_t>(i)].format == want)
      return Native_tables[static_cast<size_t>(i)];
  native_table& t = Native_tables[static_cast<size_t>(Native_tables_built++ % NATIVE_TABLES)];
  for (uint32_t p = 0; p < t.pixel.size(); p++) {
    const Uint8 r = static_cast<Uint8>(((p >> 11) & 31) << 3);
    const Uint8 g = static_cast<Uint8>(((p >> 6) & 31) << 3);
    const Uint8 b = static_cast<Uint8>((p & 31) << 3);
    uint32_t v = SDL_MapRGB(const_cast<SDL_PixelFormat*>(fmt), r, g, b);
    // SDL lays a 3-byte pixel out from the value's low byte on a
    // little-endian machine and from its high byte on a big-endian one.
    if (fmt->BytesPerPixel == 3 && SDL_BYTEORDER == SDL_BIG_ENDIAN) v <<= 8;
    t.pixel[p] = v;
  }
  t.format = want;
  t.kind = native_kind_of(t);
  return t;
}

// One frame-buffer row into the first of its window rows, each pixel S
// times, B bytes a pixel. On a little-endian machine a group of source
// pixels whose copies fill whole 64-bit words is put together in registers
// and stored a word at a time; elsewhere each copy is stored by itself.
template <int B, int S>
void native_row(const uint32_t* native, const uint16_t* src, uint8_t* d) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr int G = 8 / std::gcd(S * B, 8);  // source pixels a group
    constexpr int WORDS = G * S * B / 8;
    static_assert(GX_WIDTH % G == 0);
    for (int x = 0; x < GX_WIDTH; x += G, d += WORDS * 8) {
      uint64_t v[G];
#pragma GCC unroll 8
      for (int j = 0; j < G; j++) v[j] = native[src[x + j]];
      uint64_t w[WORDS] = {};
#pragma GCC unroll 64
      for (int i = 0; i < G * S; i++) {
        const int bit = B * 8 * i;
        w[bit / 64] |= v[i / S] << (bit % 64);
        if (bit % 64 + B * 8 > 64) w[bit / 64 + 1] |= v[i / S] >> (64 - bit % 64);
      }
      // Word by word: one copy of the whole array would be read back from
      // the stack in wider loads than it was written in.
#pragma GCC unroll 64
      for (int k = 0; k < WORDS; k++) std::memcpy(d + 8 * k, &w[k], 8);
    }
  } else {
    for (int x = 0; x < GX_WIDTH; x++) {
      const uint32_t v = native[src[x]];
      const uint16_t v16 = static_cast<uint16_t>(v);
      for (int k = 0; k < S; k++, d += B)
        std::memcpy(d, B == 2 ? static_cast<const void*>(&v16) : &v, B);
    }
  }
}

// Vectors of 16 bytes (four 32-bit window pixels, or eight source or
// 16-bit window pixels) and of two such.
using u16x8 = uint16_t __attribute__((vector_size(16)));
using u32x4 = uint32_t __attribute__((vector_size(16)));
using u32x8 = uint32_t __attribute__((vector_size(32)));

// Window block K (4 lanes) of the row made from a block of source pixels,
// each repeated S times: lane I takes lane POOL(S, 4 K + I) of the pool
// a ++ b.
template <int (*POOL)(int, int), int S, int K, class V, std::size_t... I>
[[gnu::always_inline]] inline u32x4 window_block(V a, V b, std::index_sequence<I...>) {
  return __builtin_shufflevector(a, b, POOL(S, 4 * K + I)...);
}

template <int (*POOL)(int, int), int S, class V, std::size_t... K>
[[gnu::always_inline]] inline void put_window_blocks(V a, V b, uint8_t* d,
                                                     std::index_sequence<K...>) {
  (
      [&] {
        const u32x4 block = window_block<POOL, S, K>(a, b, std::make_index_sequence<4>());
        std::memcpy(d + sizeof block * K, &block, sizeof block);
      }(),
      ...);
}

// 32-bit window pixel m of four source pixels each S times: source m / S.
constexpr int pool_of_32(int s, int m) { return m / s; }

// 16-bit window pixels 2m and 2m+1 (one 32-bit lane) of eight source
// pixels each S times: source pixels 2m / S and (2m + 1) / S, either one
// pixel twice (lanes 0-7 of the pool) or, for an odd S, two neighbours
// 2k, 2k + 1 as the source holds them (lanes 8-11).
constexpr int pool_of_16(int s, int m) {
  const int i = 2 * m / s, k = (2 * m + 1) / s;
  return i == k ? i : 8 + i / 2;
}

// The row as native_row writes it, for a format of a bit-function kind:
// a block of source pixels is converted in one vector and spread into S
// blocks of window pixels by shuffles, in fewer instructions and half the
// stores of the table's way.
template <native_kind KIND, int B, int S>
void native_row_bits(const uint16_t* src, uint8_t* d) {
  constexpr int L = 16 / B;  // source pixels a block
  static_assert(GX_WIDTH % L == 0);
  for (int x = 0; x < GX_WIDTH; x += L, d += 16 * S) {
    if constexpr (B == 2) {
      u16x8 p;
      std::memcpy(&p, src + x, sizeof p);
      p = native_bits<KIND>(p);
      const u16x8 lo = __builtin_shufflevector(p, p, 0, 0, 1, 1, 2, 2, 3, 3);
      const u16x8 hi = __builtin_shufflevector(p, p, 4, 4, 5, 5, 6, 6, 7, 7);
      const u32x8 twice = __builtin_shufflevector(
          reinterpret_cast<u32x4>(lo), reinterpret_cast<u32x4>(hi), 0, 1, 2, 3, 4, 5, 6, 7);
      const u32x4 pairs = reinterpret_cast<u32x4>(p);
      const u32x8 pool2 = __builtin_shufflevector(pairs, pairs, 0, 1, 2, 3, 0, 1, 2, 3);
      put_window_blocks<pool_of_16, S>(twice, pool2, d, std::make_index_sequence<S>());
    } else {
      uint16_t __attribute__((vector_size(8))) narrow;
      std::memcpy(&narrow, src + x, sizeof narrow);
      const u32x4 p = native_bits<KIND>(__builtin_convertvector(narrow, u32x4));
      put_window_blocks<pool_of_32, S>(p, p, d, std::make_index_sequence<S>());
    }
  }
}

// A window row copied by the C library's copy, whose wide vector stores
// were faster here (by a sixth at 16 bits a pixel, a few per cent at 32)
// than the string copy the compiler puts in place of a copy of known size.
[[gnu::noipa]] void copy_window_row(uint8_t* to, const uint8_t* from, std::size_t bytes) {
  std::memcpy(to, from, bytes);
}

// The frame's rows into the surface, or only those marked in `rows`: each
// row's first window row written by `row`, its repeats copied from it.
template <int B, int S, class RowFn>
void native_frame(RowFn row, const uint16_t* frame, uint8_t* pixels, int pitch, const bool* rows) {
  constexpr std::size_t row_bytes = std::size_t{GX_WIDTH} * S * B;
  for (int y = 0; y < GX_HEIGHT; y++) {
    if (rows && !rows[y]) continue;
    uint8_t* first = pixels + static_cast<std::ptrdiff_t>(y) * S * pitch;
    row(frame + y * GX_WIDTH, first);
    for (int k = 1; k < S; k++)
      copy_window_row(first + static_cast<std::ptrdiff_t>(k) * pitch, first, row_bytes);
  }
}

template <int B, int S>
void native_frame_of(const native_table& t, const uint16_t* frame, uint8_t* pixels, int pitch,
                     const bool* rows) {
  const uint32_t* native = t.pixel.data();
  auto by_table = [native](const uint16_t* src, uint8_t* d) { native_row<B, S>(native, src, d); };
  if constexpr (B == 2) {
    if (t.kind == native_kind::rgb565)
      return native_frame<B, S>(native_row_bits<native_kind::rgb565, B, S>, frame, pixels, pitch,
                                rows);
    if (t.kind == native_kind::rgb555)
      return native_frame<B, S>(native_row_bits<native_kind::rgb555, B, S>, frame, pixels, pitch,
                                rows);
  } else if constexpr (B == 4) {
    if (t.kind == native_kind::xrgb8888)
      return native_frame<B, S>(native_row_bits<native_kind::xrgb8888, B, S>, frame, pixels, pitch,
                                rows);
  }
  native_frame<B, S>(by_table, frame, pixels, pitch, rows);
}

template <int B>
void native_frame_at(int scale, const native_table& t, const uint16_t* frame, uint8_t* pixels,
                     int pitch, const bool* rows) {
  switch (scale) {
    case 1: return native_frame_of<B, 1>(t, frame, pixels, pitch, rows);
    case 2: return native_frame_of<B, 2>(t, frame, pixels, pitch, rows);
    case 3: return native_frame_of<B, 3>(t, frame, pixels, pitch, rows);
    case 4: return native_frame_of<B, 4>(t, frame, pixels, pitch, rows);
    case 5: return native_frame_of<B, 5>(t, frame, pixels, pitch, rows);
    case 6: return native_frame_of<B, 6>(t, frame, pixels, pitch, rows);
    case 7: return native_frame_of<B, 7>(t, frame, pixels, pitch, rows);
    default: return native_frame_of<B, 8>(t, frame, pixels, pitch, rows);
  }
}

int present_rows(SDL_Surface* surface, const uint16_t* frame, int scale, const bool* rows) {
  const SDL_PixelFormat* fmt = surface->format;
  const int bytes = fmt->BytesPerPixel;
  if (scale < 1 || scale > WINDOW_SCALE_MAX || bytes < 2 || bytes > 4 ||
      surface->w < GX_WIDTH * scale || surface->h < GX_HEIGHT * scale)
    return 0;
  const native_table& native = native_table_for(fmt);
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  if (bytes == 2)
    native_frame_at<2>(scale, native, frame, pixels, surface->pitch, rows);
  else if (bytes == 3)
    native_frame_at<3>(scale, native, frame, pixels, surface->pitch, rows);
  else
    native_frame_at<4>(scale, native, frame, pixels, surface->pitch, rows);
  return 1;
}

// The frame the window shows (valid once a frame was written whole into the
// window that is open): rows that have not changed since are neither written
// nor sent to the X server again (a cockpit, a status bar, a still menu).
std::array<uint16_t, GX_WIDTH * GX_HEIGHT> Window_shown;
bool Window_shown_valid = false;

void show_in_window(SDL_Surface* win, const uint16_t* frame) {
  std::array<bool, GX_HEIGHT> changed;
  bool any = false;
  for (int y = 0; y < GX_HEIGHT; y++) {
    const std::size_t at = static_cast<std::size_t>(y) * GX_WIDTH;
    const bool c = !Window_shown_valid || std::memcmp(frame + at, Window_shown.data() + at,
                                                      GX_WIDTH * sizeof(uint16_t)) != 0;
    changed[static_cast<std::size_t>(y)] = c;
    any = any || c;
  }
  if (!any) return;
  if (SDL_MUSTLOCK(win) && SDL_LockSurface(win) < 0) return;
  const int written = present_rows(win, frame, Window_scale, changed.data());
  if (SDL_MUSTLOCK(win)) SDL_UnlockSurface(win);
  if (!written) return;
  // One update rectangle for each run of changed rows.
  std::array<SDL_Rect, GX_HEIGHT / 2 + 1> rects;
  int n = 0;
  for (int y = 0; y < GX_HEIGHT;) {
    if (!changed[static_cast<std::size_t>(y)]) {
      y++;
      continue;
    }
    const int first = y;
    while (y < GX_HEIGHT && changed[static_cast<std::size_t>(y)]) y++;
    rects[static_cast<std::size_t>(n++)] = {0, static_cast<Sint16>(first * Window_scale),
                                            static_cast<Uint16>(GX_WIDTH * Window_scale),
                                            static_cast<Uint16>((y - first) * Window_scale)};
  }
  SDL_UpdateRects(win, n, rects.data());
  std::memcpy(Window_shown.data(), frame, sizeof Window_shown);
  Window_shown_valid = true;
  // An asynchronous update is only queued: the event pump sends it on, so
  // that a frame is seen also when the game then does not pump events for
  // a while (a long load).
  if (win->flags & SDL_ASYNCBLIT) SDL_PumpEvents();
}

// The desktop's depth when SDL can write it natively, else 16 (SDL then
// converts).
int window_depth() {
  const SDL_VideoInfo* info = SDL_GetVideoInfo();
  const int bits = info && info->vfmt ? info->vfmt->BitsPerPixel : 0;
  return bits == 15 || bits == 16 || bits == 24 || bits == 32 ? bits : 16;
}

}  // namespace

int GXOpenDisplay(void* window, uint32_t flags) {
  Gx_display_open = true;
  return 1;
}

int GXCloseDisplay() {
  Gx_display_open = false;
  return 1;
}

void* GXBeginDraw() { return Gx_display_open ? Gx_frame_buffer.data() : nullptr; }

int GXEndDraw() { return 1; }

int GXOpenInput() {
  Gx_input_open = true;
  return 1;
}

int GXCloseInput() {
  Gx_input_open = false;
  return 1;
}

gx_display_properties GXGetDisplayProperties() {
  return {GX_WIDTH, GX_HEIGHT, 2, GX_WIDTH * 2, 16, GX_FORMAT_DIRECT565};
}

gx_key_list GXGetDefaultKeys(int options) {
  // Virtual-key codes of the phone's keys: the arrows, the soft keys, the
  // action key and the start key.
  return {0x26, 0x28, 0x25, 0x27, 0x70, 0x71, 0x0D, 0x5B};
}

int GXSuspend() { return 1; }
int GXResume() { return 1; }

int GXSetViewport(unsigned long top, unsigned long height, unsigned long reserved1,
                  unsigned long reserved2) {
  return 1;
}

int GXIsDisplayDRAMBuffer() { return 0; }

void gx_library_install(int on) {
  Gx_installed = on ? 1 : 0;
  if (on)
    wince_library_register(u"gx.dll", Gx_exports, GX_EXPORT_COUNT);
  else
    wince_library_unregister(u"gx.dll");
}

void gx_library_install_default() {
  if (Gx_installed < 0) gx_library_install(setting_flag("KVX_NO_GAPI") ? 0 : 1);
}

void gx_device_set_scale(int scale) { Scale = std::clamp(scale, 1, WINDOW_SCALE_MAX); }

int gx_device_scale() {
  if (Scale != 0) return Scale;
  // Decided once SDL video is up, before the window opens, when the
  // desktop's size is known.
  const int scale = setting_window_scale(GX_WIDTH, GX_HEIGHT);
  if (SDL_WasInit(SDL_INIT_VIDEO)) Scale = scale;
  return scale;
}

void gx_device_set_frame_dump(const char* prefix) {
  Dump_prefix = prefix ? prefix : "";
  Dump_decided = true;
  Frames_dumped = 0;
}

int gx_device_frames_shown() { return Frames_shown; }

int64_t gx_device_window_time_ns() { return Window_show_ns; }

int gx_device_present(SDL_Surface* surface, const uint16_t* frame, int scale) {
  return present_rows(surface, frame, scale, nullptr);
}

SDL_Surface* gx_device_window() {
  const int scale = gx_device_scale();
  if (Window && Window_scale == scale && SDL_GetVideoSurface() == Window) return Window;
  // Asynchronous updates: the X server copies a frame while the next one is
  // drawn; locking the window for the next frame waits for the copy.
  Window = SDL_SetVideoMode(GX_WIDTH * scale, GX_HEIGHT * scale, window_depth(),
                            SDL_SWSURFACE | SDL_ASYNCBLIT);
  Window_scale = Window ? scale : 0;
  Window_shown_valid = false;
  return Window;
}

void gx_device_close() {
  Window = nullptr;
  Window_shown_valid = false;
  Window_scale = 0;
}

void gx_device_show(const uint16_t* frame) {
  if (!Dump_decided) gx_device_set_frame_dump(frame_dump_setting());
  // The window is opened by the display's mode set; until then (and after
  // video is closed) frames are only kept and dumped.
  if (Window && SDL_GetVideoSurface() == Window) {
    if (Window_scale != gx_device_scale()) gx_device_window();
    if (Window) {
      const auto start = std::chrono::steady_clock::now();
      show_in_window(Window, frame);
      Window_show_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    }
  }
  if (!Dump_prefix.empty()) dump_frame(frame);
  Frames_shown++;
}
