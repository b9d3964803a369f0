// Static lighting: delta lights, switched-off sides, ambient-sound flags.
#include "main/mine/lighting.h"

#include <cstring>

#include "main/assets/gamedata.h"
#include "main/mine/dynlight.h"

// Keeps the level's light in step with sides whose light is switched off and on, and marks
// segments near given textures for ambient sound. The switch functions use a bit in
// Light_off_sides so that a light is taken away or given back once; delta_lights_apply then alters
// corner light from the delta tables and hands on to side_light_change, which spreads a change of
// static light to nearby segments. The mine and the delta tables must be loaded first, since the
// loops run to Highest_segment_index and Num_dl_indices.
dl_index Dl_indices[MAX_DL_INDICES];
int Num_dl_indices;
delta_light Delta_light_table[MAX_DELTA_LIGHTS];
int Num_delta_lights;
uint8_t Light_off_sides[MAX_SEGMENTS];
int16_t Light_change_visited[MAX_LIGHT_CHANGE_VISITED];
int Num_light_change_visited;

namespace {

constexpr fix SPREAD_RANGE = i2f(80);
constexpr fix SPREAD_FACTOR = i2f(16);
// Just under 1.0, the most one spread can add to or take from a segment.
constexpr fix MAX_CHANGE = 0xffff;
constexpr fix DELTA_LIGHT_UNIT = 2048;  // 1/32 of a light unit
constexpr int AMBIENT_DEPTH = 5;

fix texture_light(int texture) {
  return texture >= 0 && texture < MAX_TEXTURES ? Texture_info[texture].light : 0;
}

uint8_t texture_flags(int texture) {
  return texture >= 0 && texture < MAX_TEXTURES ? Texture_info[texture].flags : 0;
}

bool light_change_visited(int segnum) {
  for (int i = 0; i < Num_light_change_visited; i++)
    if (Light_change_visited[i] == segnum) return true;
  return false;
}

}  // namespace

int subtract_side_light(int segnum, int sidenum) {
  uint8_t bit = static_cast<uint8_t>(1 << sidenum);
  if (Light_off_sides[segnum] & bit) return 0;
  Light_off_sides[segnum] |= bit;
  delta_lights_apply(segnum, sidenum, -1);
  return 1;
}

int restore_side_light(int segnum, int sidenum) {
  uint8_t bit = static_cast<uint8_t>(1 << sidenum);
  if (!(Light_off_sides[segnum] & bit)) return 0;
  Light_off_sides[segnum] &= static_cast<uint8_t>(~bit);
  delta_lights_apply(segnum, sidenum, 1);
  return 1;
}

void reapply_subtracted_lights() {
  // The bits are set already, so subtract_side_light would return without doing anything; the
  // delta lights are applied directly. On a mine that has had them subtracted, this would darken
  // it twice.
  for (int s = 0; s <= Highest_segment_index; s++)
    for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++)
      if (Light_off_sides[s] & (1 << k)) delta_lights_apply(s, k, -1);
}

void light_off_sides_clear() {
  // Forgets the marks without giving any light back, so it suits a mine whose light is as loaded.
  for (int s = 0; s <= Highest_segment_index; s++) Light_off_sides[s] = 0;
}

void delta_lights_apply(int segnum, int sidenum, int direction) {
  for (int i = 0; i < Num_dl_indices; i++) {
    const dl_index& di = Dl_indices[i];
    // The search goes on after a match, so a side with several index records gets the deltas of
    // each.
    if (di.segnum != segnum || di.sidenum != sidenum) continue;
    for (int j = 0; j < di.count; j++) {
      const delta_light& dl = Delta_light_table[di.index + j];
      side* s = &Segment_table[dl.segnum].sides[dl.sidenum];
      for (int c = 0; c < 4; c++) {
        // A vert_light of 32 gives 32 * 2048 = 65536, a change of 1.0.
        fix l = s->corners[c].l + dl.vert_light[c] * direction * DELTA_LIGHT_UNIT;
        s->corners[c].l = l < 0 ? 0 : l;
      }
    }
  }
  side_light_change(segnum, sidenum, direction);
}

