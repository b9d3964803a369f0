// The configuration file.
#include "main/game/config.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/palette.h"
#include "main/assets/text.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/detail.h"
#include "main/menus/dialog.h"
#include "main/menus/songs.h"
#include "platform/digi.h"
#include "platform/joy.h"
#include "support/args.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/strutil.h"

// These globals carry the settings between config_read, which sets them from defaults and then
// from the key=value lines, and config_write, which turns them back into text. Each line passes
// through split_lines and then apply, which picks the setting by its key. Joystick calibration
// takes a side route through three local arrays and reaches the platform in one call. Other
// modules read and change the globals in between, so config_write saves whatever they hold at that
// moment.
int Config_digital_volume = CONFIG_VOLUME_MAX;
int Config_music_volume = CONFIG_VOLUME_MAX;
int Config_stereo_reverse = 0;
int Config_control_type = 0;
char Config_last_player[CONFIG_LAST_PLAYER_SIZE];
char Config_last_mission[CONFIG_LAST_MISSION_SIZE];
int Config_headset_type = 0;
int Config_headset_resolution = 0;
int Config_headset_tracking = 0;
// Remembers the setting apart from Redbook_enabled, so that config_write can still save it when
// "-noredbook" was given.
int Config_redbook_enabled_read = 1;
int Movie_hires_read = 1;

