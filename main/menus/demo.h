#pragma once
// Demo recording and playback: the state and the recording operations that
// the platform and game modules call while a demo is recorded.

#include <cstdint>

#include "main/mine/object.h"
#include "support/bytes.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int DEMO_STATE_NONE = 0;
inline constexpr int DEMO_STATE_RECORDING = 1;
inline constexpr int DEMO_STATE_PLAYBACK = 2;
inline constexpr int DEMO_STATE_PAUSED = 3;

// Whether a demo is being recorded or played back. The recording
// operations below are called only while it is DEMO_STATE_RECORDING.
extern int Demo_state;

// Events of the mine: a guided missile's view ends; a door starts opening
// or closing; a wall is hit or toggled; an animation frame goes on both
// faces of a wall; a cloaking wall's step; a side's trigger fires; whether
// the secret level is gone (right after a secret exit's trigger); a
// looping sound is linked to an object; a morphing object is drawn.
void demo_record_guided_end();
// The local player starts steering a guided missile.
void demo_record_guided_start();
void demo_record_door_start(int segnum, int sidenum);
void demo_record_wall_hit(int segnum, int sidenum, fix damage, int playernum);
void demo_record_wall_toggle(int segnum, int sidenum);
void demo_record_wall_base_texture(int segnum, int sidenum, int far_segnum, int far_sidenum,
                                   int texture);
void demo_record_wall_overlay_texture(int segnum, int sidenum, int far_segnum, int far_sidenum,
                                      int texture);
void demo_record_cloaking_wall(int front_wall, int back_wall, uint8_t type, uint8_t state,
                               int8_t cloak_value, const fix light[4]);
void demo_record_trigger(int segnum, int sidenum, int objnum, int shot);
void demo_record_secret_level_destroyed(int destroyed);
void demo_record_link_sound_to_object(int game_sound, int objnum, fix max_volume, fix max_distance,
                                      int loop_start, int loop_end);
void demo_record_morph_frame(int slot);
// A breakable overlay was blown up at the point.
void demo_record_wall_blast(int segnum, int sidenum, const vector* point);

// The ship's laser level changed; a weapon of one kind (0 primary, 1
// secondary) was made current; a level starts.
void demo_record_laser_level(int old_level, int new_level);
void demo_record_player_weapon(int secondary, int slot);
void demo_record_new_level(int level);
// Points went to the score.
void demo_record_score_add(int32_t points);
// The gauges saw the local player's values change (old, new): energy and
// shields in whole units, the afterburner fuel and the omega charge raw,
// the flags (new: the low 16 bits), ammunition; and every frame the
// distance of the nearest homing weapon locked on.
void demo_record_player_energy(int old_energy, int new_energy);
void demo_record_player_shields(int old_shields, int new_shields);
void demo_record_player_afterburner(fix old_fuel, fix new_fuel);
void demo_record_player_flags(int old_flags, int new_flags);
void demo_record_primary_ammo(int old_ammo, int new_ammo);
void demo_record_secondary_ammo(int old_ammo, int new_ammo);
void demo_record_homing_distance(fix distance);

// VCR states of playback, set by the demo keys.
inline constexpr int DEMO_VCR_PLAY = 2;
inline constexpr int DEMO_VCR_PAUSE = 3;
inline constexpr int DEMO_VCR_REWIND = 4;
inline constexpr int DEMO_VCR_FAST_FORWARD = 5;
inline constexpr int DEMO_VCR_STEP_FORWARD = 6;
inline constexpr int DEMO_VCR_STEP_BACK = 7;

// A centred one-shot sound was started (game sound number).
void demo_record_sound(int game_sound);
// The death sequence's letterbox view starts, and the cockpit comes back.
void demo_record_letterbox();
void demo_record_restore_cockpit();
// A panned one-shot sound was started.
void demo_record_sound_3d(int game_sound, fix pan, fix volume);

