// The real program, headless, saving and restoring by its keys: a new game
// on the kit's mission flown for a while and saved to slot 0 (Alt+F2),
// flown on, restored from slot 0 (Alt+F3, which first keeps the running
// game in slot 9) and saved again to slot 1. The restored game goes on from
// the clock and the place of the first save.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "kvx_test.h"

namespace {

struct saved {
  bool read = false;
  double time = 0;  // seconds
  double x = 0, y = 0, z = 0;
  std::string description;
};

int32_t s32_at(const std::string& b, size_t at) {
  auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])); };
  return static_cast<int32_t>(u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24);
}

// The game clock and the ship's place (object 0) at the layout's offsets.
saved read_saved(const std::filesystem::path& p) {
  saved s;
  if (!std::filesystem::exists(p)) return s;
  const std::string b = kvx_test::read_file(p.string());
  constexpr size_t time_at = 5817, ship_pos_at = 5973 + 4 + 18;
  if (b.size() < ship_pos_at + 12 || b.compare(0, 4, "KGSS") != 0) return s;
  s.read = true;
  s.time = s32_at(b, time_at) / 65536.0;
  s.x = s32_at(b, ship_pos_at) / 65536.0;
  s.y = s32_at(b, ship_pos_at + 4) / 65536.0;
  s.z = s32_at(b, ship_pos_at + 8) / 65536.0;
  s.description = b.substr(8, b.find('\0', 8) - 8);
  return s;
}

double distance(const saved& a, const saved& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

TEST(SaveKeys, ARestoredGameGoesOnFromTheSavedMoment) {
  kvx_test::scratch_dir root;
  const std::string fly = "<PRESS A><WAIT 1500><RELEASE A><WAIT 300>";
  const std::string keys = "kvx<ENTER><ENTER><ENTER><ENTER><WAIT 500>" + fly +
                           "<A-F2><ENTER>one<ENTER><WAIT 300>" + fly +
                           "<A-F3><ENTER><ENTER><WAIT 300><A-F2><DOWN><ENTER>two<ENTER><WAIT 300>"
                           "<ESC><WAIT 500><ENTER><WAIT 500>q<ENTER>";
  const kvx_test::command_result r =
      kvx_test::run_kvx_on_kit(root, keys, {"-invulnerability"}, false);
  ASSERT_EQ(r.status, 0) << r.out << kvx_test::read_file(root.file("stdout.txt"));
  const saved first = read_saved(root.path / "data" / "kvx.sg0");
  const saved backup = read_saved(root.path / "data" / "kvx.sg9");
  const saved again = read_saved(root.path / "data" / "kvx.sg1");
  ASSERT_TRUE(first.read && backup.read && again.read);
  EXPECT_EQ(first.description, "one");
  EXPECT_EQ(backup.description, "[autosave backup]");
  EXPECT_EQ(again.description, "two");
  // The backup was taken 1.8 s of flight after the first save; the second
  // save came soon after the restore put the clock back (a loaded machine
  // runs fewer, longer frames: the times are compared with each other).
  const double flown = backup.time - first.time;
  EXPECT_GT(flown, 0.5);
  EXPECT_GE(again.time, first.time);
  EXPECT_LT(again.time - first.time, flown / 2);
  EXPECT_GT(distance(first, backup), 5.0);
  EXPECT_LT(distance(first, again), distance(first, backup) / 2);
  if (HasFailure())
    ADD_FAILURE() << "saved at " << first.time << ", " << backup.time << ", " << again.time
                  << " s; " << distance(first, backup) << " and " << distance(first, again)
                  << " apart";
}

}  // namespace
