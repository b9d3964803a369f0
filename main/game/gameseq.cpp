// Game sequencing.
#include "main/game/gameseq.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/draw.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "main/assets/gamefont.h"
#include "main/assets/text.h"
#include "main/game/cheats.h"
#include "main/game/levelstart.h"
#include "main/game/mission.h"
#include "main/game/paleffect.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/savescreen.h"
#include "main/game/screenmode.h"
#include "main/game/secret.h"
#include "main/game/startup.h"
#include "main/menus/briefing.h"
#include "main/menus/credits.h"
#include "main/menus/demo.h"
#include "main/menus/dialog.h"
#include "main/menus/menu.h"
#include "main/menus/movie.h"
#include "main/menus/scores.h"
#include "main/menus/songs.h"
#include "main/menus/subtitles.h"
#include "main/mine/level.h"
#include "main/mine/objpass.h"
#include "main/mine/soundobj.h"
#include "main/render/score.h"
#include "main/weapons/reactor.h"
#include "platform/display.h"
#include "platform/key.h"
#include "support/cfile.h"
#include "support/console.h"

int Skill_level = 1;
int Player_is_dead;
int Current_level = 1;
int Next_level = 0;

namespace {

// Main hog size of the edition with its own ending briefing.
constexpr int OEM_HOG_SIZE = 6132957;
constexpr int SONG_TITLE = 0;
constexpr int SONG_ENDGAME = 3;
constexpr int PLAYER_STATUS_FINISHED = 2;
constexpr int PLAYER_STATUS_DIED_IN_MINE = 3;
// Games of the kind whose players each finish the level.
constexpr int GAME_MODE_TEAMS_FINISH = 0x4;
// A game with either of these bits keeps its mode flags when DoEndGame marks it as over.
constexpr int GAME_MODE_KEEPS_MODE = 0x2 | 0x20;

player& local() { return Player_records[Player_num]; }
bool multiplayer() { return (Game_mode_flags & GAME_MODE_MULTI) != 0; }
bool builtin_mission() { return Mission_current_index == Builtin_mission_num; }

void seq_log(const char* text) { console_print(LOG_DEBUG, "%s", text); }

// A score-screen line: formatted within its 30 characters.
void line(char* out, const char* format, const char* text, int32_t value) {
  std::snprintf(out, SCORE_LINE_SIZE, format, text, static_cast<int>(value));
}

// The value less its remainder of division by step (toward zero).
int32_t round_toward_zero(int64_t v, int step) {
  // The remainder takes the sign of the value, so 1305 by 50 gives 1300 and -1305 gives -1300.
  // Rounding is done in 64 bits and clamped last, so large products do not wrap.
  return static_cast<int32_t>(std::clamp<int64_t>(v - v % step, INT32_MIN, INT32_MAX));
}

}  // namespace

level_bonus level_bonus_compute() {
  const player& p = local();
  level_bonus b{};
  const int skill = Skill_level;
  int64_t mine_level = p.level;
  // A secret level counts as a normal level of similar depth. With 24 levels and 6 secret ones
  // each secret level is worth 4, so level -2 counts as 8. The max guards against dividing by
  // zero.
  if (p.level < 0)
    mine_level =
        -p.level * static_cast<int64_t>(Mission_last_level / std::max(Num_secret_levels, 1));
  // A level without hostages passes as well, since 0 equals 0; the line is then shown with a bonus
  // of 0.
  b.full_rescue_line = !Cheats_used && p.hostages_on_board == p.hostages_level;
  // Cheating does not clear this flag, so score_screen_lines tests for cheats itself.
  b.lives_line = !multiplayer() && p.lives > 0 && Current_level == Mission_last_level;
  // After cheating all amounts keep the zeros they were initialised with, and so does the total.
  if (!Cheats_used) {
    // Only points gained since last_score count, and only from skill 2 up. A gain of 5130 at skill
    // 2 gives 2565, cut to 2500.
    if (skill >= 2)
      b.skill = round_toward_zero((static_cast<int64_t>(p.score) - p.last_score) * skill / 4, 100);
    // Whole shield units are used: 87.9 shields on level 3 give 87 * 3 * 5 = 1305, cut to 1300.
    b.shield = round_toward_zero(static_cast<int64_t>(f2i(p.shields)) * mine_level * 5, 50);
    b.energy = round_toward_zero(static_cast<int64_t>(f2i(p.energy)) * mine_level * 2, 50);
    b.hostage = p.hostages_on_board * (skill + 1) * 500;
    // Paid on top of the hostage bonus: 3 hostages at skill 2 earn 4500 there and 9000 here.
    if (b.full_rescue_line) b.full_rescue = (skill + 1) * p.hostages_on_board * 1000;
    if (b.lives_line) b.lives = p.lives * 10000;
  }
  b.total = b.shield + b.energy + b.hostage + b.skill + b.full_rescue + b.lives;
  return b;
}

