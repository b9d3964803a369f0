#pragma once
// Static lighting: the delta lights that switch a side's light off and on
// (subtracting and restoring its contribution to the corners it shines on
// and to the static light of the segments around it), the per-segment
// record of switched-off lights, and the ambient-sound flags of segments
// near lava and water.
#include <cstdint>

#include "main/mine/segment.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int MAX_DL_INDICES = 500;
inline constexpr int MAX_DELTA_LIGHTS = 10000;
inline constexpr int DL_INDEX_RECORD_SIZE = 6;
inline constexpr int DELTA_LIGHT_RECORD_SIZE = 8;
// A spread reaches the light's segment and two steps beyond: 1 + 6 + 36.
inline constexpr int MAX_LIGHT_CHANGE_VISITED = 64;

// The records of one light (segment, side): count records from first.
struct dl_index {
  int16_t segnum;
  uint8_t sidenum;
  uint8_t count;
  int16_t index;
};

// What a light adds to the corners of one side, in 1/32 of a light unit.
struct delta_light {
  int16_t segnum;
  uint8_t sidenum;
  uint8_t dummy;
  uint8_t vert_light[4];
};

extern dl_index Dl_indices[MAX_DL_INDICES];
extern int Num_dl_indices;
extern delta_light Delta_light_table[MAX_DELTA_LIGHTS];
extern int Num_delta_lights;
// Per segment, bit k: the light of side k is switched off.
extern uint8_t Light_off_sides[MAX_SEGMENTS];
extern int16_t Light_change_visited[MAX_LIGHT_CHANGE_VISITED];
extern int Num_light_change_visited;

// Switches the side's light off: 1, or 0 when it was off already.
int subtract_side_light(int segnum, int sidenum);
// Switches it back on: 1, or 0 when it was not off.
int restore_side_light(int segnum, int sidenum);
// Subtracts again every light marked off (after a saved game restored
// Light_off_sides over a freshly read mine).
void reapply_subtracted_lights();
void light_off_sides_clear();
// Adds (+1) or subtracts (-1) the light's delta lights, corners not below
// 0, then side_light_change.
void delta_lights_apply(int segnum, int sidenum, int direction);
// Changes the static light of the segments near a drawn side by its
// textures' light; the next view sets every object's light at once.
void side_light_change(int segnum, int sidenum, int direction);
// One step: the segment changes by amount x 16 over its distance from the
// point (once per spread), and up to two steps more through see-through
// sides.
void light_change_spread(const segment* seg, const vector* point, fix amount, int depth);
// The lava and water flags of every segment.
void ambient_sound_flags_set();
// Segments with a surface of the texture flag, and those up to five steps
// from them through see-through sides, get the ambient flag.
void ambient_flags_compute(uint8_t texture_flag, uint8_t ambient_flag);
void ambient_tag_near(int segnum, uint8_t tags[MAX_SEGMENTS], int depth);
