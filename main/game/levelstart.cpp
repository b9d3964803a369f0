// Starting a game and its levels.
#include "main/game/levelstart.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/draw.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "main/ai/ai.h"
#include "main/assets/extratables.h"
#include "main/assets/firstgen.h"
#include "main/assets/gamedata.h"
#include "main/assets/gamefont.h"
#include "main/assets/piggy.h"
#include "main/assets/text.h"
#include "main/game/cheats.h"
#include "main/game/controls.h"
#include "main/game/debugkeys.h"
#include "main/game/framestep.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/mission.h"
#include "main/game/paleffect.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/playerfile.h"
#include "main/game/rearview.h"
#include "main/game/screenmode.h"
#include "main/game/secret.h"
#include "main/game/startup.h"
#include "main/menus/briefing.h"
#include "main/menus/demo.h"
#include "main/menus/movie.h"
#include "main/menus/songs.h"
#include "main/mine/effects.h"
#include "main/mine/level.h"
#include "main/mine/morph.h"
#include "main/mine/segment.h"
#include "main/mine/soundobj.h"
#include "main/mine/station.h"
#include "main/mine/wall.h"
#include "main/mine/wallfx.h"
#include "main/render/automap.h"
#include "main/render/endlevel.h"
#include "main/render/frame.h"
#include "main/render/hud.h"
#include "main/weapons/fireball.h"
#include "main/weapons/reactor.h"
#include "main/weapons/shake.h"
#include "platform/display.h"
#include "support/console.h"
#include "support/error.h"

// Brings up a game and its levels. game_start_new prepares the player records and hands a normal
// level to level_start_new, which shows the intro and then calls level_start, while a secret level
// goes to secret_level_start. level_start has level_load_by_number read the mine, then resets the
// per-level state and finishes with the ship, the robots and the reactor. These steps share global
// tables for objects, segments and players, so those that walk the level's contents must come
// after the load.
int Ship_appear_pending = 0;

namespace {

// The built-in mission's intro movies by level.
struct intro_movie {
  int level;
  char name[13];
};
// A level without a row here, such as 2, gets no movie.
constexpr intro_movie Intro_movies[] = {{1, "pla"},  {5, "plb"},  {9, "plc"}, {13, "pld"},
                                        {17, "ple"}, {21, "plf"}, {24, "plg"}};

// Main hog sizes of the editions whose built-in mission has one briefing
// file for its first level.
constexpr int DEMO_HOG_SIZE = 2292566;
constexpr int OEM_HOG_SIZE = 6132957;

constexpr int POWERUP_SHIELD_BOOST = 2;
constexpr int POWERUP_FLAG_BLUE = 46;
constexpr int POWERUP_FLAG_RED = 47;
constexpr fix SIDE_SOUND_VOLUME = F1_0 / 2;
constexpr fix GUIDE_BOT_EASY_SHIELDS = 20000 * F1_0;

bool multiplayer() { return (Game_mode_flags & GAME_MODE_MULTI) != 0; }

// Null when no mission is current (index -1) or the index lies past the list, so callers must test
// the result before reading its generation or filename.
const mission_entry* current_mission() {
  return Mission_current_index >= 0 && Mission_current_index < Mission_count
             ? &Mission_list[Mission_current_index]
             : nullptr;
}

}  // namespace

// Level 0 is never valid. Both bounds are also held to the table sizes, so a level that passes can
// index the file name tables directly. With a lowest secret level of -2, levels -1 and -2 pass and
// -3 fails.
int level_is_in_mission(int level) {
  if (level > 0) return level <= std::min(Mission_last_level, MAX_LEVELS_PER_MISSION);
  if (level < 0)
    return level >= std::max(Mission_lowest_secret_level, -MAX_SECRET_LEVELS_PER_MISSION);
  return 0;
}

