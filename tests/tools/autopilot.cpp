// The autopilot on the kit's mission, through the real game: its lines per
// level (the kit's names, the times, scores, kills, hostages and ships lost
// adding up), its final score, the demo it recorded watched through "View
// demo" to the same levels and scores, the game-over run whose first place
// enters karvane.hi with the pilot's callsign and the saying typed, and the
// same run again for the same skill and seed.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <future>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kvx_test.h"

namespace {

struct Output {
  int status = -1;
  std::vector<std::string> lines;
  std::string all;  // for the failure messages
};

// The tool on the kit's data set (no shell; killed when it runs past the
// time a whole run takes several times over).
Output autopilot(const std::string& rundir, const std::vector<std::string>& options) {
  std::vector<std::string> argv = {std::string(KVX_BINARY_DIR) + "/tools/kvx-autopilot",
                                   KVX_DATA_DIR, rundir};
  argv.insert(argv.end(), options.begin(), options.end());
  const kvx_test::command_result r = kvx_test::run_program(
      KVX_BINARY_DIR, argv, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, 600);
  Output out;
  out.status = r.status;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    out.lines.push_back(line);
    out.all += line + "\n";
  }
  return out;
}

struct Level_line {
  int level, seconds, score, kills, hostages, deaths;
  std::string name;
};

// The lines "level N "NAME" time M:SS score S kills K hostages H deaths D".
std::vector<Level_line> level_lines(const Output& out) {
  static const std::regex line(
      R"re(level (-?\d+) "([^"]+)" time (\d+):(\d\d) score (\d+) kills (\d+) hostages (\d+) deaths (\d+))re");
  std::vector<Level_line> v;
  for (const std::string& s : out.lines) {
    std::smatch m;
    if (!std::regex_match(s, m, line)) continue;
    v.push_back({std::stoi(m[1]), std::stoi(m[3]) * 60 + std::stoi(m[4]), std::stoi(m[5]),
                 std::stoi(m[6]), std::stoi(m[7]), std::stoi(m[8]), m[2]});
  }
  return v;
}

bool has_line(const Output& out, const std::string& text) {
  for (const std::string& s : out.lines)
    if (s == text) return true;
  return false;
}

// The number after "PREFIX " on its line; -1 without the line.
int number_after(const Output& out, const std::string& prefix) {
  for (const std::string& s : out.lines)
    if (s.rfind(prefix + " ", 0) == 0) return std::stoi(s.substr(prefix.size() + 1));
  return -1;
}

// The kit's levels in the order they are left: the secret level first
// (level 1 goes on after it), then each level in turn.
const std::vector<std::pair<int, std::string>> Mission_order = {{-1, "Kit Secret: Hidden Vault"},
                                                                {1, "Kit Mine 1: Ore Works"},
                                                                {2, "Kit Mine 2: Cold Wells"},
                                                                {3, "Kit Mine 3: The Deep Core"}};
constexpr int SHIPS = 3;  // of a new game; one more for every 50000 points

// The level lines follow the mission's order with the kit's names, each
// with its time, a score that never falls (a ship lost on the secret level
// takes its base level's record back, before the base level's line), the
// last one the final score; the ships lost on the lines and those left
// make a new game's.
void check_lines(const Output& out, bool fights) {
  const std::vector<Level_line> lines = level_lines(out);
  ASSERT_FALSE(lines.empty()) << out.all;
  ASSERT_LE(lines.size(), Mission_order.size()) << out.all;
  int score = 0, deaths = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    const Level_line& l = lines[i];
    SCOPED_TRACE(l.name);
    EXPECT_EQ(l.level, Mission_order[i].first);
    EXPECT_EQ(l.name, Mission_order[i].second);
    EXPECT_GT(l.seconds, 10);
    EXPECT_LT(l.seconds, 60 * 60) << "a pilot stuck";
    if (fights) {
      EXPECT_GT(l.kills, 0);
    }
    EXPECT_GE(l.score, score);
    score = l.score;
    deaths += l.deaths;
  }
  const int final_score = number_after(out, "final score");
  EXPECT_EQ(final_score, lines.back().score) << out.all;
  EXPECT_EQ(deaths + number_after(out, "ships left"), SHIPS + final_score / 50000) << out.all;
}

// Through the secret level and its return the demo is recorded in two
// parts; both watched go through the levels of the run, each to the score
// its recording ended with.
void check_demo(const Output& out) {
  EXPECT_TRUE(has_line(out, "demo replays the run: yes")) << out.all;
  std::string played;
  for (const std::string& s : out.lines)
    if (s.rfind("levels played:", 0) == 0) played = s.substr(14);
  EXPECT_EQ(played.rfind(" 1 -1 1", 0), 0u) << out.all;
  EXPECT_TRUE(has_line(out, "levels of the demo:" + played)) << out.all;
}

// The whole mission through the real game: level 1 left through its secret
// exit, the secret level, back to level 1, its keys, hostages, reactor and
// exit, then levels 2 and 3 and the boss, with ships left; its demo replays
// the run. Skill 1 with seed 1 is a run the pilot flies through.
TEST(Autopilot, FliesTheMissionThroughTheSecretLevelAndItsDemoReplaysTheRun) {
  kvx_test::scratch_dir dir;
  const Output out = autopilot(dir.file("run"), {"-skill", "1", "-seed", "1"});
  EXPECT_EQ(out.status, 0) << out.all;
  ASSERT_TRUE(has_line(out, "mission ended: yes")) << out.all;
  EXPECT_TRUE(has_line(out, "levels played: 1 -1 1 2 3")) << out.all;
  ASSERT_EQ(level_lines(out).size(), Mission_order.size()) << out.all;
  check_lines(out, true);
  int hostages = 0;
  for (const Level_line& l : level_lines(out)) hostages += l.hostages;
  EXPECT_GT(hostages, 0) << out.all;
  EXPECT_GT(number_after(out, "ships left"), 0) << out.all;
  check_demo(out);
}

// karvane.hi is read by its layout: "KHS", the version, the first place's
// saying, then ten rows of callsign, score, levels, skill, ratios, time.
std::string field(const std::string& b, size_t at, size_t size) {
  const std::string f = b.substr(at, size);
  return f.substr(0, f.find('\0'));
}

int32_t s32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; i--) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}

