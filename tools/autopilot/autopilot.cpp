// kvx-autopilot: plays the kit's mission through the real game, headless.
//
// The game runs as it does for a player (its own main, menus, briefings,
// levels, score screens), on a clock of the tool's that moves only when the
// game sleeps, so that a run is the same for the same options. The pilot
// reads the game's state (the mine, the objects, the player's record) to
// decide, and acts only through the keyboard: the keys of the pilot's
// binding tables in flight, the menus' keys elsewhere, fed to the device
// layer's key input. It records the run with the game's demo recorder (F5),
// prints a line per level and the final score, then watches the demo's
// parts through "View demo" and checks that they go through the same levels
// to the scores their recordings ended with.
//
//   kvx-autopilot DATADIR RUNDIR [-skill N] [-seed N] [-gameover]
//
// DATADIR is a data set (the kit's), copied into RUNDIR, which becomes the
// device root and the data folder. -gameover lets the ship die until the
// game is over instead, and types a saying into the high-score entry.
// Exit status 0 when the mission ended and its demo replays it (with
// -gameover: when the game is over).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "main/assets/gamedata.h"
#include "main/game/framestep.h"
#include "main/game/gameseq.h"
#include "main/game/kconfig.h"
#include "main/game/mission.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/menus/demoread.h"
#include "main/mine/fvi.h"
#include "main/mine/level.h"
#include "main/mine/object.h"
#include "main/mine/objpass.h"
#include "main/mine/segment.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "main/render/endlevel.h"
#include "main/weapons/powerup.h"
#include "main/weapons/reactor.h"
#include "pilot.h"
#include "platform/key.h"
#include "platform/timer.h"