void side_light_change(int segnum, int sidenum, int direction) {
  const segment* seg = &Segment_table[segnum];
  if (side_pass_flags(seg, sidenum) & PASS_FLAG_DRAW) {
    // Starts a new spread; segments left from the last one would otherwise be passed over.
    Num_light_change_visited = 0;
    const side* s = &seg->sides[sidenum];
    fix amount = (texture_light(side_overlay_texture(s)) + texture_light(s->texture)) * direction;
    if (amount != 0) {
      vector centre;
      segment_center_point(&centre, seg);
      light_change_spread(seg, &centre, amount, 0);
    }
  }
  Lighting_viewer = nullptr;
}

void light_change_spread(const segment* seg, const vector* point, fix amount, int depth) {
  int segnum = segment_number(seg);
  // The visited list guards the change alone. The walk below still goes on from a visited segment,
  // because it may have been reached first by a longer path that had no steps left.
  if (!light_change_visited(segnum)) {
    vector centre;
    segment_center_point(&centre, seg);
    fix d = vec_distance_quick(&centre, point);
    if (d <= SPREAD_RANGE) {
      // Up to a distance of 1.0 the factor stays 16, which also avoids dividing by zero; at 32.0
      // it is 16 / 32 = 0.5.
      fix factor = d <= F1_0 ? SPREAD_FACTOR : fix_div(SPREAD_FACTOR, d);
      fix change = fix_mul(factor, amount);
      if (change > MAX_CHANGE) change = MAX_CHANGE;
      if (change < -MAX_CHANGE) change = -MAX_CHANGE;
      fix& light = Segment_extras[segnum].static_light;
      light += change;
      if (light < 0) light = 0;
    }
    if (Num_light_change_visited < MAX_LIGHT_CHANGE_VISITED)
      Light_change_visited[Num_light_change_visited++] = static_cast<int16_t>(segnum);
  }
  if (depth <= 1)
    for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++)
      if (side_pass_flags(seg, k) & PASS_FLAG_SEE_PAST)
        light_change_spread(&Segment_table[seg->children[k]], point, amount, depth + 1);
}

void ambient_tag_near(int segnum, uint8_t tags[MAX_SEGMENTS], int depth) {
  if (depth < 0) return;
  tags[segnum] = 1;
  const segment* seg = &Segment_table[segnum];
  for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
    int child = seg->children[k];
    if (child >= 0 && !tags[child] && (side_pass_flags(seg, k) & PASS_FLAG_SEE_PAST))
      ambient_tag_near(child, tags, depth - 1);
  }
}

void ambient_flags_compute(uint8_t texture_flag, uint8_t ambient_flag) {
  uint8_t tags[MAX_SEGMENTS];
  std::memset(tags, 0, sizeof tags);
  for (int s = 0; s <= Highest_segment_index; s++)
    Segment_extras[s].ambient &= static_cast<uint8_t>(~ambient_flag);
  for (int s = 0; s <= Highest_segment_index; s++) {
    const segment* seg = &Segment_table[s];
    for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
      const side* sd = &seg->sides[k];
      // An open side without a wall shows no texture, so its texture numbers are not looked at.
      bool surface = seg->children[k] == SEGMENT_NONE || sd->wall != -1;
      if (surface &&
          ((texture_flags(sd->texture) | texture_flags(side_overlay_texture(sd))) & texture_flag)) {
        Segment_extras[s].ambient |= ambient_flag;
        tags[s] = 1;
      }
    }
  }
  // Reads the ambient flags but writes to tags, so the walk starts at segments with a surface of
  // their own. Setting the flags here would make tagged segments into new starting points and
  // carry the sound further.
  for (int s = 0; s <= Highest_segment_index; s++)
    if (Segment_extras[s].ambient & ambient_flag) ambient_tag_near(s, tags, AMBIENT_DEPTH);
  for (int s = 0; s <= Highest_segment_index; s++)
    if (tags[s]) Segment_extras[s].ambient |= ambient_flag;
}

void ambient_sound_flags_set() {
  ambient_flags_compute(TEXTURE_VOLATILE, AMBIENT_LAVA);
  ambient_flags_compute(TEXTURE_WATER, AMBIENT_WATER);
}
