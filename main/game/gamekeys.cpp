/*
 * Turns one frame's polled controls and buffered keys into actions of play. game_controls_frame
 * first handles the controls, rear view, automap request and weapon controls, then the death skip
 * and the held keys of demo playback, and last empties the key buffer, giving each key to the
 * handlers that fit the state at that moment. Requests go out through shared globals such as
 * Main_loop_mode, Demo_vcr_state, Death_sequence_skip and Secondary_fire_count. The weapon
 * controls read Current_controls, so they must run after it has been polled or cleared for the
 * frame.
 */
#include "main/game/gamekeys.h"

#include <cstring>

#include "main/ai/escort.h"
#include "main/assets/gamedata.h"
#include "main/assets/weaponinfo.h"
#include "main/game/cheats.h"
#include "main/game/controls.h"
#include "main/game/debugkeys.h"
#include "main/game/framestep.h"
#include "main/game/gametime.h"
#include "main/game/paleffect.h"
#include "main/game/pause.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/playerfile.h"
#include "main/game/rearview.h"
#include "main/game/savescreen.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/menus/options.h"
#include "main/menus/songs.h"
#include "main/mine/dynlight.h"
#include "main/mine/object.h"
#include "main/mine/objpass.h"
#include "main/render/cockpit.h"
#include "main/render/endlevel.h"
#include "main/render/frame.h"
#include "main/render/hud.h"
#include "main/render/marker.h"
#include "main/weapons/eject.h"
#include "main/weapons/fire.h"
#include "main/weapons/reactor.h"
#include "main/weapons/select.h"
#include "platform/digi.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/timer.h"

int Cockpit_window_views[2] = {0, 0};
int Cockpit_window_markers[2] = {-1, -1};
int Escort_hot_keys = 1;
int Death_skip_armed;
fix Demo_step_time;
fix Transfer_sound_time;

namespace {

bool multiplayer() { return (Game_mode_flags & GAME_MODE_MULTI) != 0; }

player& local() { return Player_records[Player_num]; }

// Only raises a request flag; the map is not opened here. In multiplayer the request is refused
// once the reactor is destroyed and time is short: with 10 seconds left it still passes, with 9 it
// does not.
void automap_request() {
  if (Current_controls.automap_down_count &&
      (!multiplayer() || !Reactor_destroyed || Reactor_seconds_left > 9))
    Automap_requested = 1;
}

// Any joystick button 0..3 or mouse button 0..2 pressed that does not bank.
bool death_skip_button() {
  for (int b = 0; b < 4; ++b)
    if (!kc_joystick_is_bank_button(b) && joystick_button_down_count(b) > 0) return true;
  for (int b = 0; b < 3; ++b)
    if (!kc_mouse_is_bank_button(b) && mouse_button_down_count_stub(b) > 0) return true;
  return false;
}

void death_skip_frame() {
  if (!Player_ship_exploded) {
    Death_skip_armed = 0;
    return;
  }
  // The first frame after the explosion only arms the skip and throws away pending input, so a
  // fire button pressed during the fight cannot end the death sequence at once. Buttons count from
  // the next frame on.
  if (!Death_skip_armed) {
    Death_skip_armed = 1;
    inputs_flush();
    return;
  }
  if (death_skip_button()) Death_sequence_skip = 1;
  // The flag may also have been set by a key in death_keys, so it is tested apart from the
  // buttons. The flush keeps the press that ended the sequence from acting again as a shot or a
  // command.
  if (Death_sequence_skip) inputs_flush();
}

bool shift_held() { return Keys_pressed[KEY_LSHFT] || Keys_pressed[KEY_RSHFT]; }
bool ctrl_held() { return Keys_pressed[KEY_LCTRL] || Keys_pressed[KEY_RCTRL]; }

// The save and restore keys work while alive, alone or in a co-operative
// game.
bool save_allowed() {
  return !Player_dying && (!multiplayer() || (Game_mode_flags & GAME_MODE_COOP));
}

}  // namespace

