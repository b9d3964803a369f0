// The kit's briefings and movie subtitles.
//
// Briefing files are text: lines "$S n" cut them into messages (message n
// follows the line "$S n"), "$" and a letter are layout codes ($Z a
// picture, $C a colour 1..7, $P a page end, $Rc the robot movie "rbc.mve" (c
// right after the code),
// $D a screen's picture, level, message and text area, $T a tab stop), ';'
// at a line's start is a comment and a '\' before the line feed joins two
// lines. The built-in mission's level briefings are "robot.tex", the screen
// of a level being the message of its number; its ending is "ending2" (here
// only its scrambled form ".txb": every byte but the line feed scrambled).
//
// Subtitle files: "FIRST LAST text" per line (frames of the movie counted
// from 0), ';' comments.
#include <string>
#include <vector>

#include "kit.h"

namespace kit {
namespace {

std::vector<uint8_t> text_of(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// A dark plate, a little lighter towards its top, with a frame and a
// darker band at the bottom where the text types itself out; dark enough
// everywhere for the briefings' bright texts.
std::vector<uint8_t> briefing_picture(int w, int h, Rgb tint) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h);
  const int band = h * 128 / 200;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const double t = 1.0 - static_cast<double>(y) / h;
      Rgb c{static_cast<int>(tint.r * (0.12 + 0.28 * t)),
            static_cast<int>(tint.g * (0.12 + 0.28 * t)),
            static_cast<int>(tint.b * (0.12 + 0.28 * t))};
      const bool frame = x < w / 80 || y < h / 50 || x >= w - w / 80 || y >= h - h / 50;
      if (frame)
        c = {tint.r, tint.g, tint.b};
      else if (y >= band)
        c = {2, 3, 5};
      // A planet over the plate's upper half.
      const int dx = x - w * 3 / 4, dy = y - h / 4, r = h / 6;
      if (!frame && dx * dx + dy * dy < r * r) c = {tint.r / 3 + 10, tint.g / 3 + 7, tint.b / 5};
      px[static_cast<size_t>(y) * w + x] = quantise(c);
    }
  return px;
}

// Colours of the texts: 2 a light grey for titles, 7 cyan for the text, 6
// yellow for what to look out for; each reads on the plates' dark colours
// (the game's colours 1, 3, 4 and 5, a dark green, blues and a grey, would
// not).
const std::string Robot_tex =
    R"(; The kit mission's level briefings: the screen of level n is message n.
$S 1
$Z brief01.pcx
$C 2
KIT MINES, LEVEL 1
$C 7
Destroy the reactor, then leave by the exit\
 tunnel
before the mine blows.
;Comments are not shown.
$C 6
$T 60
Keys:	blue, red, yellow.
$P
$D 5 brief02.pcx 1 1 10 20 120 170
$Ra
$C 7
A drone waits before
the first door.
Shoot it away.
$P
$C 6
The blue key lies in
a chamber behind a
striped grate: shoot
the grate away.
$P
$C 2
SCANS OF THE MINE
$C 7
A hollow shows above
the corridor behind
the blue door.
$P
$C 6
Look for a plate set
in its ceiling: a way
to a hidden vault is
said to be there.
$S 2
$Z brief02.pcx
$C 2
KIT MINES, LEVEL 2
$C 7
A guide-bot waits in a cage off the
start room.
$C 6
Shoot its grate away and it will
lead you to the keys.
$S 3
$Z brief01.pcx
$C 2
KIT MINES, LEVEL 3
$C 7
The boss stands in a hall of three
cubes off the foot of the shaft.
$C 6
Its reactor is dead: destroy the
boss and the mine is yours.
$S 4
)";

const std::string Ending_tex = R"(; The kit mission's ending, shown when the ending movie is not.
$S 1
$Z brief02.pcx
$C 2
THE MINES ARE QUIET
$C 7
Every reactor is gone. Well flown, pilot.
$S 2
)";

// The intro movie has 36 frames, the ending movie 10.
const std::string Intro_subtitles =
    R"(; Subtitles of the intro movie: first frame, last frame, text.
0 11 Far out, the mines of Karvane wake.
8 23 Their robots have turned on their makers.
24 35 One pilot flies in.
)";

const std::string End_subtitles = R"(; Subtitles of the ending movie.
0 9 The mines are quiet again.
)";

std::vector<uint8_t> scrambled(const std::string& s) {
  std::vector<uint8_t> out;
  for (char c : s) out.push_back(c == '\n' ? '\n' : text_scramble_byte(static_cast<uint8_t>(c)));
  return out;
}

}  // namespace

bool write_briefings(const std::string& dir) {
  struct picture {
    const char* name;
    int w, h;
    Rgb tint;
  };
  const picture pictures[] = {{"brief01.pcx", 320, 200, {20, 34, 52}},
                              {"brief01b.pcx", 640, 480, {20, 34, 52}},
                              {"brief02.pcx", 320, 200, {48, 30, 18}},
                              {"brief02b.pcx", 640, 480, {48, 30, 18}}};
  for (const picture& p : pictures)
    if (!write_file(dir, p.name, pcx_picture_bytes(p.w, p.h, briefing_picture(p.w, p.h, p.tint))))
      return false;
  hog_add("robot.tex", text_of(Robot_tex));
  hog_add("ending2.txb", scrambled(Ending_tex));
  hog_add("intro.tex", text_of(Intro_subtitles));
  hog_add("end.tex", text_of(End_subtitles));
  return true;
}

}  // namespace kit
