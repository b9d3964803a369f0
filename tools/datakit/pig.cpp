// The bitmap archive "durozi.pig": "TPIG", version 2, the bitmap count, an
// 18-byte header per bitmap, then the data area (raw rows, or run-length data
// that starts with its own total size).
#include <array>
#include <filesystem>

#include "kit.h"

namespace kit {

namespace {

bool write_archive(const std::string& dir, const std::string& name) {
  const auto& all = bitmaps();
  Bytes head, data;
  head.bytes("TPIG", 4);
  head.i32(2);
  head.i32(static_cast<int32_t>(all.size()));
  for (const KitBitmap& bm : all) {
    if (bm.w > 4095 || bm.h > 4095 || bm.frame > 63)
      die("bitmap does not fit its header: " + bm.name);
    const ArchivePixels px = archive_pixels(bm);
    head.name(bm.name, 8);
    head.u8(bm.frame >= 0 ? 0x40 | bm.frame : 0);
    head.u8(bm.w & 0xff);
    head.u8(bm.h & 0xff);
    head.u8((bm.w >> 8) | ((bm.h >> 8) << 4));
    head.u8(px.flags);
    head.u8(px.average);
    head.i32(static_cast<int32_t>(data.size()));
    data.bytes(px.data.data(), px.data.size());
  }
  head.append(data);
  return write_file(dir, name, head.b);
}

}  // namespace

ArchivePixels archive_pixels(const KitBitmap& bm) {
  ArchivePixels out;
  out.flags = bm.flags;
  bool big = false;
  if ((out.flags & 8) && !rle_encode(bm, out.data, big)) out.flags &= ~8;  // stays raw
  if (big) out.flags |= 0x20;
  if (!(out.flags & 8)) out.data = bm.pixels;
  std::array<int, 256> count{};
  for (uint8_t p : bm.pixels) count[p]++;
  for (int i = 0; i < 254; i++)
    if (count[static_cast<size_t>(i)] > count[static_cast<size_t>(out.average)]) out.average = i;
  return out;
}

// "durozi.pig" for the level palette "durozi.256", and for every other level
// palette the kit writes (all but "default.256") whose name fits 8.3 an archive of the same
// bitmaps, in the same order, drawn for that palette.
bool write_bitmap_archive(const std::string& dir) {
  if (!write_archive(dir, "durozi.pig")) return false;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    std::string f = e.path().filename().string();
    if (f.size() < 5 || f.substr(f.size() - 4) != ".256" || f == "default.256" || f == "durozi.256")
      continue;
    if (f.size() > 12) continue;  // an archive name must fit the game's 8.3 name fields
    palette_use(dir, f);
    bitmaps_redraw();
    bool ok = write_archive(dir, f.substr(0, f.size() - 4) + ".pig");
    palette_use(dir);
    bitmaps_redraw();
    if (!ok) return false;
  }
  return true;
}

}  // namespace kit