int game_start_new(int level) {
  // Tested before anything is changed, so a refused level leaves the present game state as it was.
  if (!level_is_in_mission(level)) {
    warning("Level %d is not a level of the mission: no game started", level);
    return 0;
  }
  // Cleared before the level start because multiplayer() reads it: with the multiplayer bit left
  // set, the intro would be skipped and level_start would switch to the menu mode.
  Game_mode_flags = 0;
  Main_loop_mode = MAIN_MODE_GAME;
  Next_level = 0;
  player_setup_single();
  player_init_new_game();
  Player_count = 1;
  if (level < 0)
    secret_level_start(level, 0);
  else
    level_start_new(level, 0);
  Player_records[Player_num].starting_level = static_cast<int8_t>(level);
  cheats_reset_all();
  tremor_reset();
  return 1;
}

void first_secret_visit_check(int level) {
  // Only the secret levels the mission file actually listed have a base.
  const int secrets = std::min({Num_secret_levels, -Mission_lowest_secret_level,
                                MAX_SECRET_LEVELS_PER_MISSION, MAX_SECRET_BASE_LEVELS});
  // The loop goes on after a match because several secret levels may share one base. With bases 1
  // and 5, entering level 5 sets the flag at i = 1.
  for (int i = 0; i < secrets; i++) {
    if (Secret_level_base_levels[i] != level) continue;
    First_secret_visit = 1;
    console_print(2, "Bashing First_secret_visit to 1 because entering level %i.\n", level);
  }
}

// Only a normal start (kind 0) of a positive level can set First_secret_visit; other starts leave
// it alone. The level's textures are paged in on this path.
void level_start_new(int level, int secret_kind) {
  if (level > 0 && secret_kind == 0) first_secret_visit_check(level);
  level_show_intro_and_briefing(level);
  level_start(level, 1, secret_kind);
}

// Only works out the names; level_show_intro_and_briefing plays them. The struct starts zeroed, so
// a name that no branch fills stays "".
level_intro level_intro_for(int level) {
  level_intro intro{};
  const mission_entry* m = current_mission();
  if (multiplayer() || !m) return intro;
  if (Mission_current_index == Builtin_mission_num && m->generation != 1) {
    // These two editions return here for every level, so the movie table and the robot briefing
    // are not used with them. Level 2 gets an empty intro.
    if (Main_hog_size == DEMO_HOG_SIZE || Main_hog_size == OEM_HOG_SIZE) {
      if (level == 1)
        std::snprintf(intro.briefing, sizeof intro.briefing, "%s",
                      Main_hog_size == DEMO_HOG_SIZE ? "brief2.tex" : "brief2o.tex");
      return intro;
    }
    for (const intro_movie& movie : Intro_movies)
      if (movie.level == level) std::snprintf(intro.movie, sizeof intro.movie, "%s", movie.name);
    // Independent of the movie table: level 6 has no movie but still gets this briefing when the
    // resolution is non-zero.
    if (Robot_movies_resolution) std::snprintf(intro.briefing, sizeof intro.briefing, "robot.tex");
  } else if (m->generation == 1) {
    // mission_load empties Briefing_file_name before it reads a mission file, so an empty name
    // means the file gave none that was accepted.
    std::snprintf(intro.briefing, sizeof intro.briefing, "%s",
                  Briefing_file_name[0] ? Briefing_file_name : "briefing.txt");
  } else {
    std::snprintf(intro.briefing, sizeof intro.briefing, "%s.tex", m->filename);
  }
  return intro;
}

void level_show_intro_and_briefing(int level) {
  const level_intro intro = level_intro_for(level);
  if (!intro.movie[0] && !intro.briefing[0]) return;
  uint8_t saved_palette[PALETTE_SIZE];
  // The movie and the briefing may change Game_palette, and level_load_by_number shows its loading
  // box with it, so a copy is kept across both.
  std::memcpy(saved_palette, Game_palette, sizeof saved_palette);
  if (intro.movie[0]) {
    Screen_mode_current = -1;
    play_movie(intro.movie, 1);
  }
  if (intro.briefing[0]) briefing_run(intro.briefing, level);
  std::memcpy(Game_palette, saved_palette, sizeof saved_palette);
}

