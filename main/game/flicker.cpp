// Flickering lights.
#include "main/game/flicker.h"

#include "main/assets/gamedata.h"
#include "main/game/gametime.h"
#include "main/mine/lighting.h"
#include "main/mine/segment.h"
#include "support/console.h"

flickering_light Flickering_lights[MAX_FLICKERING_LIGHTS];
int Num_flickering_lights;

namespace {

// Returns the first entry for the side, or null. If a side were listed twice, the later entry
// could not be enabled or disabled through it.
flickering_light* light_find(int segnum, int sidenum) {
  for (int i = 0; i < Num_flickering_lights; i++)
    if (Flickering_lights[i].segnum == segnum && Flickering_lights[i].sidenum == sidenum)
      return &Flickering_lights[i];
  return nullptr;
}

// A texture number outside the table counts as dark.
fix texture_light(int texture) {
  return texture >= 0 && texture < NumTextures ? Texture_info[texture].light : 0;
}

bool side_gives_light(const side* s) {
  return texture_light(side_overlay_texture(s)) != 0 || texture_light(s->texture) != 0;
}

}  // namespace

// The reads follow the record's layout, 2 + 2 + 4 + 4 + 4 = 16 bytes, so their order must not
// change.
void light_flicker_read(flickering_light* fl, byte_reader* r) {
  fl->segnum = byte_read_s16(r);
  fl->sidenum = byte_read_s16(r);
  fl->mask = byte_read_u32(r);
  fl->timer = byte_read_fix(r);
  fl->delay = byte_read_fix(r);
}

int light_flicker_disable(int segnum, int sidenum) {
  if (flickering_light* fl = light_find(segnum, sidenum)) fl->timer = FLICKER_DISABLED;
  return segnum;
}

int light_flicker_enable(int segnum, int sidenum) {
  if (flickering_light* fl = light_find(segnum, sidenum)) fl->timer = 0;
  return segnum;
}

void flicker_lights_frame() {
  for (int i = 0; i < Num_flickering_lights; i++) {
    flickering_light& fl = Flickering_lights[i];
    if (fl.timer == FLICKER_DISABLED) continue;
    if (fl.segnum < 0 || fl.segnum > Highest_segment_index || fl.sidenum < 0 ||
        fl.sidenum >= MAX_SIDES_PER_SEGMENT || fl.delay <= 0) {
      console_print(LOG_DEBUG, "Flickering light %d (segment %d side %d delay %d) disabled\n", i,
                    fl.segnum, fl.sidenum, fl.delay);
      // Disabling the entry also keeps the message from being logged again in each later frame.
      fl.timer = FLICKER_DISABLED;
      continue;
    }
    const segment* seg = &Segment_table[fl.segnum];
    // A side skipped here or by the next test keeps its timer as it stands and goes on from there
    // later.
    if (!(side_pass_flags(seg, fl.sidenum) & PASS_FLAG_DRAW)) continue;
    if (!side_gives_light(&seg->sides[fl.sidenum])) continue;
    fl.timer -= Last_frame_time;
    if (fl.timer >= 0) continue;
    // The delay is positive, so this ends; a timer far behind takes one
    // division instead of many additions.
    const int64_t behind = -static_cast<int64_t>(fl.timer);
    // Adds just enough whole delays to bring the timer back to 0 or more: at -25 with a delay of
    // 10, (25 + 9) / 10 = 3 delays give 5. The mask still moves by one step, however many delays
    // were missed.
    fl.timer = static_cast<fix>(fl.timer + ((behind + fl.delay - 1) / fl.delay) *
                                               static_cast<int64_t>(fl.delay));
    // The top bit comes round to bit 0, so 0x80000001 becomes 0x00000003 and the pattern repeats
    // after 32 steps.
    fl.mask = (fl.mask << 1) | (fl.mask >> 31);
    if (fl.mask & 1)
      restore_side_light(fl.segnum, fl.sidenum);
    else
      subtract_side_light(fl.segnum, fl.sidenum);
  }
}