// The palette effect of this frame.
void demo_record_palette_effect(int16_t red, int16_t green, int16_t blue);
// The cockpit was laid out for this mode.
void demo_record_cockpit_change(int mode);
// The rear view went on / off.
void demo_record_rear_view();
void demo_record_restore_rear_view();
// The reactor countdown of this frame.
void demo_record_reactor_countdown();
// Ends the recording: the end event and the trailer are written, the file
// closed, then the player names it ("demos/NAME.dem"; escape deletes it).
void demo_stop_recording();
// Starts recording the game to "demos/tmpdemo.dem" (the record key): the
// header, then the current level with its walls. Refused with a box when
// the disk has too little room or the file cannot be made.
void demo_start_recording();
// Playback jumps to the first frame or to the last one, and pauses. A
// demo that cannot be read there ends playback.
void demo_goto_beginning();
void demo_goto_end();

// One frame of playback in place of the object pass.
void demo_playback_frame();
// Ends playback: Demo_state none, no game, the main menu next; jumps to the
// restart point.
[[noreturn]] void demo_stop_playback();

// Demo files ("demos/*.dem" in the data directory).
int demo_count_files();
// Plays "demos/" + the named demo (null: a random one, its header checked
// quietly), setting Demo_state to DEMO_STATE_PLAYBACK and the main loop to
// the game when its header is accepted. A file that cannot be read, a
// header refused or no demo at all start nothing.
void demo_start_playback(const char* filename);

inline constexpr int DEMO_VCR_SCREENSHOT = 8;
// The playback's VCR state (DEMO_VCR_SCREENSHOT hides the demo line).
extern int Demo_vcr_state;
// The recorded game's mode flags, put into Game_mode_flags around the
// gauges during playback.
extern int Demo_game_mode;
// The demo played back shows the guided missile's view.
extern int Demo_guided_view;
// Per cockpit window during playback: the view kind recorded for it (0 the
// window is off), the kind it shows now, and the copy of its viewer.
extern int Demo_recorded_window_kind[2];
extern int Demo_playback_view_kind[2];
extern object Demo_playback_viewers[2];

void demo_record_start_frame(int frame_number, fix frame_time);
void demo_record_viewer_object(const object* viewer);
void demo_record_hud_message(const char* text);
// The object's render state, once per object per frame.
void demo_record_render_object(const object* obj);
// During playback the read position in percent of the file; while
// recording the bytes written; else 0.
int demo_percent_done();

// Largest demo a recording may write when the disk has room for it, and
// the free space below which no recording starts.
inline constexpr uint32_t DEMO_FREE_SPACE_MIN = 600000;
inline constexpr uint32_t DEMO_FREE_SPACE_KEPT = 100000;
// The name proposed for the next recording (8 characters at most).
extern char Demo_last_name[9];
// Asks the player for the name of the recording just finished and moves
// "demos/tmpdemo.dem" there; escape deletes it. failed: the recording was
// cut short (the prompt says so).
void demo_name_recording(int failed);

