// Fixture pilot files and a configuration file, written from the file
// layouts.
//
// Pilot file ("NAME.plr"), little-endian: the signature bytes "RLPK", an
// int16 version, the game window's width and height (int16), eight option
// bytes (difficulty, auto-levelling, reticle, cockpit mode, screen mode,
// missile view, headlight on pickup, guided missile in the main view), from
// version 19 the high-resolution automap byte, an int16 count N and N
// entries of a 9-byte NUL-padded mission name and a level byte, 140 bytes of
// message macros, the binding rows (480 bytes, 420 before version 20), the
// control type, from version 21 a kept byte, the sensitivity, 11 pairs of
// autoselect bytes (primary, secondary), two int32 side-window views, from
// version 22 two spare int32, from version 23 one more, from version 18 the
// guide-bot's name with its NUL, from version 24 the joystick name with its
// NUL, from version 25 40 bytes of digit-key bindings. A file of the other
// byte order has every int16 and int32 big-endian.
//
// The fixtures go into "fixtures/" of the data set (not where the game
// looks for pilots): "v25.plr", "v25swap.plr", "v24.plr", "v20.plr",
// "v18.plr", "v17.plr" and "badsig.plr", every one with the values of
// kit::Pilot_fixture; "karvane.cfg" holds the values of
// kit::Config_fixture_text in the order the game writes them.
#include <filesystem>
#include <string>
#include <vector>

#include "kit.h"

namespace kit {
namespace {

struct writer {
  Bytes b;
  bool swapped;
  void i16(int v) {
    if (swapped) {
      b.u8(v >> 8);
      b.u8(v);
    } else {
      b.i16(v);
    }
  }
  void i32(int32_t v) {
    if (swapped) {
      for (int s = 24; s >= 0; s -= 8)
        b.u8(static_cast<int>((static_cast<uint32_t>(v) >> s) & 0xff));
    } else {
      b.i32(v);
    }
  }
  void cstring(const std::string& s) {
    b.bytes(s.data(), s.size());
    b.u8(0);
  }
};

std::vector<uint8_t> pilot_file(int version, bool swapped, const char* signature) {
  const pilot_fixture& p = Pilot_fixture;
  writer w{{}, swapped};
  w.b.bytes(signature, 4);
  w.i16(version);
  w.i16(p.window_w);
  w.i16(p.window_h);
  for (int v : p.options) w.b.u8(v);
  if (version > 18) w.b.u8(p.automap_hires);
  w.i16(static_cast<int>(p.highest.size()));
  for (const auto& [name, level] : p.highest) {
    w.b.name(name, 9);
    w.b.u8(level);
  }
  w.b.zeros(4 * 35);
  const int control_bytes = version < 20 ? 420 : 480;
  for (int i = 0; i < control_bytes; i++) w.b.u8(pilot_fixture_control_byte(i));
  w.b.u8(p.control_type);
  if (version > 20) w.b.u8(p.kept_byte);
  w.b.u8(p.sensitivity);
  for (int i = 0; i < 11; i++) {
    w.b.u8(p.primary_order[i]);
    w.b.u8(p.secondary_order[i]);
  }
  w.i32(p.window_views[0]);
  w.i32(p.window_views[1]);
  if (version > 21) {
    w.i32(0);
    w.i32(0);
  }
  if (version > 22) w.i32(0);
  if (version >= 18) w.cstring(p.guidebot);
  if (version > 23) w.cstring("DOS joystick");
  if (version >= 25)
    for (int i = 0; i < 40; i++) w.b.u8(pilot_fixture_digit_byte(i));
  return w.b.b;
}

}  // namespace

const pilot_fixture Pilot_fixture = {288,
                                     160,
                                     {3, 0, 1, 2, 4, 0, 1, 0},
                                     1,
                                     {{"k2", 7}, {"kvx", 3}},
                                     5,
                                     0x5a,
                                     11,
                                     {0, 1, 2, 3, 4, 255, 5, 6, 7, 8, 9},
                                     {9, 8, 7, 255, 6, 5, 4, 3, 2, 1, 0},
                                     {2, 4},
                                     "HALVERN"};

int pilot_fixture_control_byte(int i) { return (i * 7 + 1) & 0xff; }
int pilot_fixture_digit_byte(int i) { return (i + 100) & 0xff; }

const char* const Config_fixture_text =
    "DigiVolume=5\n"
    "MidiVolume=3\n"
    "RedbookEnabled=0\n"
    "RedbookVolume=6\n"
    "StereoReverse=1\n"
    "GammaLevel=4\n"
    "DetailLevel=5,1,2,3,4,3,2\n"
    "JoystickMin=-1,-2,-3,-4\n"
    "JoystickCen=5,6,7,8\n"
    "JoystickMax=100,200,300,400\n"
    "LastPlayer=kvx\n"
    "LastMission=Karvane 2 Demo\n"
    "VR_type=2\n"
    "VR_resolution=3\n"
    "VR_tracking=1\n"
    "MovieHires=0\n";

bool write_pilot_fixtures(const std::string& dir) {
  const std::string out = dir + "/fixtures";
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  struct fixture_file {
    const char* name;
    int version;
    bool swapped;
    const char* signature;
  };
  const fixture_file files[] = {
      {"v25.plr", 25, false, "RLPK"},    {"v25swap.plr", 25, true, "KPLR"},
      {"v24.plr", 24, false, "RLPK"},    {"v20.plr", 20, false, "RLPK"},
      {"v18.plr", 18, false, "RLPK"},    {"v17.plr", 17, false, "RLPK"},
      {"badsig.plr", 25, false, "RLPX"},
  };
  for (const fixture_file& f : files)
    if (!write_file(out, f.name, pilot_file(f.version, f.swapped, f.signature))) return false;
  const std::string cfg = Config_fixture_text;
  return write_file(out, "karvane.cfg", std::vector<uint8_t>(cfg.begin(), cfg.end()));
}

}  // namespace kit