namespace {

constexpr const char* Config_file = "karvane.cfg";
// Longest line that is read; the rest of a longer line is dropped.
constexpr size_t LINE_MAX = 79;

// Reads the leading number and stops at the first other character, so "5,1,2" gives 5; text
// without a number gives 0.
int number(const std::string& s) { return static_cast<int>(std::strtol(s.c_str(), nullptr, 10)); }

int clamp_volume(int v) { return std::clamp(v, 0, CONFIG_VOLUME_MAX); }

// At most size - 1 characters of the value.
void copy_value(char* out, size_t size, const std::string& value) {
  str_copy(out, size, value.c_str());
}

// Keys must match exactly, case included. An unknown key is ignored, and when a key occurs twice
// the later line wins. Calibration values are only gathered in the arrays; the caller installs
// them.
void apply(const std::string& key, const std::string& value, int (&minimum)[JOYSTICK_AXES],
           int (&centre)[JOYSTICK_AXES], int (&maximum)[JOYSTICK_AXES]) {
  if (key == "DigiVolume") {
    Config_digital_volume = clamp_volume(number(value));
  } else if (key == "MidiVolume") {
    Config_music_volume = clamp_volume(number(value));
  } else if (key == "RedbookVolume") {
    Config_cd_music_volume = clamp_volume(number(value));
  } else if (key == "RedbookEnabled") {
    Redbook_enabled = Config_redbook_enabled_read = number(value);
  } else if (key == "StereoReverse") {
    Config_stereo_reverse = number(value);
  } else if (key == "GammaLevel") {
    // Keeps the low 8 bits rather than clamping: 256 becomes 0 and -1 becomes 255.
    gamma_set_level(number(value) & 0xff);
  } else if (key == "DetailLevel") {
    Config_detail_level = std::clamp(number(value), 0, DETAIL_LEVEL_CUSTOM);
    int v[7];
    // The custom form is taken only when all seven numbers are there: the level itself, then six
    // values. A shorter list still selects the custom level but leaves Custom_detail_values as
    // they were.
    if (Config_detail_level == DETAIL_LEVEL_CUSTOM &&
        std::sscanf(value.c_str(), "%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                    &v[6]) == 7) {
      // v[0] is the level again, so the detail values start at v[1].
      for (int i = 0; i < CUSTOM_DETAIL_COUNT; i++)
        Custom_detail_values[i] = std::clamp(v[i + 1], 0, 4);
      custom_detail_apply();
    }
  } else if (key == "JoystickMin" || key == "JoystickMax" || key == "JoystickCen") {
    int* axes = key == "JoystickMin" ? minimum : key == "JoystickMax" ? maximum : centre;
    // A line with fewer than four numbers leaves the remaining axes at what the array held, which
    // is zero unless an earlier line set them.
    std::sscanf(value.c_str(), "%d,%d,%d,%d", &axes[0], &axes[1], &axes[2], &axes[3]);
  } else if (key == "LastPlayer") {
    copy_value(Config_last_player, sizeof Config_last_player, value);
  } else if (key == "LastMission") {
    copy_value(Config_last_mission, sizeof Config_last_mission, value);
  } else if (key == "VR_type") {
    Config_headset_type = number(value);
  } else if (key == "VR_resolution") {
    Config_headset_resolution = number(value);
  } else if (key == "VR_tracking") {
    Config_headset_tracking = number(value);
  } else if (key == "MovieHires") {
    Movie_hires = Movie_hires_read = number(value);
  }
}

// The file's lines: each ends at LF, CR LF or a lone CR.
std::vector<std::string> split_lines(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); i++) {
    const char c = static_cast<char>(bytes[i]);
    if (c == '\n' || c == '\r') {
      // Skips the LF of a CR LF pair, which would otherwise end a second, empty line.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') i++;
      lines.push_back(line);
      line.clear();
    } else if (line.size() < LINE_MAX) {
      line += c;
    }
  }
  // Keeps a last line that has no line end: "a=1\r\nb=2" gives "a=1" and "b=2".
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

int config_read() {
  Config_last_player[0] = 0;
  int minimum[JOYSTICK_AXES] = {}, centre[JOYSTICK_AXES] = {}, maximum[JOYSTICK_AXES] = {};
  // Installs an all-zero calibration first, so it stands if the file cannot be read.
  joystick_set_calibration(minimum, centre, maximum);
  Config_digital_volume = Config_music_volume = Config_cd_music_volume = CONFIG_VOLUME_MAX;
  Config_control_type = 0;
  Config_stereo_reverse = 0;
  // The remembered values start from the live settings, so a file without these keys leaves both
  // copies equal.
  Movie_hires_read = Movie_hires;
  Config_redbook_enabled_read = Redbook_enabled;

  std::vector<uint8_t> bytes;
  if (!cfile_read_disk(Config_file, &bytes)) return 1;
  for (const std::string& raw : split_lines(bytes)) {
    // The cast matters: isspace is undefined for negative char values, which bytes above 127 can
    // become.
    size_t start = 0;
    while (start < raw.size() && std::isspace(static_cast<uint8_t>(raw[start]))) start++;
    // The first '=' divides the line, so a value may contain more of them. Blanks are skipped only
    // before the key; one between key and '=' stays in the key, which then matches nothing.
    const size_t eq = raw.find('=', start);
    if (start == raw.size() || eq == std::string::npos) continue;
    apply(raw.substr(start, eq - start), raw.substr(eq + 1), minimum, centre, maximum);
  }
  // Installed after the last line, so the three joystick keys may come in any order.
  joystick_set_calibration(minimum, centre, maximum);

  // A percentage that overrides all three volumes from the file. The division rounds down: 50
  // gives 50 * 8 / 100 = 4, and 99 gives 7.
  if (const char* v = args_value("-volume")) {
    const int n =
        std::clamp(static_cast<int>(std::strtol(v, nullptr, 10)), 0, 100) * CONFIG_VOLUME_MAX / 100;
    Config_digital_volume = Config_music_volume = Config_cd_music_volume = n;
  }
  // Scales the 0..8 steps to the mixer's ranges: full volume is 32768 for effects and 128 for
  // music.
  sound_set_volumes(Config_digital_volume * 4096, Config_music_volume * 16);
  return 0;
}

int config_write() {
  const int gamma = gamma_get_level() & 0xff;
  int minimum[JOYSTICK_AXES], centre[JOYSTICK_AXES], maximum[JOYSTICK_AXES];
  joystick_get_calibration(minimum, centre, maximum);
  // With the option given, the live setting may differ from the saved one, so the value from
  // config_read is written back.
  const int redbook = args_find("-noredbook") ? Config_redbook_enabled_read : Redbook_enabled;
  const int movie_hires =
      args_find("-nohires") || args_find("-nohighres") || args_find("-lowresmovies")
          ? Movie_hires_read
          : Movie_hires;

  std::string out;
  char line[256];
  // snprintf cuts a line at 255 characters instead of overrunning the buffer. The values go
  // through a C variable argument list, so each must be a plain type that fits its format.
  auto put = [&](const char* format, auto... values) {
    std::snprintf(line, sizeof line, format, values...);
    out += line;
  };
  auto axes = [&](const char* key, const int* a) {
    put("%s=%d,%d,%d,%d\n", key, a[0], a[1], a[2], a[3]);
  };
  put("%s=%d\n", "DigiVolume", Config_digital_volume);
  put("%s=%d\n", "MidiVolume", Config_music_volume);
  put("%s=%d\n", "RedbookEnabled", redbook);
  put("%s=%d\n", "RedbookVolume", Config_cd_music_volume);
  put("%s=%d\n", "StereoReverse", Config_stereo_reverse);
  put("%s=%d\n", "GammaLevel", gamma);
  // Writes the seven numbers that apply expects for the custom level; the other levels need only
  // one.
  if (Config_detail_level == DETAIL_LEVEL_CUSTOM) {
    const int* c = Custom_detail_values;
    put("%s=%d,%d,%d,%d,%d,%d,%d\n", "DetailLevel", Config_detail_level, c[0], c[1], c[2], c[3],
        c[4], c[5]);
  } else {
    put("%s=%d\n", "DetailLevel", Config_detail_level);
  }
  axes("JoystickMin", minimum);
  axes("JoystickCen", centre);
  axes("JoystickMax", maximum);
  // The name comes from the current player's record, not from Config_last_player.
  put("%s=%s\n", "LastPlayer", Player_records[Player_num].callsign);
  put("%s=%s\n", "LastMission", Config_last_mission);
  put("%s=%d\n", "VR_type", Config_headset_type);
  put("%s=%d\n", "VR_resolution", Config_headset_resolution);
  put("%s=%d\n", "VR_tracking", Config_headset_tracking);
  put("%s=%d\n", "MovieHires", movie_hires);
  // The whole text is built in memory first, so the file is replaced in a single step.
  if (cfile_write_replace(Config_file, out.data(), out.size()) != 0) {
    console_print(LOG_WARNING, "Warning: Cannot write the configuration file %s\n", Config_file);
    message_box(Game_text[TXT_WARNING], 1, Game_text[TXT_OK], "%s\n'%s'",
                Game_text[TXT_CONFIG_NOT_SAVED], Config_file);
    return 1;
  }
  return 0;
}
