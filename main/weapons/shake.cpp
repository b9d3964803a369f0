// Smart mines and mine shakes.
#include "main/weapons/shake.h"

#include <algorithm>

#include "main/ai/escort.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gametime.h"
#include "main/mine/fvi.h"
#include "main/mine/object.h"
#include "main/render/frame.h"
#include "platform/joy.h"
#include "support/console.h"

// 0 marks a free entry, so the zero start means no blasts.
fix Mega_blast_times[MEGA_BLAST_SLOTS];
fix Tremor_frequency;
fix Tremor_duration;
fix Tremor_start;
fix Tremor_end;
int Shake_intensity;
fix Shake_pitch_sum;
int Rumble_active;
fix Rumble_next_update;
// Starts at 1 so that the first check scans every object.
int Smart_mine_seen = 1;

namespace {

constexpr int RUMBLE_AMOUNT = 251;
// Also the mark by which smart_mine_scan knows that the mine has been set off.
constexpr fix SMART_MINE_FUSE = 1;  // it explodes on its next frame
constexpr int SHAKE_MAX = 16;
constexpr fix SHAKE_BASE = 0x3000;
constexpr fix SHAKE_STEP = 0x800;

void rumble_start() {
  rumble_start_stub(RUMBLE_AMOUNT);
  Rumble_active = 1;
  Rumble_next_update = GameTime + rand_next() / 2;
}

bool mine_is_armed(const object& m) {
  // lifeleft runs down from the weapon's lifetime: with a lifetime of 10.0 the mine is armed once
  // less than 8.0 is left.
  return m.lifeleft + SMART_MINE_ARM_TIME < Weapon_info[WEAPON_ID_SMART_MINE].lifetime;
}

// The mine goes off when o comes near: at once in the mine's segment, else
// once the line from the mine to o is clear (tested one frame in four per
// pair).
void smart_mine_check_target(object& m, int mnum, const object& o, int onum) {
  // The target's size is taken off the distance, so a robot of size 5.0 counts from just under
  // 25.0 between centres.
  if (vec_distance_quick(&m.pos, &o.pos) - o.size >= SMART_MINE_REACH) return;
  if (o.segnum == m.segnum) {
    m.lifeleft = SMART_MINE_FUSE;
    return;
  }
  // Spreads the costly line tests over frames: a pair whose numbers add up to 5 is tested in
  // frames 1, 5, 9 and so on.
  if (((onum + mnum) ^ Frames_rendered) % 4 != 0) return;
  console_print(LOG_DEBUG, "Expensive proxmine collision check.  Frame %i\n", Frames_rendered);
  fvi_request q{};
  q.p0 = &m.pos;
  q.p1 = &o.pos;
  q.start_segment = m.segnum;
  q.radius = 0;
  q.own_object = static_cast<int16_t>(mnum);
  q.flags = 0;
  fvi_result r;
  // Only a wall shields the target; a line that ends on an object still sets the mine off.
  if (fvi_find_intersection(&q, &r) != FVI_HIT_WALL) m.lifeleft = SMART_MINE_FUSE;
}

void smart_mine_scan(int mnum) {
  object& m = Object_table[mnum];
  // Set before the arming test, so a mine too young to explode still keeps the full scan going.
  Smart_mine_seen = 1;
  if (!mine_is_armed(m)) return;
  const int parent = m.ctype.laser_info.parent_num;
  for (int i = 0; i <= Highest_object_index; i++) {
    const object& o = Object_table[i];
    if ((o.type != OBJECT_TYPE_PLAYER && o.type != OBJECT_TYPE_ROBOT) || i == parent) continue;
    smart_mine_check_target(m, mnum, o, i);
    if (m.lifeleft == SMART_MINE_FUSE) return;
  }
}

}  // namespace

// After a scan that met no mine, each frame looks at one slot in eight, starting one further on,
// so a new mine is met within eight frames. The flag must be read before it is cleared for this
// scan.
void smart_mine_proximity_check() {
  const int step = Smart_mine_seen ? 1 : 8;
  const int first = Smart_mine_seen ? 0 : (Frames_rendered & 7);
  Smart_mine_seen = 0;
  for (int i = first; i <= Highest_object_index; i += step) {
    const object& m = Object_table[i];
    if (m.type == OBJECT_TYPE_WEAPON && m.id == WEAPON_ID_SMART_MINE) smart_mine_scan(i);
  }
}