// Event codes of demo files: one byte, then the event's payload.
inline constexpr uint8_t DEMO_EVENT_EOF = 0;
inline constexpr uint8_t DEMO_EVENT_START_DEMO = 1;
inline constexpr uint8_t DEMO_EVENT_START_FRAME = 2;
inline constexpr uint8_t DEMO_EVENT_VIEWER_OBJECT = 3;
inline constexpr uint8_t DEMO_EVENT_RENDER_OBJECT = 4;
inline constexpr uint8_t DEMO_EVENT_SOUND = 5;
inline constexpr uint8_t DEMO_EVENT_SOUND_3D_ONCE = 7;
inline constexpr uint8_t DEMO_EVENT_WALL_HIT = 8;
inline constexpr uint8_t DEMO_EVENT_TRIGGER = 9;
inline constexpr uint8_t DEMO_EVENT_HOSTAGE_RESCUED = 10;
inline constexpr uint8_t DEMO_EVENT_SOUND_3D = 11;
inline constexpr uint8_t DEMO_EVENT_MORPH_FRAME = 12;
inline constexpr uint8_t DEMO_EVENT_WALL_TOGGLE = 13;
inline constexpr uint8_t DEMO_EVENT_HUD_MESSAGE = 14;
inline constexpr uint8_t DEMO_EVENT_REACTOR_COUNTDOWN = 15;
inline constexpr uint8_t DEMO_EVENT_PALETTE_EFFECT = 16;
inline constexpr uint8_t DEMO_EVENT_PLAYER_ENERGY = 17;
inline constexpr uint8_t DEMO_EVENT_PLAYER_SHIELDS = 18;
inline constexpr uint8_t DEMO_EVENT_PLAYER_FLAGS = 19;
inline constexpr uint8_t DEMO_EVENT_PLAYER_WEAPON = 20;
inline constexpr uint8_t DEMO_EVENT_WALL_BLAST = 21;
inline constexpr uint8_t DEMO_EVENT_HOMING_DISTANCE = 22;
inline constexpr uint8_t DEMO_EVENT_LETTERBOX = 23;
inline constexpr uint8_t DEMO_EVENT_RESTORE_COCKPIT = 24;
inline constexpr uint8_t DEMO_EVENT_REAR_VIEW = 25;
inline constexpr uint8_t DEMO_EVENT_WALL_BASE_TEXTURE = 26;
inline constexpr uint8_t DEMO_EVENT_WALL_OVERLAY_TEXTURE = 27;
inline constexpr uint8_t DEMO_EVENT_NEW_LEVEL = 28;
inline constexpr uint8_t DEMO_EVENT_PLAYER_CLOAK = 29;
inline constexpr uint8_t DEMO_EVENT_PLAYER_DECLOAK = 30;
inline constexpr uint8_t DEMO_EVENT_RESTORE_REAR_VIEW = 31;
inline constexpr uint8_t DEMO_EVENT_PLAYER_TALLY = 32;
inline constexpr uint8_t DEMO_EVENT_SCORE_ADD = 38;
inline constexpr uint8_t DEMO_EVENT_PRIMARY_AMMO = 39;
inline constexpr uint8_t DEMO_EVENT_SECONDARY_AMMO = 40;
inline constexpr uint8_t DEMO_EVENT_DOOR_START = 41;
inline constexpr uint8_t DEMO_EVENT_LASER_LEVEL = 42;
inline constexpr uint8_t DEMO_EVENT_PLAYER_AFTERBURNER = 43;
inline constexpr uint8_t DEMO_EVENT_CLOAKING_WALL = 44;
inline constexpr uint8_t DEMO_EVENT_COCKPIT_CHANGE = 45;
inline constexpr uint8_t DEMO_EVENT_GUIDED_START = 46;
inline constexpr uint8_t DEMO_EVENT_GUIDED_END = 47;
inline constexpr uint8_t DEMO_EVENT_SECRET_LEVEL_DESTROYED = 48;
inline constexpr uint8_t DEMO_EVENT_LINK_SOUND_TO_OBJECT = 49;
inline constexpr uint8_t DEMO_EVENT_KILL_SOUND_OBJECT = 50;

// The header's version and game type; the trailer's size field.
inline constexpr int DEMO_VERSION = 15;
inline constexpr int DEMO_GAME_TYPE = 3;
inline constexpr int DEMO_TRAILER_SIZE = 63;

// Writer state. Demo_frame_bytes counts the bytes of the frame being
// written (from its start-frame code).
extern uint32_t Demo_bytes_written;
extern uint32_t Demo_size_limit;
extern int16_t Demo_frame_bytes;
extern int Demo_write_state;  // 0, or 2 once a write failed or the budget ran out
extern int Demo_start_frame;

// Writes count elements of size bytes to the recording: the count written,
// or -1 when the write fell short or the budget ran out (the recording is
// then ended once, and the name prompt says it was cut short).
int demo_write(const void* buffer, int size, int count);
// Appends the demo object record of the object.
void demo_write_object(byte_writer* w, const object* obj);
// The header, then the current level with its walls.
void demo_write_header();