namespace {

constexpr const char* CALLSIGN = "robo";
// The saying of a first place in the high-score table (game-over mode).
constexpr const char* SAYING = "robo was here";
// The demo is recorded in parts: the recorder stops when a saved level comes
// back (the return from a secret level), and the pilot starts it again.
// Each part's name starts with a letter of its own, which picks it in the
// "View demo" list.
constexpr const char* DEMO_NAMES[] = {"xrun", "yrun", "zrun"};
constexpr int DEMO_PARTS = 3;
constexpr fix GIVE_UP_TIME = 10 * 60 * F1_0;

// ---- the clock ------------------------------------------------------------

uint32_t Now_ms = 0;
uint32_t Last_frame_ms = 0;
// A screen that waits by reading the clock in a loop (the pulsing row of the
// high-score table) sees time pass: a millisecond for every so many reads
// without a sleep between them, far more than a frame makes.
constexpr int SPIN_READS_PER_MS = 10000;
int Reads_since_sleep = 0;
uint32_t clock_ms() {
  if (++Reads_since_sleep >= SPIN_READS_PER_MS) {
    Reads_since_sleep = 0;
    Now_ms++;
  }
  return Now_ms;
}

// ---- keys -----------------------------------------------------------------

bool Key_down[KEY_CODES];
void key_set(int scan, bool down) {
  if (scan < 0 || scan >= KEY_CODES || Key_down[scan] == down) return;
  Key_down[scan] = down;
  key_handle_event(Key_table[static_cast<size_t>(scan)].sdl_symbol, down ? 1 : 0);
}
void keys_release_all() {
  for (int k = 0; k < KEY_CODES; k++) key_set(k, false);
}
int bound(int action) { return kc_keyboard[static_cast<size_t>(action)].value; }

// ---- the run's record -------------------------------------------------------

struct level_stats {
  int level = 0;
  std::string name;
  fix time = 0;
  int score = 0, kills = 0, hostages = 0, deaths = 0;
};

struct run_state {
  int skill = 1, seed = 0;
  std::string root;  // the run's folder, the device root
  bool gameover_mode = false;
  bool trace = false;
  bool in_game = false, game_ended = false, gave_up = false;
  // The level of the last frame of flight, and the ships left then.
  int flown_level = 0, lives_seen = 0;
  // The demo: parts started, whether one is being recorded, F5 pressed and
  // not yet seen to start the recorder.
  int demo_parts = 0;
  bool recording = false;
  int f5_frames = 0;
  bool saying_typed = false;
  std::map<int, level_stats> stats;  // by level number
  std::vector<level_stats> lines;
  std::vector<int> levels_played;
  int final_score = 0, final_lives = 0;
  // After the game: the parts of the demo picked in "View demo" one after
  // the other, each watched to its end. A part's playback is known by its
  // file's bytes (the main menu plays demos of its own when left idle).
  int view_part = 0;
  enum { VIEW_PICK, VIEW_PICKED } view_step = VIEW_PICK;
  int view_attempts = 0;
  bool playback_seen = false, playback_foreign = false;
  std::vector<uint8_t> part_bytes;
  std::vector<int> levels_viewed;
  // The score as each part's recording ended, and as its playback ended.
  std::vector<int> recorded_scores, viewed_scores;
  int viewed_end_score = -1;
  uint32_t last_screen_key_ms = 0;
  int frames = 0;
} R;

void print_line(const level_stats& s) {
  const int secs = static_cast<int>(s.time >> 16);
  std::printf("level %d \"%s\" time %d:%02d score %d kills %d hostages %d deaths %d\n", s.level,
              s.name.c_str(), secs / 60, secs % 60, s.score, s.kills, s.hostages, s.deaths);
  std::fflush(stdout);
}

// Ships lost since the last look go to the level last flown (a ship lost
// on the secret level is seen first on its base level, a ship lost in the
// countdown on the next level); the hostages it carried are lost with it.
void deaths_count() {
  const player& p = Player_records[Player_num];
  if (p.lives < R.lives_seen) {
    level_stats& s = R.stats[R.flown_level];
    s.deaths += R.lives_seen - p.lives;
    s.hostages = 0;
  }
  R.lives_seen = p.lives;
}

// The stats of the level in play, from the player's record (a level left
// for its secret level goes on where it was left).
void stats_update() {
  const player& p = Player_records[Player_num];
  R.flown_level = Current_level;
  level_stats& s = R.stats[Current_level];
  if (s.name.empty()) {
    s.level = Current_level;
    s.name = Current_level_name;
  }
  s.time = p.time_level;
  s.score = p.score;
  s.kills = p.num_kills_level;
  s.hostages = p.hostages_on_board;
}

// Level `left` was left for `next`: its line, with the score the game goes
// on with, unless it was left for a secret level (its line follows when it
// is left through its own exit).
void level_left(int left, int next) {
  auto it = R.stats.find(left);
  if (it == R.stats.end()) return;
  it->second.score = Player_records[Player_num].score;
  if (next >= 0 || left < 0) {
    R.lines.push_back(it->second);
    print_line(it->second);
  }
}

// ---- the frame step -------------------------------------------------------

// A frame of a demo played back: the levels the part goes through (each
// part starts a list of its own, which the next continues) and its score.
// The part goes by fast forward (Shift held with Right), which reads ten
// recorded frames a frame and pauses at the end; there its score is taken
// and Escape leaves playback for the main menu. A demo of the main menu's
// own is left at once.
void frame_playback(int render, int read) {
  if (!R.playback_seen) {
    R.playback_seen = true;
    R.playback_foreign = Demo_in_bytes != R.part_bytes;
    R.viewed_end_score = -1;
    if (R.trace)
      std::printf("playback of %s: %s\n", DEMO_NAMES[R.view_part],
                  R.playback_foreign ? "another demo" : "the part");
    if (!R.playback_foreign) R.levels_viewed.push_back(Current_level);
  }
  const bool at_end = Demo_at_end && Demo_vcr_state == DEMO_VCR_PAUSE;
  if (at_end && !R.playback_foreign && R.viewed_end_score < 0)
    R.viewed_end_score = Player_records[Player_num].score;
  const bool leave = at_end || R.playback_foreign;
  key_set(KEY_LSHFT, !leave);
  key_set(KEY_RIGHT, !leave);
  if (leave) {
    key_set(KEY_ESC, true);
    key_set(KEY_ESC, false);
  }
  game_frame_step(render, read);
  if (!R.playback_foreign && R.levels_viewed.back() != Current_level)
    R.levels_viewed.push_back(Current_level);
}

// The demo recorder: F5 starts a part at the first frame of the game and
// again after the recorder stopped; a part seen recording is under way.
void demo_frame() {
  if (Demo_state == DEMO_STATE_RECORDING) {
    R.recording = true;
    R.f5_frames = 0;
    return;
  }
  if (R.recording || R.demo_parts >= DEMO_PARTS || Endlevel_state != 0 || Player_dying) return;
  if (R.f5_frames > 0 && --R.f5_frames > 0) return;
  key_set(KEY_F5, true);
  key_set(KEY_F5, false);
  R.demo_parts++;
  R.f5_frames = 30;
}

[[noreturn]] void finish();

// A level flown for far longer than a level of the kit takes has the pilot
// stuck: the run ends there, its lines printed, the mission not ended.
void give_up() {
  R.gave_up = true;
  std::printf("the pilot gave up on level %d\n", Current_level);
  level_left(Current_level, 0);
  std::printf("final score %d\nships left %d\n", Player_records[Player_num].score,
              Player_records[Player_num].lives);
  finish();
}

void frame_step(int render, int read) {
  key_script_set("");
  Last_frame_ms = Now_ms;
  if (Demo_state == DEMO_STATE_PLAYBACK) {
    frame_playback(render, read);
    return;
  }
  if (!R.in_game) {
    R.in_game = true;
    R.lives_seen = Player_records[Player_num].lives;
    R.flown_level = Current_level;
  }
  deaths_count();
  if (R.levels_played.empty() || R.levels_played.back() != Current_level) {
    if (!R.levels_played.empty()) level_left(R.levels_played.back(), Current_level);
    R.levels_played.push_back(Current_level);
    pilot_level_start(R.seed);
  }
  stats_update();
  if (Player_records[Player_num].time_level > GIVE_UP_TIME) give_up();
  demo_frame();
  // After the ship's explosion the game waits for a key (not a modifier) to
  // go on.
  if (Player_ship_exploded && R.frames++ % 15 == 0) {
    key_set(bound(KC_ACCELERATE), true);
    key_set(bound(KC_ACCELERATE), false);
  }
  pilot_controls c{};
  // In game-over mode the pilot scores first (a score that enters the
  // high-score table), then lets the robots have the ship.
  const bool passive = R.gameover_mode && Player_records[Player_num].score > 11000;
  if (Endlevel_state == 0) pilot_frame(&c, passive);
  // Held keys: a fraction of the frame each, the rest of the frame up.
  struct hold {
    int key;
    double part;
  };
  std::vector<hold> holds;
  auto axis = [&](double v, int plus, int minus) {
    if (v > 0.02) holds.push_back({bound(plus), std::min(v, 1.0)});
    if (v < -0.02) holds.push_back({bound(minus), std::min(-v, 1.0)});
  };
  axis(c.pitch, KC_PITCH_BACKWARD, KC_PITCH_FORWARD);
  axis(c.turn, KC_TURN_RIGHT, KC_TURN_LEFT);
  axis(c.slide_x, KC_SLIDE_RIGHT, KC_SLIDE_LEFT);
  axis(c.slide_y, KC_SLIDE_UP, KC_SLIDE_DOWN);
  axis(c.thrust, KC_ACCELERATE, KC_REVERSE);
  if (c.fire_primary) holds.push_back({bound(KC_FIRE_PRIMARY), 1.0});
  if (c.fire_secondary) holds.push_back({bound(KC_FIRE_SECONDARY), 1.0});
  bool want[KEY_CODES] = {};
  for (const hold& h : holds)
    if (h.key >= 0 && h.key < KEY_CODES) want[h.key] = true;
  for (int k = 0; k < KEY_CODES; k++)
    if (!want[k]) key_set(k, false);
  std::sort(holds.begin(), holds.end(),
            [](const hold& a, const hold& b) { return a.part < b.part; });
  for (const hold& h : holds) key_set(h.key, true);
  // Partial holds end within the frame: the clock moves on to each release
  // (the frame wait then sleeps the rest of the frame).
  uint32_t spent = 0;
  for (const hold& h : holds) {
    if (h.part >= 0.999) continue;
    const uint32_t at = static_cast<uint32_t>(h.part * 30.0);
    if (at > spent) {
      Now_ms += at - spent;
      spent = at;
    }
    key_set(h.key, false);
  }
  game_frame_step(render, read);
}

// ---- the screens between flights -------------------------------------------

std::string erase_and_type(const char* text) {
  std::string keys;
  for (int i = 0; i < 8; i++) keys += "<BSPC>";
  return keys + text + "<ENTER>";
}

std::vector<uint8_t> file_bytes(const std::string& name) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(name.c_str(), "rb")) {
    uint8_t buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
      bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  return bytes;
}

