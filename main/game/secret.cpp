// Secret levels.
#include "main/game/secret.h"

#include "main/ai/ai.h"
#include "main/game/cheats.h"
#include "main/game/debugkeys.h"
#include "main/game/framestep.h"
#include "main/game/gametime.h"
#include "main/game/levelstart.h"
#include "main/game/paleffect.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/rearview.h"
#include "main/game/screenmode.h"
#include "main/menus/demo.h"
#include "main/mine/effects.h"
#include "main/mine/morph.h"
#include "main/mine/object.h"
#include "main/mine/station.h"
#include "main/render/automap.h"
#include "main/render/frame.h"
#include "main/render/hud.h"
#include "main/weapons/reactor.h"
#include "main/weapons/shake.h"

void secret_level_start(int level, int page_in) {
  Page_cockpit_mode[0] = Page_cockpit_mode[1] = -1;
  if (Demo_state == DEMO_STATE_PAUSED) Demo_state = DEMO_STATE_RECORDING;
  if (Demo_state == DEMO_STATE_RECORDING) {
    demo_record_new_level(level);
    demo_record_start_frame(Frames_rendered, Last_frame_time);
  }
  level_load_by_number(level, page_in);
  player_starts_init();
  hud_messages_clear();
  automap_reset_level();
  Viewer_object = &Object_table[Player_records[Player_num].objnum];
  player_starts_delete_extra();
  Game_suspend_flags = 0;
  Reactor_destroyed = 0;
  cockpit_window_setup();
  palette_effects_clear();
  ai_reset_level_state();
  ai_prepare_level();
  mega_blast_times_clear();
  morph_init_all();
  robot_makers_reset();
  reset_effect_clips();
  player_start_secret();
  robots_set_shields_by_skill();
  cheats_reset();
  reactor_level_setup();
  Debug_exit_path_level = -1;
  First_secret_visit = 0;
}

void player_start_secret() {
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

int secret_level_is_destroyed() { return 0; }
void secret_level_enter() {}
void secret_level_exit() {}
