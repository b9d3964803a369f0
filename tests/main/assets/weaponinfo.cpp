// Weapon records: the field layout of version 3 and the defaults of older
// files.
#include "main/assets/weaponinfo.h"

#include <functional>

#include "../assets/asset_fixture.h"

using fixture::Bytes;
using fixture::DataDir;

namespace {

// The caller closes the returned file and checks it for null.
cfile* open_records(DataDir& dir, const std::vector<uint8_t>& bytes) {
  dir.write("w.bin", bytes);
  return cfile_open("w.bin", "rb");
}

// One table both writes the record and checks the result, so a field read at a wrong offset or
// width shows up under its own offset. Fields are packed without padding: the four-byte energy
// starts at 27, straight after the one-byte child at 26.
TEST(WeaponRecords, VersionThreeFieldsAtTheirOffsets) {
  // The value is 64 bits wide so that signed and unsigned members compare without loss.
  struct Field {
    int offset, size;
    int64_t value;
    std::function<int64_t(const weapon_info&)> get;
  };
  // Some values pin down signedness: -1 stored in one or two bytes must come back as -1, while 128
  // in the single byte at 22 must not turn into -128. Of the five-element arrays only the ends are
  // checked: strength starts at 53, so element 4 lies at 53 + 4 * 4 = 69.
  const Field fields[] = {
      {0, 1, 2, [](const weapon_info& w) { return w.render_type; }},
      {1, 1, 1, [](const weapon_info& w) { return w.persistent; }},
      {2, 2, 300, [](const weapon_info& w) { return w.model; }},
      {4, 2, -1, [](const weapon_info& w) { return w.inner_model; }},
      {6, 1, -1, [](const weapon_info& w) { return w.flash_clip; }},
      {7, 1, 5, [](const weapon_info& w) { return w.hit_object_clip; }},
      {8, 2, 60, [](const weapon_info& w) { return w.fire_sound; }},
      {10, 1, 6, [](const weapon_info& w) { return w.hit_wall_clip; }},
      {11, 1, 3, [](const weapon_info& w) { return w.shots_per_fire; }},
      {12, 2, 35, [](const weapon_info& w) { return w.hit_object_sound; }},
      {14, 1, 1, [](const weapon_info& w) { return w.ammo_per_volley; }},
      {15, 1, 7, [](const weapon_info& w) { return w.weapon_clip; }},
      {16, 2, -1, [](const weapon_info& w) { return w.hit_wall_sound; }},
      {18, 1, 1, [](const weapon_info& w) { return w.destructible; }},
      {19, 1, 1, [](const weapon_info& w) { return w.matter; }},
      {20, 1, 2, [](const weapon_info& w) { return w.bounce; }},
      {21, 1, 1, [](const weapon_info& w) { return w.homing; }},
      {22, 1, 128, [](const weapon_info& w) { return w.speed_variance; }},
      {23, 1, 1, [](const weapon_info& w) { return w.flags; }},
      {24, 1, 4, [](const weapon_info& w) { return w.flash_strength; }},
      {25, 1, 8, [](const weapon_info& w) { return w.trail_size; }},
      {26, 1, 19, [](const weapon_info& w) { return w.child; }},
      {27, 4, 0x8000, [](const weapon_info& w) { return w.energy_per_volley; }},
      {31, 4, 0x4000, [](const weapon_info& w) { return w.reload_time; }},
      {35, 4, 0x18000, [](const weapon_info& w) { return w.multiplayer_damage_scale; }},
      {39, 2, 1234, [](const weapon_info& w) { return w.bitmap; }},
      {41, 4, 0x10000, [](const weapon_info& w) { return w.bitmap_size; }},
      {45, 4, 0x20000, [](const weapon_info& w) { return w.muzzle_flash_size; }},
      {49, 4, 0x30000, [](const weapon_info& w) { return w.hit_explosion_size; }},
      {53, 4, 10, [](const weapon_info& w) { return w.strength[0]; }},
      {69, 4, 14, [](const weapon_info& w) { return w.strength[4]; }},
      {73, 4, 20, [](const weapon_info& w) { return w.speed[0]; }},
      {89, 4, 24, [](const weapon_info& w) { return w.speed[4]; }},
      {93, 4, 30, [](const weapon_info& w) { return w.mass; }},
      {97, 4, 31, [](const weapon_info& w) { return w.drag; }},
      {101, 4, 32, [](const weapon_info& w) { return w.thrust; }},
      {105, 4, 33, [](const weapon_info& w) { return w.length_to_width; }},
      {109, 4, 34, [](const weapon_info& w) { return w.light; }},
      {113, 4, 35, [](const weapon_info& w) { return w.lifetime; }},
      {117, 4, 36, [](const weapon_info& w) { return w.blast_radius; }},
      {121, 2, 555, [](const weapon_info& w) { return w.picture; }},
      {123, 2, 556, [](const weapon_info& w) { return w.picture_high_res; }},
  };
  Bytes rec;
  rec.zeros(WEAPON_RECORD_SIZE);
  for (const Field& f : fields) rec.poke(static_cast<size_t>(f.offset), f.size, f.value);
  Bytes file;
  // The zero record comes first, so the marked one is read correctly only if the first consumed
  // exactly its own size. The extra byte at the end gives a reader that goes too far something to
  // consume, which the position check then reveals.
  file.zeros(WEAPON_RECORD_SIZE).append(rec).u8(0x77);
  DataDir dir;
  cfile* fp = open_records(dir, file.b);
  ASSERT_NE(fp, nullptr);
  weapon_info w[2];
  EXPECT_EQ(weapon_records_read(w, 2, fp, 3), 2);
  EXPECT_EQ(cfile_tell(fp), 2 * WEAPON_RECORD_SIZE);
  cfile_close(fp);
  for (const Field& f : fields) EXPECT_EQ(f.get(w[1]), f.value) << "offset " << f.offset;
  // An all-zero record reads back as zero in every field.
  for (const Field& f : fields) EXPECT_EQ(f.get(w[0]), 0) << "offset " << f.offset;
}

// Version 2 lacks the one-byte child, the four-byte damage scale and the two-byte high-resolution
// picture. Later fields therefore move down: energy from 27 to 26, bitmap from 39 to 34, picture
// from 121 to 116.
TEST(WeaponRecords, OlderRecordsGetTheMissingFields) {
  Bytes file;
  // The default child depends on the record's index, and the highest special index is 38, so the
  // file needs at least 39 records. Adding i to the bitmap and picture numbers makes records that
  // are swapped or misaligned visible.
  for (int i = 0; i < 40; i++) {
    Bytes rec;
    rec.zeros(WEAPON_RECORD_SIZE_V2);
    rec.poke(26, 4, 0x8000);    // energy: right after the trail size
    rec.poke(34, 2, 100 + i);   // bitmap: after the reload time, no damage scale
    rec.poke(116, 2, 200 + i);  // picture: the record's last field
    file.append(rec);
  }
  DataDir dir;
  cfile* fp = open_records(dir, file.b);
  ASSERT_NE(fp, nullptr);
  static weapon_info w[40];
  weapon_records_read(w, 40, fp, 2);
  // Reading must advance by the shorter record size; stepping by the version 3 size would run past
  // the end of this file.
  EXPECT_EQ(cfile_tell(fp), 40 * WEAPON_RECORD_SIZE_V2);
  cfile_close(fp);
  for (int i = 0; i < 40; i++) {
    // Records 17 and 38 get fixed children, 19 and 47; the others get -1, not the zero that a
    // plain cleared field would hold.
    EXPECT_EQ(w[i].child, i == 17 ? 19 : i == 38 ? 47 : -1) << i;
    EXPECT_EQ(w[i].multiplayer_damage_scale, F1_0);
    EXPECT_EQ(w[i].energy_per_volley, 0x8000);
    EXPECT_EQ(w[i].bitmap, 100 + i);
    EXPECT_EQ(w[i].picture, 200 + i);
    // With no high-resolution picture in the file, the ordinary picture number serves for both.
    EXPECT_EQ(w[i].picture_high_res, 200 + i);
  }
}

TEST(WeaponRecordsDeathTest, ShortFileIsFatal) {
  DataDir dir;
  Bytes rec;
  // One byte short of a single record, so the failure comes at the very end of the read, after
  // nearly all fields have been filled.
  rec.zeros(WEAPON_RECORD_SIZE - 1);
  dir.write("w.bin", rec.b);
  // The file is opened inside the child process, where the fatal exit happens. If the read
  // returned normally, the exit with 0 would not match the expected status 1 and the test would
  // fail.
  EXPECT_EXIT(
      {
        fixture::fatal_to_stderr();
        cfile* fp = cfile_open("w.bin", "rb");
        weapon_info w;
        weapon_records_read(&w, 1, fp, 3);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "Error");
}

}  // namespace