int score_screen_lines(const level_bonus& b, char lines[SCORE_LINE_COUNT][SCORE_LINE_SIZE],
                       char title[SCORE_TITLE_SIZE]) {
  // Four bonus lines, the rescue line and two totals always take a row; the lives line is the
  // optional eighth, which fills lines[] exactly. A new line needs a larger SCORE_LINE_COUNT.
  int n = 0;
  line(lines[n++], "%s%i", Game_text[TXT_SHIELD_BONUS], b.shield);
  line(lines[n++], "%s%i", Game_text[TXT_ENERGY_BONUS], b.energy);
  line(lines[n++], "%s%i", Game_text[TXT_HOSTAGE_BONUS], b.hostage);
  line(lines[n++], "%s%i", Game_text[TXT_SKILL_BONUS], b.skill);
  // An unearned rescue bonus still takes an empty row, so the totals stay in the same place.
  if (b.full_rescue_line)
    line(lines[n++], "%s%i\n", Game_text[TXT_FULL_RESCUE_BONUS], b.full_rescue);
  else
    lines[n++][0] = '\0';
  const bool lives_earned = b.lives_line && !Cheats_used;
  if (b.lives_line) {
    if (lives_earned)
      line(lines[n++], "%s%i\n", Game_text[TXT_SHIP_BONUS], b.lives);
    else
      lines[n++][0] = '\0';
  }
  line(lines[n++], "%s%i\n", Game_text[TXT_TOTAL_BONUS], b.total);
  // Reads the live score, so the bonus must have been added before this call.
  line(lines[n++], "%s%i", Game_text[TXT_TOTAL_SCORE], local().score);
  const bool secret = Current_level < 0;
  std::snprintf(title, SCORE_TITLE_SIZE, secret ? "%s%s %d %s\n %s %s" : "%s%s %d %s\n%s %s",
                lives_earned ? "\n\n\n" : "\n", Game_text[secret ? TXT_SECRET_LEVEL : TXT_LEVEL],
                std::abs(Current_level), Game_text[TXT_COMPLETE], Current_level_name,
                Game_text[TXT_DESTROYED]);
  return n;
}

const char* stars_background_name() {
  if ((Art_hires && cfile_exist("starsb.pcx")) || !cfile_exist("stars.pcx")) return "starsb.pcx";
  return "stars.pcx";
}

void stars_background_show() { menu_show_background_pcx(stars_background_name()); }

