#include "main/menus/demo.h"

#include "main/game/play.h"
#include "main/game/startup.h"

// Demo files are not written yet: nothing sets Demo_state to recording, and
// the recording operations keep no event.
int Demo_state = DEMO_STATE_NONE;

void demo_record_guided_end() {}
void demo_record_guided_start() {}
void demo_record_door_start(int, int) {}
void demo_record_wall_hit(int, int, fix, int) {}
void demo_record_wall_toggle(int, int) {}
void demo_record_wall_base_texture(int, int, int, int, int) {}
void demo_record_wall_overlay_texture(int, int, int, int, int) {}
void demo_record_cloaking_wall(int, int, uint8_t, uint8_t, int8_t, const fix*) {}
void demo_record_trigger(int, int, int, int) {}
void demo_record_secret_level_destroyed(int) {}
void demo_record_link_sound_to_object(int, int, fix, fix, int, int) {}
void demo_record_morph_frame(int) {}
void demo_record_wall_blast(int, int, const vector*) {}

void demo_record_laser_level(int, int) {}
void demo_record_player_weapon(int, int) {}
void demo_record_new_level(int) {}
void demo_record_score_add(int32_t) {}
void demo_record_player_energy(int, int) {}
void demo_record_player_shields(int, int) {}
void demo_record_player_afterburner(fix, fix) {}
void demo_record_player_flags(int, int) {}
void demo_record_primary_ammo(int, int) {}
void demo_record_secondary_ammo(int, int) {}
void demo_record_homing_distance(fix) {}

void demo_record_sound(int) {}
void demo_record_letterbox() {}
void demo_record_restore_cockpit() {}
void demo_record_sound_3d(int, fix, fix) {}
void demo_record_palette_effect(int16_t, int16_t, int16_t) {}
void demo_record_cockpit_change(int) {}
void demo_record_rear_view() {}
void demo_record_restore_rear_view() {}
void demo_record_reactor_countdown() {}
void demo_stop_recording() { Demo_state = DEMO_STATE_NONE; }

void demo_start_recording() {}
void demo_goto_beginning() {}
void demo_goto_end() {}

// No demo is read: playback ends at its first frame.
void demo_playback_frame() { demo_stop_playback(); }

void demo_stop_playback() {
  Demo_state = DEMO_STATE_NONE;
  Game_mode_flags = GAME_MODE_OVER;
  Main_loop_mode = MAIN_MODE_MENU;
  restart_point_jump();
}

int demo_count_files() { return 0; }

void demo_start_playback(const char*) {}

int Demo_vcr_state;
int Demo_game_mode;
int Demo_guided_view;
int Demo_recorded_window_kind[2];
int Demo_playback_view_kind[2];
object Demo_playback_viewers[2];

void demo_record_start_frame(int, fix) {}
void demo_record_viewer_object(const object*) {}
void demo_record_hud_message(const char*) {}
void demo_record_render_object(const object*) {}
int demo_percent_done() { return 0; }
