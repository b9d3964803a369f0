#pragma once
// The configuration file "karvane.cfg": the machine-wide settings (volumes,
// CD music, detail and gamma levels, joystick calibration, the last pilot
// and mission, the movie resolution, three values of a stereo viewer that
// are only carried along). A text file of "key=value" lines, a plain file of
// the data directory (never an archive entry).

inline constexpr int CONFIG_VOLUME_MAX = 8;
inline constexpr int CONFIG_LAST_PLAYER_SIZE = 9;
inline constexpr int CONFIG_LAST_MISSION_SIZE = 26;

// Sound effects and music volumes, 0..8.
extern int Config_digital_volume;
extern int Config_music_volume;
// Left and right swapped by the positional sound.
extern int Config_stereo_reverse;
// The pilot's input device: 0 keyboard, 1..4 joystick kinds, 5 and 6 mouse
// kinds, 7 the second joystick table.
extern int Config_control_type;
// The pilot chosen last (at most 8 characters) and the mission (at most 25).
extern char Config_last_player[CONFIG_LAST_PLAYER_SIZE];
extern char Config_last_mission[CONFIG_LAST_MISSION_SIZE];
// A stereo viewer's settings, kept from read to write.
extern int Config_headset_type;
extern int Config_headset_resolution;
extern int Config_headset_tracking;
// The CD-music and movie-resolution settings as read: the writer keeps them
// when an option switched the setting off for this run only.
extern int Config_redbook_enabled_read;
extern int Movie_hires_read;

// Resets the settings the file holds to their defaults and reads the file;
// values out of range are brought into it (volumes 0..8, detail level 0..5,
// custom detail values 0..4). Applies "-volume" and hands the volumes to the
// mixer. Returns 1 when there is no file (the defaults stand), else 0.
int config_read();
// Writes the file in full; 1 (after a log line) when it could not be
// written, and the old file is then kept unchanged. 0 on success.
int config_write();