void DoEndLevelScoreGlitz(int) {
  screen_mode_set(SCREEN_MODE_MENU);
  seq_log("DoEndLevelScoreGlitz\n");
  const level_bonus b = level_bonus_compute();
  seq_log("adding bonus points\n");
  // The score function takes an unsigned amount. A negative total, possible when the score has
  // fallen below last_score, would turn into a huge one without the floor at 0.
  score_add_bonus(static_cast<uint32_t>(std::max(b.total, 0)));
  char lines[SCORE_LINE_COUNT][SCORE_LINE_SIZE];
  char title[SCORE_TITLE_SIZE];
  const int n = score_screen_lines(b, lines, title);
  menu_item items[SCORE_LINE_COUNT] = {};
  for (int i = 0; i < n; i++) {
    items[i].type = MENU_ITEM_TEXT;
    // The items point into the local lines array, which stays valid because the menu is run before
    // this function returns.
    items[i].text = lines[i];
  }
  screen_palette_fade_out(Game_palette, 32);
  seq_log("doing menu\n");
  menu_run_with_background(nullptr, title, n, items, nullptr, 0, stars_background_name());
  seq_log("done DoEndLevelScoreGlitz\n");
}

void DoEndGame() {
  seq_log("DoEndGame\n");
  Main_loop_mode = MAIN_MODE_MENU;
  // A recording is closed before the ending takes over the screen.
  if (Demo_state == DEMO_STATE_RECORDING || Demo_state == DEMO_STATE_PAUSED) demo_stop_recording();
  screen_mode_set(SCREEN_MODE_MENU);
  canvas_select(nullptr);
  key_clear_all();
  const bool single = !multiplayer();
  if (builtin_mission() && single) {
    subtitles_load("end.tex");
    const int played = play_movie("end", 1);
    subtitles_free();
    // The briefing is the fallback for when the movie could not be played; which text is shown
    // depends on the size of the main hog.
    if (!played) {
      if (Main_hog_size == OEM_HOG_SIZE) {
        songs_play(SONG_TITLE, 0);
        briefing_run("end2oem.tex", 1);
      } else {
        songs_play(SONG_ENDGAME, 0);
        seq_log("doing briefing\n");
        briefing_run("ending2.tex", 1);
        seq_log("briefing done\n");
      }
    }
  } else if (single && Mission_current_file) {
    // The 4 extra characters make room for the extension.
    char name[MISSION_FILENAME_SIZE + 4];
    std::snprintf(name, sizeof name, "%s.tex", Mission_current_file);
    // The ending text is asked for as the level after the last one: 25 in a mission of 24 levels.
    briefing_run(name, Mission_last_level + 1);
    std::snprintf(name, sizeof name, "%s.ctb", Mission_current_file);
    credits_screen(name);
  }
  key_clear_all();
  // AdvanceLevel leaves out the score screen on the last level, so the bonuses are added here,
  // once, and before the high-score entry looks at the score.
  DoEndLevelScoreGlitz(0);
  if (builtin_mission() && (single || (Game_mode_flags & GAME_MODE_COOP))) {
    canvas_select(nullptr);
    canvas_clear(palette_closest_color(0, 0, 0));
    screen_palette_clear();
    palette_load_named("default.256", 0, 1);
    high_scores_offer_entry();
  }
  // Without one of the kept bits, all earlier mode flags are replaced by the single game-over
  // flag.
  Game_mode_flags = (Game_mode_flags & GAME_MODE_KEEPS_MODE) ? (Game_mode_flags | GAME_MODE_OVER)
                                                             : GAME_MODE_OVER;
  Main_loop_mode = MAIN_MODE_MENU;
  restart_point_jump();
}

void AdvanceLevel() {
  seq_log("AdvanceLevel\n");
  // Must come before the last-level test below: DoEndGame shows this screen itself, and calling it
  // here too would add the bonuses twice.
  if (Current_level != Mission_last_level) DoEndLevelScoreGlitz(0);
  Reactor_destroyed = 0;
  if (Current_level == Mission_last_level) {
    seq_log("Finished last level!\n");
    // Does not return, so the lines below run only when another level follows.
    DoEndGame();
  }
  Next_level = Current_level + 1;
  level_start_new(Current_level + 1, 0);
}