void mega_blast_record() {
  // Old entries are freed before the search, or expired blasts could keep a new one from being
  // recorded.
  for (fix& t : Mega_blast_times)
    if (t && GameTime - t > MEGA_BLAST_SHAKE_TIME) t = 0;
  for (fix& t : Mega_blast_times) {
    if (t == 0) {
      t = GameTime;
      return;
    }
  }
}

void mega_blast_times_clear() {
  for (fix& t : Mega_blast_times) t = 0;
}

void tremor_reset() { Tremor_start = Tremor_end = 0; }

void mine_shake_kick(int k) {
  Shake_intensity += k;
  // Strength 16 gives a range factor of 0x3000 (0.1875) and strength 1 gives 0xA800 (about 0.66).
  // Taking 0x4000 from the random number lets the kick go either way.
  const fix a = SHAKE_BASE + (SHAKE_MAX - k) * SHAKE_STEP;
  const fix dp = fix_mul(rand_next() - 0x4000, a);
  const fix db = fix_mul(rand_next() - 0x4000, a);
  Local_player_object->mtype.phys_info.rotvel.x += dp;
  Local_player_object->mtype.phys_info.rotvel.z += db;
  if (Guidebot_object != -1 && object_in_use(Guidebot_object)) {
    object& g = Object_table[Guidebot_object];
    g.mtype.phys_info.rotvel.x += 4 * dp;
    g.mtype.phys_info.rotvel.z += 4 * db;
  }
  // Sums the ship's own pitch kick, not the guide robot's fourfold one.
  Shake_pitch_sum += dp;
}

void mega_blast_shake_frame() {
  for (fix& t : Mega_blast_times) {
    if (t == 0) continue;
    if (!Rumble_active) rumble_start();
    const fix elapsed = GameTime - t;
    // The strength falls with age: 16 at the start, 8 after 1.0 s, and 1 at the end, where the
    // clamp keeps it from reaching 0.
    if (elapsed < MEGA_BLAST_SHAKE_TIME)
      mine_shake_kick(std::clamp(((MEGA_BLAST_SHAKE_TIME - elapsed) / 2) >> 12, 1, SHAKE_MAX));
    else
      t = 0;
  }
}

int tremor_start_check() {
  if (Tremor_duration < 1) return 0;
  const fix r = rand_next();
  // The longer the frame, the likelier a start: with a frame of 0.05 s and a frequency of 10.0, r
  // must be below 0.0025.
  if (2 * fix_mul(r, Tremor_frequency) >= Last_frame_time) return 0;
  Tremor_start = GameTime;
  Tremor_end = GameTime + Tremor_duration;
  rumble_start();
  return 1;
}

void tremor_frame() {
  if (Tremor_frequency == 0) return;
  // The start check runs only when no tremor is under way, so tremors do not overlap.
  if (!(Tremor_start < GameTime && GameTime < Tremor_end) && !tremor_start_check()) return;
  // For a tremor of 4.0 s the strength is 1 in the middle, which mine_shake_kick turns into its
  // widest kicks, and the clamp holds it at 16 near both ends.
  const fix from_middle = std::abs(GameTime - Tremor_start - Tremor_duration / 2);
  mine_shake_kick(std::clamp(from_middle >> 12, 1, SHAKE_MAX));
}

void mine_shake_per_frame() {
  // Last frame's sum is kept before the reset because the rumble must be stopped in the first
  // frame without shaking.
  const int old = Shake_intensity;
  Shake_pitch_sum = 0;
  Shake_intensity = 0;
  mega_blast_shake_frame();
  tremor_frame();
  if (old == 0) return;
  if (Shake_intensity == 0) {
    rumble_stop_stub(0);
    Rumble_active = 0;
  }
  if (Rumble_next_update < GameTime && Shake_intensity != 0) {
    // One source at strength 16 gives 0.5; a sum of 32 or more reaches the cap of 1.0.
    rumble_set_stub(std::min(Shake_intensity * SHAKE_STEP, F1_0));
    Rumble_next_update = GameTime + rand_next() / 4 + F1_0 / 8;
  }
}