void level_start(int level, int page_in, int secret_restore) {
  if (!multiplayer()) Page_cockpit_mode[0] = Page_cockpit_mode[1] = -1;
  Guided_forced_status_bar = 0;
  // A paused recording is resumed before the test below, so the new level is recorded in that case
  // too.
  if (Demo_state == DEMO_STATE_PAUSED) Demo_state = DEMO_STATE_RECORDING;
  if (Demo_state == DEMO_STATE_RECORDING) {
    demo_record_new_level(level);
    demo_record_start_frame(Frames_rendered, Last_frame_time);
  }
  if (multiplayer()) Main_loop_mode = MAIN_MODE_MENU;
  // Everything below that touches objects, starts or robots works on what this call loads, so it
  // cannot move further down.
  level_load_by_number(level, page_in);
  player_starts_init();
  Viewer_object = &Object_table[Player_records[Player_num].objnum];
  hud_messages_clear();
  automap_reset_level();
  player_init_new_level(secret_restore);
  player_starts_delete_extra();
  Game_suspend_flags = 0;
  Reactor_destroyed = 0;
  screen_mode_set(SCREEN_MODE_GAME);
  cockpit_window_setup();
  ai_reset_level_state();
  ai_prepare_level();
  mega_blast_times_clear();
  morph_init_all();
  robot_makers_reset();
  palette_effects_clear();
  thief_reset_level();
  stuck_objects_init();
  inputs_flush();
  // Needs the loaded objects. Multiplayer games keep their flags.
  if (!multiplayer()) flag_powerups_to_shields();
  cheats_reset();
  // The highest level reached is raised only in a single-player game without cheats; otherwise the
  // player file is read again.
  if (multiplayer() || Cheats_used)
    player_file_read();
  else
    player_set_highest_level(level);
  reset_effect_clips();
  player_start_level();
  // Runs after the load because the shields depend on Current_level as well as on Skill_level.
  robots_set_shields_by_skill();
  reactor_level_setup();
  Debug_exit_path_level = -1;
}

void level_load_by_number(int level, int page_in) {
  if (!level_is_in_mission(level))
    error_fatal("Level %d is not one of the %d levels and %d secret levels of the mission", level,
                Mission_last_level, -Mission_lowest_secret_level);
  // The whole record is copied here and written back after the loaders have run, so the level
  // change keeps the local player's data.
  const player saved = Player_records[Player_num];
  // Both tables count from 0: level 3 is entry 2 and secret level -2 is entry 1. The check above
  // keeps the index in range.
  const char* name =
      level > 0 ? Mission_level_files[level - 1] : Mission_secret_level_files[-level - 1];

  canvas_select(nullptr);
  canvas_clear(palette_closest_color(0, 0, 0));
  Hud_last_message_y = -1;
  screen_palette_set(Game_palette);
  boxed_message_show(Game_text[TXT_LOADING_THE_MINE]);
  screen_update();

  const int result = read_level_file(name);
  if (result != LEVEL_READ_OK)
    error_fatal("Couldn't load level file <%s>, error = %d", name, result);
  // Set only once the file has been read; the steps that follow, such as the music, use it.
  Current_level = level;
  palette_load_named(Current_level_palette, 1, 1);
  endlevel_load_data(level);
  if (page_in) piggy_reload_level_textures();
  const mission_entry* m = current_mission();
  if (m && m->generation == 1)
    piggy_load_first_gen_textures();
  else
    piggy_load_custom_textures(name);
  gamedata_load_hxm(name);
  // The level reader and the texture loaders leave the record as it was.
  Player_records[Player_num] = saved;
  // Must follow the level read, since it walks the segments and their textures.
  level_init_side_sounds();
  songs_play_for_level(Current_level);
  boxed_message_clear();
  screen_palette_set(Game_palette);
}

