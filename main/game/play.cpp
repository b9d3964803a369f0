// The play loop, its set-up and the restart point.
#include "main/game/play.h"

#include <cstring>

#include "graphics/palette.h"
#include "main/ai/ai.h"
#include "main/assets/text.h"
#include "main/game/cheats.h"
#include "main/game/controls.h"
#include "main/game/framestep.h"
#include "main/game/gametime.h"
#include "main/game/paleffect.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/menus/dialog.h"
#include "main/menus/options.h"
#include "main/menus/songs.h"
#include "main/mine/soundobj.h"
#include "main/render/automap.h"
#include "main/render/cockpit.h"
#include "main/render/endlevel.h"
#include "main/render/gauges.h"
#include "main/weapons/fire.h"
#include "main/weapons/laser.h"
#include "platform/display.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "support/console.h"
#include "support/error.h"

int Automap_requested = 0;
int Options_requested = 0;
uint8_t Menu_context = 0;
int Game_suspend_flags = 0;

namespace {

// Play calls the frame through this pointer so that another step can be put in its place; passing
// null to game_play_set_frame_step brings back the default.
void (*Frame_step)(int, int) = game_frame_step;

bool multiplayer() { return Game_mode_flags & GAME_MODE_MULTI; }

// A yes/no box over the game with the palette effect put aside.
int ask(int question) {
  palette_effect_reset();
  const int answer =
      message_box(nullptr, 2, Game_text[TXT_YES], Game_text[TXT_NO], "%s", Game_text[question]);
  palette_effect_restore();
  return answer;
}

void options_between_frames() {
  // The save and the restore must go together: a restore alone would bring back whatever an
  // earlier box had saved.
  if (!multiplayer()) palette_effect_reset();
  options_menu();
  if (!multiplayer()) palette_effect_restore();
}

void automap_between_frames() {
  // The window size is noted before the automap and put back after the game mode is set, and only
  // then is the cockpit window laid out from it.
  const int w = Game_window_width, h = Game_window_height;
  automap_show();
  Screen_mode_current = -1;
  screen_mode_set(SCREEN_MODE_GAME);
  Game_window_width = w;
  Game_window_height = h;
  cockpit_window_setup();
  Page_cockpit_mode[0] = Page_cockpit_mode[1] = -1;
}

// The passes of play, until one jumps to the restart point.
[[noreturn]] void play_passes() {
  for (;;) {
    // Cleared before the step, so a request made during the frame is served once, after that frame
    // is complete.
    Automap_requested = Options_requested = 0;
    const player& p = Player_records[Player_num];
    if (Local_player_object != &Object_table[p.objnum])
      console_print(LOG_DEBUG, "Player_num=%d objnum=%d", Player_num, p.objnum);
    const fix shields = p.shields;
    Menu_context = 0;
    Frame_step(1, 1);
    // Compares the shields before and after the step, so a gain detaches the missile just as a
    // loss does.
    if (Player_records[Player_num].shields != shields) guided_missile_detach(Player_num);
    songs_check_repeat();
    if (Options_requested) options_between_frames();
    if (Automap_requested) automap_between_frames();
    // The frame step asks to leave by changing Main_loop_mode; everything below handles that
    // request.
    if (Main_loop_mode == MAIN_MODE_GAME) continue;
    if (Autodemo && Demo_state != DEMO_STATE_NONE) {
      const int requested = Main_loop_mode;
      // The mode is put back to the game while the box is up. Answer 0 is the first button, Yes:
      // the request is then reinstated before the playback stops, as that may jump out of here. If
      // it returns, play goes on.
      Main_loop_mode = MAIN_MODE_GAME;
      if (ask(TXT_STOP_DEMO_PLAYBACK) == 0) {
        Autodemo = 0;
        Main_loop_mode = requested;
        demo_stop_playback();
      }
      Main_loop_mode = MAIN_MODE_GAME;
      continue;
    }
    // Playback and the editor leave without a question. Otherwise Yes keeps the requested mode,
    // and any other answer returns to the game.
    if (Demo_state != DEMO_STATE_PLAYBACK && Main_loop_mode != MAIN_MODE_EDITOR) {
      const int requested = Main_loop_mode;
      Main_loop_mode = MAIN_MODE_GAME;
      Menu_context = MENU_CONTEXT_LEAVE_GAME;
      Main_loop_mode = ask(TXT_LEAVE_GAME) == 0 ? requested : MAIN_MODE_GAME;
    }
    if (Main_loop_mode != MAIN_MODE_GAME) restart_point_jump();
  }
}

// The clean-up every jump relies on. May jump once more (demo playback).
void landing() {
  sound_kill_all_objects();
  // Both demo checks read Demo_state afresh. Stopping playback can jump, which leaves the rest of
  // this function to the second landing started by game_play.
  if (Demo_state == DEMO_STATE_RECORDING || Demo_state == DEMO_STATE_PAUSED) demo_stop_recording();
  if (Demo_state == DEMO_STATE_PLAYBACK) demo_stop_playback();
  // -1 means no cockpit mode was put aside. It is reset after use so that a repeated landing does
  // not apply it again.
  if (Cockpit_mode_saved != -1) {
    Cockpit_mode = Cockpit_mode_saved;
    Cockpit_mode_saved = -1;
  }
  if (Main_loop_mode != MAIN_MODE_EDITOR) screen_palette_fade_out(Game_palette, 32);
  clear_warning_hook();
  cheats_reset();
  Cheats_used = 0;
}

}  // namespace