// The game is over and the main menu is up: each part of the demo is
// picked in "View demo" (its name's first letter) and watched to its end,
// when playback goes back to the main menu with the score it reached.
void view_demo_keys() {
  if (R.view_step == R.VIEW_PICKED) {
    if (!R.playback_seen) {
      // The pick started nothing: back to the main menu, and again.
      key_script_set("<ESC><ESC>");
      R.view_step = R.VIEW_PICK;
      return;
    }
    if (Demo_state == DEMO_STATE_PLAYBACK) return;
    // A demo of the menu's own was played instead: the part is picked again.
    keys_release_all();
    if (!R.playback_foreign) {
      R.viewed_scores.push_back(R.viewed_end_score);
      R.view_part++;
    }
    R.view_step = R.VIEW_PICK;
  }
  if (R.view_part >= R.demo_parts || R.view_attempts > 3 * DEMO_PARTS) finish();
  R.view_attempts++;
  R.playback_seen = R.playback_foreign = false;
  R.part_bytes = file_bytes(R.root + "/demos/" + DEMO_NAMES[R.view_part] + ".dem");
  key_script_set(
      (std::string("v<ENTER><WAIT 500>") + DEMO_NAMES[R.view_part][0] + "<ENTER>").c_str());
  R.view_step = R.VIEW_PICKED;
}

