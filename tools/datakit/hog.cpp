// The main hog archive "karvane2.hog" and the option file "kvx.ini".
//
// Hog layout: the three bytes "KHF", then for each file a 13-byte name
// (NUL-terminated within the 13 bytes, NUL-padded), its length as a signed
// little-endian 32-bit number and its bytes; nothing else.
#include <cstring>

#include "kit.h"

namespace kit {

namespace {
std::vector<HogFile>& queued() {
  static std::vector<HogFile> files;
  return files;
}

// The kit's own check file: one value of each type the file layer reads.
std::vector<uint8_t> check_values() {
  Bytes b;
  b.i32(-123456789);
  b.i16(-2);
  b.i8(-128);
  b.fixraw(0x18000);  // 1.5
  b.i16(0x4000);      // a quarter turn
  b.vec(1.0, -2.0, 0.5);
  const char text[] = "kvx";
  b.bytes(text, sizeof text);  // with its NUL
  return b.b;
}

const char Demo_readme[] =
    "kvx demo data set\r\n"
    "Written by the kvx data kit; no original game data.\r\n"
    "Files in this archive are found by the game ignoring case.\r\n";
}  // namespace

std::vector<uint8_t> hog_bytes(const std::vector<HogFile>& files) {
  Bytes b;
  b.bytes("KHF", 3);
  for (const HogFile& f : files) {
    if (f.name.empty() || f.name.size() > 12)
      die("hog entry name must have 1 to 12 characters: " + f.name);
    b.name(f.name, 13);
    b.i32(static_cast<int32_t>(f.data.size()));
    b.bytes(f.data.data(), f.data.size());
  }
  return b.b;
}

void hog_add(const std::string& name, std::vector<uint8_t> data) {
  queued().push_back({name, std::move(data)});
}

bool write_main_hog(const std::string& dir) {
  std::vector<HogFile> files;
  files.push_back(
      {"kvxdemo.txt", std::vector<uint8_t>(Demo_readme, Demo_readme + std::strlen(Demo_readme))});
  files.push_back({"kvxcheck.bin", check_values()});
  for (HogFile& f : queued()) files.push_back(std::move(f));
  queued().clear();
  // The game picks its mission by the main hog's size: a full archive of
  // Main_hog_full_size bytes reads the mission from "k2.mn2" (other sizes
  // select built-in missions or warn). A filler entry brings it there.
  size_t size = hog_bytes(files).size();
  size_t entry_head = 13 + 4;
  if (size + entry_head > Main_hog_full_size) die("the main hog outgrew its size");
  files.push_back({"kvxfill.bin", std::vector<uint8_t>(Main_hog_full_size - size - entry_head, 0)});
  return write_file(dir, "karvane2.hog", hog_bytes(files));
}

bool write_option_file(const std::string& dir) {
  // Each line adds an option and its value to the command line.
  const char text[] = "-verbose\r\n";
  return write_file(dir, "kvx.ini", std::vector<uint8_t>(text, text + std::strlen(text)));
}

}  // namespace kit