void level_finish(int) {
  player& p = local();
  // Done before AdvanceLevel, because the next level is started from inside that call.
  p.hostages_rescued_total = static_cast<uint16_t>(p.hostages_rescued_total + p.hostages_on_board);
  if (multiplayer() && (Game_mode_flags & GAME_MODE_TEAMS_FINISH))
    p.status = PLAYER_STATUS_FINISHED;
  Page_cockpit_mode[0] = Page_cockpit_mode[1] = -1;
  AdvanceLevel();
}

void game_over() {
  // Offered while the mode flags still describe the game just played; they are overwritten below.
  if (builtin_mission()) high_scores_offer_entry();
  Main_loop_mode = MAIN_MODE_MENU;
  Game_mode_flags = GAME_MODE_OVER;
  restart_point_jump();
}

void level_change_message(const char* text) {
  if (multiplayer()) return;
  screen_palette_fade_out(Game_palette, 32);
  screen_mode_set(SCREEN_MODE_MENU);
  canvas_select(nullptr);
  stars_background_show();
  // The box runs with the main loop in menu mode. The old mode is put back afterwards, so play
  // goes on when the message is dismissed.
  const int saved = Main_loop_mode;
  Main_loop_mode = MAIN_MODE_MENU;
  message_box(nullptr, 1, Game_text[TXT_OK], "%s", text);
  Main_loop_mode = saved;
}

void died_in_mine_message() { level_change_message(Game_text[TXT_REACTOR_BLEW_INSIDE]); }

void player_handle_death() {
  player& p = local();
  palette_effects_clear();
  screen_palette_set(Game_palette);
  player_death_end();
  // A record restored with no life left ends the game here too.
  if (p.lives <= 1) {
    p.lives = 0;
    game_over();
  }
  p.lives--;
  const bool secret = Current_level < 0;
  // Looked up once, up front: the saved base level decides whether a death on a secret level can
  // lead back there.
  const bool base_saved = secret && cfile_exist(SECRET_BASE_FILE);
  if (Reactor_destroyed) {
    // Emptied before AdvanceLevel, so its score screen pays no shield, energy or hostage bonus for
    // a ship lost in the mine.
    p.hostages_on_board = 0;
    p.energy = p.shields = 0;
    p.status = PLAYER_STATUS_DIED_IN_MINE;
    died_in_mine_message();
    if (!secret) {
      // On the mission's last level this ends the game and does not return. Otherwise the new ship
      // is set up after the next level has been started.
      AdvanceLevel();
      player_init_new_ship();
      Page_cockpit_mode[0] = Page_cockpit_mode[1] = -1;
      sound_objects_update();
      return;
    }
  } else if (!secret) {
    // The reactor still stands, so the level is not loaded again: the player gets a new ship and a
    // new start in the mine as it is.
    player_init_new_ship();
    player_start_level();
    sound_objects_update();
    return;
  } else if (!base_saved) {
    died_in_mine_message();
  }
  if (!base_saved) {
    // A game started on the secret level entered it from no level: its base.
    if (Secret_entered_from <= 0)
      Secret_entered_from = -Current_level <= MAX_SECRET_BASE_LEVELS
                                ? Secret_level_base_levels[-Current_level - 1]
                                : 0;
    base_level_destroyed_message();
    // The base level counts as destroyed, so play goes on one past it: entered from level 4, the
    // next is 5.
    level_start_new(Secret_entered_from + 1, 0);
    player_init_new_ship();
    sound_objects_update();
    return;
  }
  returning_to_level_message();
  // The secret level is kept only while its reactor stands. This must precede the restore, which
  // replaces the state being saved.
  if (!Reactor_destroyed) savegame_save(0, SECRET_KIND_DIED, SECRET_LEVEL_FILE);
  // The restored record predates this death.
  savegame_restore(1, SECRET_KIND_DIED, SECRET_BASE_FILE);
  player_move_to_secret_return();
  // The restore undid the decrement above, so the life is taken again. If the saved record held 3
  // lives, the player goes on with 2.
  p.lives--;
  sound_objects_update();
}