// The game has ended: the game clears its flag of a game in progress only
// on its way back to the main menu, after its last screens (the ending,
// the score, the high scores). The ships left tell a mission finished from
// a game lost.
void game_end_seen() {
  R.game_ended = true;
  const player& p = Player_records[Player_num];
  deaths_count();
  level_left(Current_level, 0);
  R.final_score = p.score;
  R.final_lives = p.lives;
  std::printf("final score %d\nships left %d\n", R.final_score, R.final_lives);
  std::fflush(stdout);
}

// The game sleeps: in a menu, a briefing, a movie, a box, or a frame's wait.
// Off flight for a while, the pilot answers the screen.
void sleep_ms(uint32_t ms) {
  Reads_since_sleep = 0;
  Now_ms += std::max<uint32_t>(ms, 1);
  if (Now_ms - Last_frame_ms < 400 || key_script_pending() > 0) return;
  if (Now_ms - R.last_screen_key_ms < 700) return;
  R.last_screen_key_ms = Now_ms;
  const player& p = Player_records[Player_num];
  if (R.trace)
    std::printf("screen level %d mode %d demo %d score %d lives %d\n", Current_level,
                Main_loop_mode, Demo_state, p.score, p.lives);
  if (R.in_game && !R.game_ended && (Game_mode_flags & GAME_MODE_OVER)) game_end_seen();
  // The recorder stopped and asks for the part's name.
  if (R.recording && Demo_state == DEMO_STATE_NONE) {
    R.recording = false;
    R.recorded_scores.push_back(p.score);
    key_script_set(erase_and_type(DEMO_NAMES[R.demo_parts - 1]).c_str());
    return;
  }
  // The last ship lost: the high-score entry asks the first place for a
  // saying.
  if (R.gameover_mode && R.in_game && !R.game_ended && p.lives == 0 && !R.saying_typed) {
    R.saying_typed = true;
    key_script_set((std::string(SAYING) + "<ENTER>").c_str());
    return;
  }
  if (R.game_ended) {
    view_demo_keys();
    return;
  }
  // Between levels: score screens, briefings, movies and boxes go by.
  key_script_set("<ESC>");
}

std::string joined(const std::vector<int>& v) {
  std::string s;
  for (int n : v) {
    s += ' ';
    s += std::to_string(n);
  }
  return s;
}

void finish() {
  // The demo against the run: the levels its parts go through one after
  // the other, and each part's score at its end against the pilot's when
  // its recording ended (the last level's score screen comes after the
  // recording's end, with the ending).
  std::printf("levels played:%s\nlevels of the demo:%s\n", joined(R.levels_played).c_str(),
              joined(R.levels_viewed).c_str());
  std::printf("demo parts %d, scores at their ends recorded:%s played back:%s\n", R.demo_parts,
              joined(R.recorded_scores).c_str(), joined(R.viewed_scores).c_str());
  const bool replays = R.game_ended && R.demo_parts > 0 &&
                       static_cast<int>(R.recorded_scores.size()) == R.demo_parts &&
                       R.levels_viewed == R.levels_played && R.viewed_scores == R.recorded_scores;
  std::printf("demo replays the run: %s\n", replays ? "yes" : "no");
  int status = 0;
  if (R.gameover_mode) {
    const bool over = R.game_ended && R.final_lives == 0;
    std::printf("game over: %s\n", over ? "yes" : "no");
    status = over ? 0 : 1;
  } else {
    const bool ended = R.game_ended && R.final_lives > 0 && !R.levels_played.empty() &&
                       R.levels_played.back() == Mission_last_level;
    std::printf("mission ended: %s\n", ended ? "yes" : "no");
    status = ended && replays ? 0 : 1;
  }
  std::fflush(stdout);
  std::_Exit(status);
}