namespace {

// The sound of the effect clip a side's texture plays, or -1.
int side_sound(const side& sd) {
  // The overlay takes precedence, and texture 0 means no overlay. The base texture is asked only
  // when the overlay has no effect clip, so an overlay with a silent clip also silences an
  // animated base.
  int clip = -1;
  const int overlay = side_overlay_texture(&sd);
  if (overlay && overlay < MAX_TEXTURES) clip = Texture_info[overlay].effect_clip;
  if (clip < 0 && sd.texture >= 0 && sd.texture < MAX_TEXTURES)
    clip = Texture_info[sd.texture].effect_clip;
  if (clip < 0 || clip >= Num_effects || clip >= MAX_EFFECTS) return -1;
  return Effect_clips[clip].vc.sound >= 0 ? Effect_clips[clip].vc.sound : -1;
}

}  // namespace

std::vector<side_sound_link> level_side_sounds() {
  std::vector<side_sound_link> links;
  for (int s = 0; s <= Highest_segment_index; s++) {
    const segment& seg = Segment_table[s];
    for (int sidenum = 0; sidenum < MAX_SIDES_PER_SEGMENT; sidenum++) {
      const side& sd = seg.sides[sidenum];
      const int n = seg.children[sidenum];
      // A side with no neighbour (-1) is drawn. Any other needs a wall whose pass flags include
      // drawing.
      const bool drawn =
          n == -1 || (sd.wall >= 0 && (side_pass_flags(&seg, sidenum) & PASS_FLAG_DRAW));
      if (!drawn) continue;
      const int sound = side_sound(sd);
      if (sound < 0) continue;
      // Only the higher-numbered segment can drop its side. If segments 4 and 9 share a side with
      // equal overlays, and the side can be flown or seen through from 4, then 9 skips it and 4
      // keeps it, as its neighbour's number is higher.
      if (n >= 0 && n < s) {
        const segment& other = Segment_table[n];
        const int back = find_connecting_side(&seg, &other);
        if (back >= 0 && (side_pass_flags(&other, back) & (PASS_FLAG_FLY | PASS_FLAG_SEE_PAST)) &&
            side_overlay_texture(&other.sides[back]) == side_overlay_texture(&sd))
          continue;
      }
      links.push_back(
          {static_cast<int16_t>(s), static_cast<int8_t>(sidenum), static_cast<int16_t>(sound)});
    }
  }
  return links;
}

void level_init_side_sounds() {
  // Old sound objects go first, so that a second call does not double the loops. The defer flag
  // must be cleared again after the last link.
  sound_reset_all();
  Sound_defer_start = 1;
  for (const side_sound_link& l : level_side_sounds()) {
    vector centre;
    side_center_point(&centre, &Segment_table[l.segnum], l.sidenum);
    sound_link_to_position_simple(l.sound, l.segnum, l.sidenum, &centre, 1, SIDE_SOUND_VOLUME);
  }
  Sound_defer_start = 0;
}

void player_move_to_start() {
  const player_start& start = Player_starts[std::clamp(Player_num, 0, MAX_PLAYERS - 1)];
  object& ship = Object_table[Player_records[Player_num].objnum];
  ship.pos = start.pos;
  ship.orient = start.orient;
  // The position was written directly, so the object must also be moved to the segment list of its
  // new place.
  object_relink(object_number(&ship), start.segnum);
  player_object_reset_ship();
  cruise_speed_reset();
}

void player_start_level() {
  player_move_to_start();
  object& ship = Object_table[Player_records[Player_num].objnum];
  ship.control_type = CONTROL_TYPE_FLYING;
  ship.movement_type = MOVEMENT_TYPE_PHYSICS;
  robot_makers_disable();
  objects_clear_transient(0);
  // Leaves the effect to the next frame, when the ship already stands at its start.
  Ship_appear_pending = 1;
  path_reset_all();
  boss_reset_hit_time();
  stuck_objects_clear();
  frame_timer_reset();
  rear_view_cancel();
  Primary_fire_count = 0;
  Secondary_fire_count = 0;
  Robots_may_fire = 1;
}