void energy_to_shield_transfer(fix time) {
  player& p = local();
  // Three limits are applied and the smallest wins: the energy that would fill the shields at two
  // energy per shield, 20 energy per second held, and the energy above the floor. With shields
  // 190, energy 150 and 0.1 s held they are 20, 2 and 50, so 2 energy becomes 1 shield.
  fix e = 2 * (TRANSFER_SHIELDS_MAX - p.shields);
  e = std::min(e, 20 * time);
  e = std::min(e, p.energy - TRANSFER_ENERGY_FLOOR);
  if (e > 0) {
    p.energy -= e;
    p.shields += e / 2;
    // The game clock wraps, which can leave the stored time ahead of it. Without this reset the
    // sound would stay silent until the clock had caught up.
    if (GameTime < Transfer_sound_time) Transfer_sound_time = 0;
    // The transfer runs in each frame the control is held, so the sound is spaced more than half a
    // second apart instead of restarting every frame.
    if (Transfer_sound_time + F1_0 / 2 < GameTime) {
      sound_play_once(SOUND_ENERGY_TRANSFER, F1_0);
      Transfer_sound_time = GameTime;
    }
  } else if (p.energy > TRANSFER_ENERGY_FLOOR) {
    hud_message_add("No transfer: Shields already at max");
  } else {
    hud_message_add("Need more than %i energy to enable transfer", f2i(TRANSFER_ENERGY_FLOOR));
  }
}

int bomb_kind_select() {
  if (Game_mode_flags & GAME_MODE_GLOWING_PLAYERS) return SECONDARY_SLOT_SMART_MINE;
  // A reference, so flipping it below also changes the remembered choice for later drops.
  uint8_t& choice = Secondary_key_prefers_super[SECONDARY_SLOT_PROXIMITY_BOMB];
  const int kind = choice ? SECONDARY_SLOT_SMART_MINE : SECONDARY_SLOT_PROXIMITY_BOMB;
  const int other = choice ? SECONDARY_SLOT_PROXIMITY_BOMB : SECONDARY_SLOT_SMART_MINE;
  const player& p = local();
  // The choice flips only when that gains a bomb. Remembered proximity with none aboard and 3
  // smart mines returns the smart mine and flips; with none of either kind, the remembered kind is
  // returned and nothing changes.
  if (p.secondary_ammo[kind] || !p.secondary_ammo[other]) return kind;
  choice = !choice;
  return other;
}

void weapon_keys_frame() {
  const control_state& c = Current_controls;
  // flare_fire_ready books the next flare as a side effect, so the button must be tested first;
  // the other way round, frames without a press would use up the flare's turn.
  if (c.fire_flare_down_count && flare_fire_ready()) player_fire_flare(Local_player_object);
  if (secondary_fire_ready() && (c.fire_secondary_state || c.fire_secondary_down_count))
    Secondary_fire_count +=
        Weapon_info[Secondary_slot_weapon_id[Secondary_weapon_selected]].shots_per_fire;
  // One queued shot leaves per frame. A weapon with shots_per_fire 2 fires now and again in the
  // next frame, even if the button has been released by then.
  if (Secondary_fire_count) {
    player_secondary_fire(1);
    --Secondary_fire_count;
  }
  for (int i = 0; i < c.cycle_primary_count; ++i) weapon_cycle_primary();
  for (int i = 0; i < c.cycle_secondary_count; ++i) weapon_cycle_secondary();
  for (int i = 0; i < c.headlight_count; ++i) headlight_toggle();
  if (Secondary_fire_count < 0) Secondary_fire_count = 0;

  // The kind is chosen anew for each drop, so when the first of two drops uses up the last bomb of
  // one kind, the second can switch to the other.
  for (int i = 0; i < c.drop_bomb_down_count; ++i) {
    int r = Secondary_weapon_selected;
    const int k = bomb_kind_select();
    Secondary_weapon_selected = static_cast<uint8_t>(k);
    // Only a bomb dropped while that kind is the current secondary may
    // select the next one when it runs out.
    player_secondary_fire(k == r);
    if (Secondary_weapon_selected != k && r == k) r = Secondary_weapon_selected;
    // With slot 0 selected and a proximity bomb dropped, slot 2 is selected just for the shot and
    // slot 0 comes back. With slot 2 itself selected and a new slot chosen by the firing code, the
    // new slot stays.
    Secondary_weapon_selected = static_cast<uint8_t>(r);
  }
}