// The ship scores first, then lets the robots have it until the game is
// over; the score takes the first place of the high-score table, with the
// pilot's callsign and the saying the autopilot typed. The same skill and
// seed play the same game again.
TEST(Autopilot, LetsTheShipDieUntilTheGameIsOverEntersTheHighScoresAndPlaysTheSameRunAgain) {
  kvx_test::scratch_dir dir;
  const std::string rundir = dir.file("run");
  const std::vector<std::string> options = {"-gameover", "-skill", "1", "-seed", "0"};
  // The second run of the same choice goes at the same time.
  std::future<Output> again = std::async(std::launch::async, autopilot, dir.file("again"), options);
  const Output out = autopilot(rundir, options);
  EXPECT_EQ(out.status, 0) << out.all;
  EXPECT_TRUE(has_line(out, "game over: yes")) << out.all;
  EXPECT_EQ(number_after(out, "ships left"), 0) << out.all;
  check_lines(out, false);
  check_demo(out);
  const int final_score = number_after(out, "final score");
  EXPECT_GT(final_score, 10000) << "a first place";

  std::ifstream in(rundir + "/karvane.hi", std::ios::binary);
  const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(table.size(), 294u);
  EXPECT_EQ(table.substr(0, 3), "KHS");
  EXPECT_EQ(field(table, 4, 50), "robo was here");
  const size_t row = 54;
  EXPECT_EQ(field(table, row, 9), "robo");
  EXPECT_EQ(s32(table, row + 9), final_score);
  EXPECT_EQ(static_cast<int8_t>(table[row + 13]), 1) << "the starting level";
  EXPECT_EQ(static_cast<int8_t>(table[row + 14]), level_lines(out).back().level)
      << "the ending level";
  EXPECT_EQ(static_cast<uint8_t>(table[row + 15]), 1) << "the skill";

  // The tool's own lines (the game's log names the run's folder).
  auto own = [](const Output& o) {
    std::vector<std::string> v;
    for (const std::string& s : o.lines)
      if (s.rfind("level", 0) == 0 || s.rfind("final score", 0) == 0 ||
          s.rfind("ships left", 0) == 0 || s.rfind("demo", 0) == 0 || s.rfind("game over", 0) == 0)
        v.push_back(s);
    return v;
  };
  EXPECT_EQ(own(again.get()), own(out));
}

}  // namespace