void player_appear_effect(object* obj) {
  vector pos = obj->pos;
  // Before the viewer, so that the viewer sees it.
  if (obj == Viewer_object)
    vec_scale_add_to(&pos, &obj->orient.forward, fix_mul(obj->size, F1_0 * 9 / 10));
  const int fireball = explosion_create(obj->segnum, &pos, obj->size, SHIP_APPEAR_CLIP);
  // No explosion object was made, so there is nothing to turn or to attach the sound to.
  if (fireball < 0) return;
  Object_table[fireball].orient = obj->orient;
  const int sound = Video_clips[SHIP_APPEAR_CLIP].sound;
  if (sound != -1) sound_link_to_object_default(sound, fireball, 0, F1_0);
}

void flag_powerup_to_shield(object* obj, const char* name) {
  console_print(2, "Bashing %s object #%i to shield.\n", name, object_number(obj));
  // The object stays a powerup in its place; only its id and its animation change. The clip and
  // frame time are held in the object, so they must be replaced along with the id.
  obj->id = POWERUP_SHIELD_BOOST;
  const int clip = Powerup_info[POWERUP_SHIELD_BOOST].vclip;
  obj->rtype.vclip_info.clip_num = clip;
  obj->rtype.vclip_info.frametime =
      clip >= 0 && clip < MAX_VCLIPS ? Video_clips[clip].frame_time : 0;
}

void flag_powerups_to_shields() {
  console_print(2, "Highest object index=%d\n", Highest_object_index);
  for (int i = 0; i <= Highest_object_index; i++) {
    object& o = Object_table[i];
    if (o.type == OBJECT_TYPE_POWERUP && (o.id == POWERUP_FLAG_BLUE || o.id == POWERUP_FLAG_RED))
      flag_powerup_to_shield(&o, "Flag!!!!");
  }
}

void robot_set_shields_by_skill(object* obj) {
  if (obj->id >= Num_robot_types || obj->id >= MAX_ROBOT_TYPES) return;
  const robot_info& ri = Robot_info[obj->id];
  // 64-bit values keep the products below from overflowing; the result is clamped before it is
  // stored as a fix.
  const int64_t strength = ri.strength;
  // A secret level counts by its distance from zero: -3 is treated as 3.
  const int64_t level = std::abs(Current_level);
  int64_t shields = strength;
  if (ri.thief || ri.companion) {
    // Level 1 gives the plain strength and each further level adds an eighth. Strength 80 on level
    // 9 gives 80 * 16 / 8 = 160; a companion then has 480 at skill 1, 320 at skill 2 and 160 above
    // that.
    const int64_t by_level = strength * (level + 7) / 8;
    shields = by_level;
    if (ri.companion) {
      switch (Skill_level) {
        case 0: shields = GUIDE_BOT_EASY_SHIELDS; break;
        case 1: shields = by_level * 3; break;
        case 2: shields = by_level * 2; break;
        default: break;
      }
    }
  } else if (ri.boss_flag) {
    // Strength 800 gives 100 * 8 = 800 at skill 4. At skill 0 it gives 100 * 4 = 400, which the
    // next test halves to 200. The division comes first and drops any remainder.
    shields = (strength / 8) * (Skill_level + 4);
  }
  if (ri.boss_flag && Skill_level == 0) shields /= 2;
  obj->shields = static_cast<fix>(std::clamp<int64_t>(shields, INT32_MIN, INT32_MAX));
}

void robots_set_shields_by_skill() {
  for (int i = 0; i <= Highest_object_index; i++)
    if (Object_table[i].type == OBJECT_TYPE_ROBOT) robot_set_shields_by_skill(&Object_table[i]);
}