void game_controls_frame() {
  Last_laser_fired = -1;
  if (Endlevel_state == ENDLEVEL_NONE) {
    // Cleared controls let the calls below run as usual but see no input. During marker input this
    // keeps the keys being typed from also steering or firing.
    if (Demo_state == DEMO_STATE_PLAYBACK || Marker_input_active)
      std::memset(&Current_controls, 0, sizeof Current_controls);
    else
      controls_poll();
    rear_view_frame();
    automap_request();
    weapon_keys_frame();
  }
  death_skip_frame();
  if (Demo_state == DEMO_STATE_PLAYBACK) demo_vcr_frame();

  fix time;
  // Key code 0 ends the loop. The state is tested again for each key, so a key that ends marker
  // input or changes the demo state decides where the next key of the same frame goes.
  while (const int key = key_get_buffered_with_time(&time)) {
    if (Marker_input_active) {
      marker_input_key(key);
      continue;
    }
    // There is no continue here: a dying player's key also goes on to the handlers below, and
    // game_keys makes its own test of Player_dying.
    if (Player_dying) death_keys(key);
    if (Endlevel_state != ENDLEVEL_NONE) {
      endlevel_keys(key);
      continue;
    }
    if (Demo_state == DEMO_STATE_PLAYBACK) {
      demo_playback_keys(key);
    } else {
      cheat_keys(key);
      game_keys(key);
      weapon_select_keys(key);
    }
    debug_keys(key);
  }
}

void death_keys(int key) {
  int s = Death_sequence_skip;
  if (Player_ship_exploded) {
    // The low byte drops the modifier bits, so a function key pressed together with shift, alt or
    // ctrl does not skip either.
    switch (key & 0xff) {
      case KEY_F1:
      case KEY_F2:
      case KEY_F3:
      case KEY_F4:
      case KEY_F5:
      case KEY_F6:
      case KEY_F7:
      case KEY_F8:
      case KEY_F9:
      case KEY_F10:
      case KEY_F11:
      case KEY_F12:
      case KEY_LSHFT:
      case KEY_RSHFT:
      case KEY_LALT:
      case KEY_RALT:
      case KEY_LCTRL:
      case KEY_RCTRL: break;
      default: s = 1;
    }
  }
  switch (key) {
    // These keys must not end the sequence. Setting 0 overrules the default case above and also
    // takes back a skip that was already pending.
    case KEY_PRSCR:
    case KEY_PAUSE:
    case KEY_BSPC:
    case KEY_MOD_ALT + KEY_1:
    case KEY_MOD_ALT + KEY_2: s = 0; break;
    case KEY_ESC:
      // Escape looks at the object's own flag and does not wait for Player_ship_exploded.
      if (Local_player_object->flags & OBJECT_FLAG_EXPLODING) s = 1;
      break;
    default: break;
  }
  Death_sequence_skip = s;
  if (s == 1) inputs_flush();
}

void endlevel_keys(int key) {
  switch (key) {
    case KEY_PRSCR: screenshot_save(0); break;
    case KEY_PAUSE: pause_screen(); break;
    case KEY_ESC:
      endlevel_stop();
      Page_cockpit_mode[0] = Page_cockpit_mode[1] = -1;
      break;
    default: break;
  }
}

