// High-score fixtures in "fixtures/" (the game writes its own "karvane.hi"
// in the data directory): 294 bytes, "KHS", version 1, a 50-byte saying,
// then ten rows of 24 bytes: callsign (9, NUL-terminated), score (i32),
// starting and ending level (i8 each, negative for secret levels),
// difficulty (u8), kill and hostage ratio (i16 each), seconds (i32).
// "karvane.hi" is a full table, "short.hi" one byte short, "badsig.hi" and
// "badver.hi" a wrong signature and version.
#include <filesystem>
#include <string>

#include "kit.h"

namespace kit {

const std::vector<HighScore>& high_score_fixture_rows() {
  static const std::vector<HighScore> rows = {
      {"Tamberly", 1234567, 1, 3, 4, 77, 100, 3602},
      {"kvx", 98000, 1, -1, 2, 50, 66, 600},
      {"Corrin", 10000, -1, 2, 1, 0, 0, 59},
      {"Halden", 9000, 2, -1, 0, 12, 33, 3600},
      {"Mireth", 9000, 1, 1, 3, 100, 0, 61},
      {"12345678", 999, 1, 2, 1, 1, 1, 1},
      {"%s%n%x", 500, 1, 1, 0, 0, 0, 0},
      {"", 0, 0, 0, 0, 0, 0, 0},
      {"", 0, 0, 0, 0, 0, 0, 0},
      {"", 0, 0, 0, 0, 0, 0, 0},
  };
  return rows;
}

const char* const High_score_fixture_saying = "Fly the mine, mind the reactor.";

namespace {

Bytes table_bytes(std::string_view signature, int version) {
  Bytes b;
  b.bytes(signature.data(), 3);
  b.u8(version);
  b.name(High_score_fixture_saying, 50);
  for (const HighScore& r : high_score_fixture_rows()) {
    if (r.callsign.size() > 8) die("high-score callsign longer than 8 characters");
    b.name(r.callsign, 9);
    b.i32(r.score);
    b.i8(r.starting_level);
    b.i8(r.ending_level);
    b.u8(r.difficulty);
    b.i16(r.kill_ratio);
    b.i16(r.hostage_ratio);
    b.i32(r.seconds);
  }
  if (b.size() != 294) die("high-score table is not 294 bytes");
  return b;
}

}  // namespace

bool write_high_score_fixtures(const std::string& dir) {
  const std::string out = dir + "/fixtures";
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  Bytes good = table_bytes("KHS", 1);
  std::vector<uint8_t> shorter(good.b.begin(), good.b.end() - 1);
  return write_file(out, "karvane.hi", good.b) && write_file(out, "short.hi", shorter) &&
         write_file(out, "badsig.hi", table_bytes("KHX", 1).b) &&
         write_file(out, "badver.hi", table_bytes("KHS", 2).b);
}

}  // namespace kit
