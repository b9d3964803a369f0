// Secret levels.
#include "main/game/secret.h"

#include <cstdio>

#include "graphics/gr.h"
#include "graphics/palette.h"
#include "main/ai/ai.h"
#include "main/assets/text.h"
#include "main/game/cheats.h"
#include "main/game/debugkeys.h"
#include "main/game/framestep.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/levelstart.h"
#include "main/game/mission.h"
#include "main/game/paleffect.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/rearview.h"
#include "main/game/savescreen.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/menus/dialog.h"
#include "main/mine/effects.h"
#include "main/mine/morph.h"
#include "main/mine/object.h"
#include "main/mine/station.h"
#include "main/render/automap.h"
#include "main/render/frame.h"
#include "main/render/hud.h"
#include "main/weapons/reactor.h"
#include "main/weapons/select.h"
#include "main/weapons/shake.h"
#include "platform/display.h"
#include "support/cfile.h"

// Carries the player from a base level to its secret level and back, with the state of each kept
// in a file of its own. secret_level_enter notes the base level, saves it, chooses the target and
// calls secret_level_start; secret_level_exit saves the secret level and restores the base. The
// presence of the files steers the flow: without the base file the player moves on to the next
// level, and a missing secret file after a first visit means that the level is destroyed.
// First_secret_visit separates that case from a level not seen yet.
int Secret_entered_from = 0;

namespace {

// Restores a secret-level state file keeping the selected weapons.
void restore_keeping_weapons(const char* filename) {
  // Restoring brings back the weapon choice held in the file, so the present one is kept aside and
  // put back afterwards.
  const uint8_t primary = Primary_weapon_selected, secondary = Secondary_weapon_selected;
  savegame_restore(1, SECRET_KIND_KEEP, filename);
  Primary_weapon_selected = primary;
  Secondary_weapon_selected = secondary;
}

}  // namespace

void secret_message_box(const char* text) {
  stars_background_show();
  // The box runs as part of the menus, and the caller's mode returns once it closes.
  const int saved = Main_loop_mode;
  Main_loop_mode = MAIN_MODE_MENU;
  message_box(nullptr, 1, Game_text[TXT_OK], "%s", text);
  Main_loop_mode = saved;
}

void returning_to_level_message() {
  char text[64];
  std::snprintf(text, sizeof text, "Returning to level %i", Secret_entered_from);
  level_change_message(text);
}

void base_level_destroyed_message() {
  char text[64];
  std::snprintf(text, sizeof text, "Base level destroyed.\nAdvancing to level %i",
                Secret_entered_from + 1);
  level_change_message(text);
}

void secret_level_start(int level, int page_in) {
  Page_cockpit_mode[0] = Page_cockpit_mode[1] = -1;
  // A paused recording resumes first, so that the change of level gets into the demo.
  if (Demo_state == DEMO_STATE_PAUSED) Demo_state = DEMO_STATE_RECORDING;
  if (Demo_state == DEMO_STATE_RECORDING) {
    demo_record_new_level(level);
    demo_record_start_frame(Frames_rendered, Last_frame_time);
  }
  if (Demo_state == DEMO_STATE_NONE) {
    screen_palette_fade_out(Game_palette, 32);
    screen_mode_set(SCREEN_MODE_MENU);
    secret_message_box(Game_text[TXT_FOUND_SECRET_LEVEL]);
  }
  level_load_by_number(level, page_in);
  player_starts_init();
  hud_messages_clear();
  automap_reset_level();
  // The viewer is taken after the level is loaded, when the player's object number belongs to the
  // new object table.
  Viewer_object = &Object_table[Player_records[Player_num].objnum];
  player_starts_delete_extra();
  Game_suspend_flags = 0;
  Reactor_destroyed = 0;
  cockpit_window_setup();
  palette_effects_clear();
  // Demo playback takes the fresh route even on a later visit, so it does not depend on the
  // player's saved state.
  const bool fresh = First_secret_visit || Demo_state == DEMO_STATE_PLAYBACK;
  if (fresh) {
    ai_reset_level_state();
    ai_prepare_level();
    mega_blast_times_clear();
    morph_init_all();
    robot_makers_reset();
  } else {
    restore_keeping_weapons(SECRET_LEVEL_FILE);
  }
  reset_effect_clips();
  player_start_secret();
  // Only fresh robots get shields by skill; restored ones keep the values from the file, so damage
  // done earlier stays.
  if (fresh) robots_set_shields_by_skill();
  cheats_reset();
  reactor_level_setup();
  Debug_exit_path_level = -1;
  // Cleared at the end, since the choices above still need the old value.
  First_secret_visit = 0;
}

void player_start_secret() {
  // The ship is moved first, then given normal flight again whatever control it had before.
  player_move_to_start();
  object& ship = Object_table[Player_records[Player_num].objnum];
  ship.control_type = CONTROL_TYPE_FLYING;
  ship.movement_type = MOVEMENT_TYPE_PHYSICS;
  objects_clear_transient(0);
  Ship_appear_pending = 1;
  path_reset_all();
  rear_view_cancel();
  Primary_fire_count = 0;
  Secondary_fire_count = 0;
  Robots_may_fire = 1;
}

// On a first visit the file is missing as well, which does not count as destroyed.
int secret_level_is_destroyed() { return !First_secret_visit && !cfile_exist(SECRET_LEVEL_FILE); }

int secret_level_choice(int level) {
  // This relies on base levels in rising order. With bases 4 and 10 and a lowest level of -2,
  // level 4 gives -1, level 7 gives -1, level 12 gives -2 and level 2 gives 0.
  for (int i = 0; i < -Mission_lowest_secret_level && i < MAX_SECRET_BASE_LEVELS; i++) {
    if (Secret_level_base_levels[i] == level) return -(i + 1);
    if (Secret_level_base_levels[i] > level) return -i;
  }
  return Mission_lowest_secret_level;
}

void secret_level_enter() {
  // Noted before the start below moves on to another level; the messages and the way back depend
  // on it.
  Secret_entered_from = Current_level;
  if (Reactor_destroyed) DoEndLevelScoreGlitz(0);
  if (Demo_state != DEMO_STATE_PLAYBACK) savegame_save(0, SECRET_KIND_KEEP, nullptr);
  Next_level = secret_level_choice(Current_level);
  // A secret exit below the first secret level's base leads nowhere.
  if (Next_level == 0) Next_level = -1;
  secret_level_start(Next_level, 1);
}

void secret_level_exit() {
  if (Demo_state == DEMO_STATE_PLAYBACK) return;
  // With the reactor destroyed no state is written, as there is no level to come back to.
  if (!Reactor_destroyed) savegame_save(0, SECRET_KIND_DIED, SECRET_LEVEL_FILE);
  if (cfile_exist(SECRET_BASE_FILE)) {
    returning_to_level_message();
    // Weapons selected on the secret level stay selected after the return.
    restore_keeping_weapons(SECRET_BASE_FILE);
    return;
  }
  if (Secret_entered_from == Mission_last_level) DoEndGame();
  base_level_destroyed_message();
  level_start_new(Secret_entered_from + 1, 0);
}