void demo_playback_keys(int key) {
  switch (key) {
    case KEY_ESC: Main_loop_mode = MAIN_MODE_MENU; break;
    case KEY_MINUS:
    case KEY_MOD_SHIFT + KEY_MINUS: game_window_shrink(); break;
    case KEY_EQUAL:
    case KEY_MOD_SHIFT + KEY_EQUAL: game_window_grow(); break;
    case KEY_F2: Options_requested = 1; break;
    case KEY_F3:
      // The cockpit is left alone while a live guided missile has the main view.
      if (!(Guided_in_main_view && live_guided_missile())) cockpit_mode_toggle();
      break;
    case KEY_PAUSE: pause_screen(); break;
    case KEY_PRSCR: {
      // The frame is drawn again in the screenshot state before it is saved, and the old state is
      // put back afterwards so that playback goes on, or stays paused, as before.
      const int state = Demo_vcr_state;
      Demo_vcr_state = DEMO_VCR_SCREENSHOT;
      frame_render_and_show();
      screenshot_save(0);
      Demo_vcr_state = state;
      break;
    }
    case KEY_UP: Demo_vcr_state = DEMO_VCR_PLAY; break;
    case KEY_DOWN: Demo_vcr_state = DEMO_VCR_PAUSE; break;
    case KEY_LEFT:
      // The press makes one step at once; demo_vcr_frame measures from this time to tell a held
      // key from a tap.
      Demo_step_time = timer_get_fix_seconds();
      Demo_vcr_state = DEMO_VCR_STEP_BACK;
      break;
    case KEY_RIGHT:
      Demo_step_time = timer_get_fix_seconds();
      Demo_vcr_state = DEMO_VCR_STEP_FORWARD;
      break;
    case KEY_MOD_CTRL + KEY_LEFT: demo_goto_beginning(); break;
    case KEY_MOD_CTRL + KEY_RIGHT: demo_goto_end(); break;
    default: break;
  }
}

void demo_vcr_frame() {
  const bool held_long = timer_get_fix_seconds() - Demo_step_time >= F1_0;
  // Shift is tested first, so shift with a held arrow winds and never steps. Ctrl with an arrow
  // jumps to an end of the demo and must not step as well. When no test matches, winding falls
  // back to play, while pause and single steps keep their state.
  if (shift_held() && Keys_pressed[KEY_RIGHT])
    Demo_vcr_state = DEMO_VCR_FAST_FORWARD;
  else if (shift_held() && Keys_pressed[KEY_LEFT])
    Demo_vcr_state = DEMO_VCR_REWIND;
  else if (!ctrl_held() && Keys_pressed[KEY_RIGHT] && held_long)
    Demo_vcr_state = DEMO_VCR_STEP_FORWARD;
  else if (!ctrl_held() && Keys_pressed[KEY_LEFT] && held_long)
    Demo_vcr_state = DEMO_VCR_STEP_BACK;
  else if (Demo_vcr_state == DEMO_VCR_FAST_FORWARD || Demo_vcr_state == DEMO_VCR_REWIND)
    Demo_vcr_state = DEMO_VCR_PLAY;
}

