// Objects drawn from video clips.
#include "main/mine/vclip.h"

#include <algorithm>

#include "main/assets/gamedata.h"
#include "main/assets/weaponinfo.h"
#include "main/mine/objdraw.h"

// Draws an object with the clip frame its remaining time selects, as a billboard or a rod. For
// weapons, weapon_clip_draw checks the type and clip, weapon_clip_time folds the life into the
// play time, and vclip_draw_object shows the resulting frame.
int vclip_frame_for_time(int clip, fix t) {
  if (clip < 0 || clip >= Num_vclips || clip >= MAX_VCLIPS) return -1;
  const vclip& vc = Video_clips[clip];
  const int n = std::min<int32_t>(vc.num_frames, VCLIP_MAX_FRAMES);
  if (n <= 0 || vc.play_time <= 0) return -1;
  // Computed in 64 bits so the product cannot overflow. With 5 frames and play time 1000, t 1000
  // gives frame 0, 500 gives 2, 0 gives 4, and 1250 gives -1.
  const int64_t q = static_cast<int64_t>(t) * (n - 1) / vc.play_time;
  const int64_t frame = n - 1 - q;
  if (frame < 0) return -1;
  return static_cast<int>(std::min<int64_t>(frame, n - 1));
}

void vclip_draw_object(object* obj, fix time_left, int lighted, int clip) {
  const int frame = vclip_frame_for_time(clip, time_left);
  if (frame < 0) return;
  const vclip& vc = Video_clips[clip];
  if (vc.flags & VCLIP_FLAG_ROD)
    object_draw_rod(obj, vc.frames[frame], lighted);
  else
    object_draw_billboard(obj, vc.frames[frame]);
}

fix weapon_clip_time(const object* weapon, fix play_time) {
  int64_t t = weapon->lifeleft;
  if (weapon->lifeleft == OBJECT_LIFE_IMMORTAL)
    t = play_time;
  else if (weapon->lifeleft == OBJECT_LIFE_MARKER)
    t = rand_next();
  const int n = object_number(weapon);
  // The object number spreads the bombs' phases: number 3 turns 1600 into 1900.
  if (weapon->id == WEAPON_ID_PROXIMITY_BOMB) t += t * (n & 7) / 16;
  // Repeated subtraction of the play time, done at once.
  if (t > play_time) t = (t - 1) % play_time + 1;
  // Bombs whose two lowest number bits differ (n & 3 is 1 or 2) play backwards.
  if (weapon->id == WEAPON_ID_PROXIMITY_BOMB && ((n >> 1) & 1) != (n & 1)) t = play_time - t;
  return static_cast<fix>(t);
}

void weapon_clip_draw(object* weapon) {
  if (weapon->id >= MAX_WEAPON_TYPES) return;
  const int clip = Weapon_info[weapon->id].weapon_clip;
  if (clip < 0 || clip >= Num_vclips || clip >= MAX_VCLIPS) return;
  const fix play_time = Video_clips[clip].play_time;
  // weapon_clip_time takes a remainder by the play time, so zero must stop here.
  if (play_time <= 0) return;
  vclip_draw_object(weapon, weapon_clip_time(weapon, play_time), 0, clip);
}