// An exception rather than a long jump, so local objects on the way out are destroyed. game_play
// catches it around the passes and the landing.
void restart_point_jump() { throw restart_point{}; }

void game_play_set_frame_step(void (*step)(int, int)) {
  Frame_step = step ? step : game_frame_step;
}

void inputs_flush() {
  key_clear_all();
  joystick_flush_stub(0);
  mouse_flush_stub(0);
  int dx, dy;
  mouse_get_delta_stub(&dx, &dy);
  std::memset(&Current_controls, 0, sizeof Current_controls);
}

// Gives the object back to the player's flying control and stops it dead: velocity, thrust and
// both rotational values become zero.
void player_object_reset_motion(object* obj) {
  obj->control_type = CONTROL_TYPE_FLYING;
  obj->movement_type = MOVEMENT_TYPE_PHYSICS;
  movement_physics& m = obj->mtype.phys_info;
  m.velocity = m.thrust = m.rotvel = m.rotthrust = vector{};
}

void game_setup() {
  robot_firing_override_on();
  robot_firing_override_off();
  Page_cockpit_mode[0] = Page_cockpit_mode[1] = -1;
  Endlevel_state = 0;
  screen_mode_set(SCREEN_MODE_GAME);
  palette_effects_clear();
  set_warning_hook(game_warning_box);
  cockpit_window_setup();
  gauges_reset_cache();
  Key_repeat_enabled = 1;
  Viewer_object = Local_player_object;
  player_object_reset_motion(Local_player_object);
  Game_suspend_flags = 0;
  // The frame clock starts here with a frame time of 0, so the time spent on the set-up above is
  // not charged to the first frame.
  Last_frame_timer = timer_get_fix_seconds();
  Last_frame_time = 0;
  fix_object_segs();
  inputs_flush();
}

void game_play() {
  // The set-up runs outside the try, so a jump made during it would not be caught here.
  game_setup();
  try {
    play_passes();
  } catch (const restart_point&) {
  }
  // The landing itself may jump once more: demo playback ends through it.
  for (int landings = 0;; landings++) {
    try {
      landing();
      return;
    } catch (const restart_point&) {
      if (landings > 0) error_fatal("The restart point was reached again while landing");
    }
  }
}