int game_keys(int key) {
  // Escape and the side-window keys are held back while the player is dying; the keys of the
  // second switch keep working.
  if (!Player_dying) {
    switch (key) {
      case KEY_ESC:
        // The first Escape only ends the pause; it takes another one to leave for the menu.
        if (Game_paused) {
          Game_paused = 0;
          return 0;
        }
        Main_loop_mode = MAIN_MODE_MENU;
        return 0;
      case KEY_MOD_SHIFT + KEY_F1: cockpit_window_cycle(0); return 0;
      case KEY_MOD_SHIFT + KEY_F2: cockpit_window_cycle(1); return 0;
      default: break;
    }
  }
  switch (key) {
    // The options menu during play, as during a demo.
    case KEY_F2: Options_requested = 1; return 0;
    case KEY_F3: cockpit_mode_toggle(); return 1;
    case KEY_MINUS:
    case KEY_MOD_SHIFT + KEY_MINUS: game_window_shrink(); return 1;
    case KEY_EQUAL:
    case KEY_MOD_SHIFT + KEY_EQUAL: game_window_grow(); return 1;
    case KEY_F5:
      // A recording in progress can be stopped even while paused, but a new one cannot be started
      // then. During playback the key does nothing.
      if (Demo_state == DEMO_STATE_RECORDING)
        demo_stop_recording();
      else if (Demo_state == DEMO_STATE_NONE && !Game_paused)
        demo_start_recording();
      return 0;
    case KEY_PAUSE: pause_screen(); return 0;
    case KEY_PRSCR: screenshot_save(0); return 0;
    case KEY_MOD_SHIFT + KEY_F4: escort_command_menu(); return 0;
    case KEY_MOD_SHIFT + KEY_MOD_ALT + KEY_F4: escort_rename(); return 0;
    case KEY_MOD_ALT + KEY_MINUS: songs_previous(); return 0;
    case KEY_MOD_ALT + KEY_EQUAL: songs_next(); return 0;
    case KEY_MOD_ALT + KEY_ENTER:
    case KEY_MOD_ALT + KEY_PADENTER: fullscreen_toggle_refuse(); return 0;
    case KEY_MOD_ALT + KEY_F2:
      if (save_allowed()) {
        // The effect is shown cleared for the screen but stays in the game
        // state that is saved.
        palette_effect_reset();
        Palette_effect_red = Palette_effect_saved_red;
        Palette_effect_green = Palette_effect_saved_green;
        Palette_effect_blue = Palette_effect_saved_blue;
        savegame_save(0, 0, nullptr);
        palette_effect_restore();
      }
      return 0;
    case KEY_MOD_ALT + KEY_F3:
      if (save_allowed()) {
        palette_effect_reset();
        savegame_restore(1, 0, nullptr);
        if (Game_paused) pause_screen();
      }
      return 0;
    case KEY_MOD_SHIFT + KEY_MOD_ALT + KEY_PADDIVIDE:
    case KEY_MOD_SHIFT + KEY_MOD_CTRL + KEY_PADDIVIDE:
    case KEY_MOD_ALT + KEY_MOD_CTRL + KEY_PADDIVIDE: port_options_menu(); return 0;
    default: return 0;
  }
}

void weapon_select_keys(int key) {
  // The range tests rely on the digit codes running in keyboard order, with 0 after 9. Subtracting
  // the first key of the group gives the slot: key 3 gives primary slot 2, key 0 gives secondary
  // slot 4.
  if (key >= KEY_1 && key <= KEY_5) {
    weapon_key_select(key - KEY_1, 0);
  } else if (key >= KEY_6 && key <= KEY_0) {
    weapon_key_select(key - KEY_6, 1);
  } else if (key == KEY_F4) {
    if (!Marker_input_active) marker_input_begin();
  } else if (key >= KEY_MOD_SHIFT + KEY_1 && key <= KEY_MOD_SHIFT + KEY_0) {
    if (!Escort_hot_keys) return;
    if (multiplayer())
      hud_message_add("No Guide-Bot in Multiplayer!");
    else
      escort_goal_command(key);
  } else if (key == KEY_MOD_SHIFT + KEY_F5) {
    primary_drop();
  } else if (key == KEY_MOD_SHIFT + KEY_F6) {
    secondary_drop();
  }
}

void cockpit_window_cycle(int window) {
  int& view = Cockpit_window_views[window];
  switch (view) {
    case WINDOW_VIEW_NONE: view = WINDOW_VIEW_REAR; break;
    case WINDOW_VIEW_REAR:
      view = escort_find_object() ? WINDOW_VIEW_GUIDE_BOT : WINDOW_VIEW_NONE;
      Cockpit_window_markers[window] = -1;
      break;
    case WINDOW_VIEW_GUIDE_BOT:
      view = WINDOW_VIEW_NONE;
      Cockpit_window_markers[window] = -1;
      break;
    default: break;
  }
  // Written on each call, even when a marker view left the window as it was.
  player_file_write();
}
