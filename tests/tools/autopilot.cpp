// The autopilot on the kit's mission, through the real game: it finishes
// the first level through its secret level and goes on in the mission's
// order (its demo replays the run when the mission ends), the same choice
// of skill and seed gives the same run, and in its game-over mode the ship
// dies until the game is over and the callsign goes into the high-score
// table.
#include <gtest/gtest.h>

#include <fstream>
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
  for (std::string line; std::getline(in, line);) out.lines.push_back(line);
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

int final_score(const Output& out) {
  for (const std::string& s : out.lines)
    if (s.rfind("final score ", 0) == 0) return std::stoi(s.substr(12));
  return -1;
}

// The levels in the order they are left: the secret level first (level 1
// goes on after it), then each level in turn.
const std::vector<std::pair<int, std::string>> Mission_order = {{-1, "Kit Secret: Hidden Vault"},
                                                                {1, "Kit Mine 1: Ore Works"},
                                                                {2, "Kit Mine 2: Cold Wells"},
                                                                {3, "Kit Mine 3: The Deep Core"}};

std::string joined(const Output& out) {
  std::string all;
  for (const std::string& s : out.lines) all += s + "\n";
  return all;
}

// The level lines follow the mission's order, each with time, kills and a
// score above the one before.
void check_lines(const std::vector<Level_line>& lines, const std::string& all) {
  ASSERT_LE(lines.size(), Mission_order.size()) << all;
  int score = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    SCOPED_TRACE(lines[i].name);
    EXPECT_EQ(lines[i].level, Mission_order[i].first);
    EXPECT_EQ(lines[i].name, Mission_order[i].second);
    EXPECT_GT(lines[i].seconds, 10);
    EXPECT_GT(lines[i].kills, 0);
    EXPECT_GE(lines[i].score, score);
    score = lines[i].score;
  }
}

// The first level is finished through its secret level: the secret exit,
// the secret level's reactor and exit, back to level 1, its keys, hostages,
// reactor and exit. When the mission ends, its demo replays the run.
TEST(Autopilot, FinishesTheFirstLevelThroughItsSecretLevelAndGoesOn) {
  kvx_test::scratch_dir dir;
  const Output out = autopilot(dir.file("run"), {"-skill", "1"});
  const std::string all = joined(out);
  const std::vector<Level_line> lines = level_lines(out);
  ASSERT_GE(lines.size(), 2u) << all;
  check_lines(lines, all);
  EXPECT_GT(lines[0].hostages + lines[1].hostages, 0);
  EXPECT_GE(final_score(out), lines.back().score);
  if (has_line(out, "mission ended: yes")) {
    EXPECT_EQ(out.status, 0) << all;
    EXPECT_TRUE(has_line(out, "levels played: 1 -1 1 2 3")) << all;
    EXPECT_TRUE(has_line(out, "demo replays the run: yes")) << all;
  } else {
    EXPECT_NE(out.status, 0) << all;
  }
}

TEST(Autopilot, LetsTheShipDieUntilTheGameIsOverAndEntersTheHighScores) {
  kvx_test::scratch_dir dir;
  const std::string rundir = dir.file("run");
  const Output out = autopilot(rundir, {"-gameover", "-skill", "1", "-seed", "5"});
  const std::string all = joined(out);
  EXPECT_EQ(out.status, 0) << all;
  EXPECT_TRUE(has_line(out, "game over: yes")) << all;
  const std::vector<Level_line> lines = level_lines(out);
  ASSERT_FALSE(lines.empty()) << all;
  int deaths = 0;
  for (const Level_line& l : lines) deaths += l.deaths;
  EXPECT_EQ(deaths, 3) << all;
  // A first place, with the callsign typed as its saying.
  EXPECT_GT(final_score(out), 10000) << all;
  std::ifstream in(rundir + "/karvane.hi", std::ios::binary);
  const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(table.find("robo"), std::string::npos);
}

// The same choice of skill and seed plays the same game.
TEST(Autopilot, TheSameSkillAndSeedPlayTheSameRun) {
  kvx_test::scratch_dir dir;
  const Output first = autopilot(dir.file("a"), {"-gameover", "-skill", "1", "-seed", "5"});
  const Output again = autopilot(dir.file("b"), {"-gameover", "-skill", "1", "-seed", "5"});
  // The tool's own lines (the game's log names the run's folder).
  auto own = [](const Output& out) {
    std::vector<std::string> v;
    for (const std::string& s : out.lines)
      if (s.rfind("level ", 0) == 0 || s.rfind("final score", 0) == 0 ||
          s.rfind("game over", 0) == 0)
        v.push_back(s);
    return v;
  };
  EXPECT_FALSE(level_lines(first).empty()) << joined(first);
  EXPECT_EQ(own(again), own(first));
}

}  // namespace
