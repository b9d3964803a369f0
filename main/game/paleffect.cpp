// The palette effect.
#include "main/game/paleffect.h"

#include <algorithm>

#include "graphics/palette.h"
#include "main/game/gametime.h"
#include "main/menus/demo.h"
#include "platform/digi.h"
#include "platform/display.h"

// The components are whole palette steps, not fix values, so palette_effect_frame has to turn
// elapsed time into integer steps.
int Palette_effect_red;
int Palette_effect_green;
int Palette_effect_blue;
int Palette_effect_saved_red;
int Palette_effect_saved_green;
int Palette_effect_saved_blue;
fix Palette_flash_time;
fix Palette_flash_sound_time;

namespace {

// A running flash doubles the room. Once it ends, larger values stay until they decay or until the
// next add pulls them in: red 50 plus 0 then becomes 30.
int limit() { return Palette_flash_time ? PALETTE_FLASH_LIMIT : PALETTE_EFFECT_LIMIT; }

// Stops at 0 instead of crossing it: with d 5, both 3 and -3 become 0.
int toward_zero(int c, int d) { return c > 0 ? std::max(c - d, 0) : std::min(c + d, 0); }

}  // namespace

void palette_effect_add(int red, int green, int blue) {
  const int m = limit();
  Palette_effect_red = std::clamp(Palette_effect_red + red, -m, m);
  Palette_effect_green = std::clamp(Palette_effect_green + green, -m, m);
  Palette_effect_blue = std::clamp(Palette_effect_blue + blue, -m, m);
}

void palette_effects_clear() {
  Palette_effect_red = Palette_effect_green = Palette_effect_blue = 0;
}

void palette_effect_save() {
  Palette_effect_saved_red = Palette_effect_red;
  Palette_effect_saved_green = Palette_effect_green;
  Palette_effect_saved_blue = Palette_effect_blue;
}

void palette_effect_restore() {
  Palette_effect_red = Palette_effect_saved_red;
  Palette_effect_green = Palette_effect_saved_green;
  Palette_effect_blue = Palette_effect_saved_blue;
  screen_palette_add_offset(Palette_effect_red, Palette_effect_green, Palette_effect_blue);
  // With the stamp at 0, a flash that is still running counts as not yet heard, so the next frame
  // does not flicker.
  Palette_flash_sound_time = 0;
}

void palette_effect_reset() {
  // Saving must come before clearing. There is one saved copy, so a second reset before the
  // restore would replace the effect with the cleared values.
  palette_effect_save();
  palette_effects_clear();
  screen_palette_set(Game_palette);
}

void palette_effect_frame() {
  int d;
  // The rate is 16 steps a second. A frame of 0x8000 (half a second) gives 8 steps and one of
  // 0x1000 gives exactly 1. Shorter frames would round down to 0, so they take one step by chance,
  // the likelier the longer the frame.
  if (Last_frame_time < 0x1000)
    d = rand_next() < Last_frame_time * 8 ? 1 : 0;
  else
    d = std::max((Last_frame_time * 16) >> 16, 1);
  bool decay = true;
  if (Palette_flash_time) {
    // Read before the stamp is renewed below, so the frame that plays the first sound does not
    // flicker yet.
    const bool flicker = Palette_flash_sound_time != 0;
    if (flicker) Palette_effect_red ^= 1;
    // The sound repeats after more than 0x2000 (an eighth of a second) of game time. The second
    // test covers a game clock that was set back, which would otherwise keep the flash silent
    // until it caught up.
    if (Palette_flash_sound_time + 0x2000 < GameTime || GameTime < Palette_flash_sound_time) {
      sound_play(SOUND_PALETTE_FLASH, Palette_flash_time / 4);
      Palette_flash_sound_time = GameTime;
    }
    Palette_flash_time = std::max(Palette_flash_time - Last_frame_time, 0);
    if (flicker || rand_next() > 0x1000) decay = false;
  }
  if (decay) {
    Palette_effect_red = toward_zero(Palette_effect_red, d);
    Palette_effect_green = toward_zero(Palette_effect_green, d);
    Palette_effect_blue = toward_zero(Palette_effect_blue, d);
  }
  // Recorded after the decay, so the demo holds the same values that are shown this frame.
  if (Demo_state == DEMO_STATE_RECORDING &&
      (Palette_effect_red || Palette_effect_green || Palette_effect_blue))
    demo_record_palette_effect(static_cast<int16_t>(Palette_effect_red),
                               static_cast<int16_t>(Palette_effect_green),
                               static_cast<int16_t>(Palette_effect_blue));
  screen_palette_add_offset(Palette_effect_red, Palette_effect_green, Palette_effect_blue);
}