int int_option(int argc, char** argv, const char* name, int fallback, int lo, int hi) {
  for (int i = 1; i + 1 < argc; i++)
    if (!std::strcmp(argv[i], name)) {
      char* end = nullptr;
      const long v = std::strtol(argv[i + 1], &end, 10);
      if (!end || *end || v < lo || v > hi) {
        std::fprintf(stderr, "%s wants a number from %d to %d\n", name, lo, hi);
        std::exit(2);
      }
      return static_cast<int>(v);
    }
  return fallback;
}

// The run starts as the first start of the game on the data set: what the
// game writes as it is played (its configuration, pilots, high scores,
// saved games, recorded demos) is not taken from the data folder.
void forget_played_files(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> gone;
  for (const auto& e : fs::directory_iterator(root, ec)) {
    std::string name = e.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string ext = fs::path(name).extension().string();
    if (name == "karvane.cfg" || name == "karvane.hi" || ext == ".plr" ||
        (ext.size() == 4 && ext.compare(0, 3, ".sg") == 0))
      gone.push_back(e.path());
  }
  gone.push_back(root / "demos" / "tmpdemo.dem");
  for (const char* part : DEMO_NAMES) gone.push_back(root / "demos" / (std::string(part) + ".dem"));
  for (const fs::path& p : gone) fs::remove(p, ec);
}

bool has_other_missions(const std::filesystem::path& root) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(root / "missions", ec)) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".msn" || ext == ".mn2") return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kvx-autopilot DATADIR RUNDIR [-skill N] [-seed N] [-gameover]\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path data = argv[1], run = argv[2];
  R.skill = int_option(argc, argv, "-skill", 1, 0, 4);
  R.seed = int_option(argc, argv, "-seed", 0, 0, 1000000);
  R.trace = std::getenv("KVX_AUTOPILOT_TRACE") != nullptr;
  for (int i = 3; i < argc; i++)
    if (!std::strcmp(argv[i], "-gameover")) R.gameover_mode = true;
  std::error_code ec;
  fs::remove_all(run, ec);
  fs::create_directories(run, ec);
  fs::copy(data, run, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (!ec) forget_played_files(run);
  if (ec) {
    std::fprintf(stderr, "cannot copy %s to %s: %s\n", argv[1], argv[2], ec.message().c_str());
    return 2;
  }
  const std::string root = R.root = fs::absolute(run).string();
  setenv("KVX_ROOT", root.c_str(), 1);
  setenv("KVX_NO_REDIRECT", "1", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Now_ms = 1000 + static_cast<uint32_t>(R.seed % 997) * 13;
  timer_set_clock(clock_ms);
  timer_set_clock_sleep(sleep_ms);
  game_play_set_frame_step(frame_step);
  // The pilot box, the new pilot's controls (the keyboard), the main menu's
  // "New game" and the skill menu, which opens on a new pilot's skill.
  std::string keys = std::string(CALLSIGN) + "<ENTER><WAIT 500><ENTER><WAIT 500><ENTER><WAIT 500>";
  // With missions beside the built-in one, "New game" lists them, the
  // built-in one first.
  if (has_other_missions(run)) keys += "<HOME><ENTER><WAIT 500>";
  const int from = 1;
  for (int i = from; i < R.skill; i++) keys += "<DOWN>";
  for (int i = R.skill; i < from; i++) keys += "<UP>";
  keys += "<ENTER>";
  // No sound: the mixer ends sounds on SDL's audio thread in real time, and
  // the game's choice of channels would then make runs of one choice differ.
  std::vector<std::string> args = {"kvx",      "-hogdir", root, "-notitles",
                                   "-nosound", "-maxfps", "30"};
  std::vector<char*> argp;
  for (std::string& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  // The keyboard reads its script from the environment when it starts.
  setenv("KVX_KEYS", keys.c_str(), 1);
  SDL_main(static_cast<int>(args.size()), argp.data());
  finish();
}
