// Effect clips.
#include "main/mine/effects.h"

#include "main/assets/gamedata.h"
#include "main/game/gametime.h"
#include "main/mine/segment.h"
#include "main/weapons/reactor.h"

namespace {

// Advances effect clips by the frame time and publishes their bitmaps in the shared texture and
// object bitmap tables. animate_effect_clips moves each running clip's frame counter, ends
// one-shot clips on wrap-around, then lets current_frame choose the bitmap and show store it.
// Timers must be initialised first, and reset_effect_clips clears the state a previous level left.
// This test guards the reads of a clip's frame array, so a clip with a bad frame count is skipped.
bool frames_usable(const effect_clip& ec) {
  return ec.vc.num_frames > 0 && ec.vc.num_frames <= VCLIP_MAX_FRAMES;
}

// The clip's bitmap into the entries it animates.
void show(const effect_clip& ec, bitmap_ref bm) {
  // A negative index means the clip animates no entry of that kind.
  if (ec.changing_wall_texture >= 0 && ec.changing_wall_texture < MAX_TEXTURES)
    Texture_bitmaps[ec.changing_wall_texture] = bm;
  if (ec.changing_object_texture >= 0 && ec.changing_object_texture < MAX_OBJ_BITMAPS)
    Object_bitmaps[ec.changing_object_texture] = bm;
}

// The frame the clip shows now: its own, or its critical clip's once the
// reactor is destroyed.
bool current_frame(const effect_clip& ec, bitmap_ref* bm) {
  const effect_clip* from = &ec;
  // The substitute is read at its own frame counter, so it plays in its own phase and not in this
  // clip's.
  if (ec.critical_clip != -1 && Reactor_destroyed && ec.critical_clip >= 0 &&
      ec.critical_clip < Num_effects)
    from = &Effect_clips[ec.critical_clip];
  if (!frames_usable(*from) || from->frame_count < 0 || from->frame_count >= from->vc.num_frames)
    return false;
  *bm = from->vc.frames[from->frame_count];
  return true;
}

// A one-shot clip has played: its side keeps the destroyed texture.
void end_one_shot(effect_clip& ec) {
  if (ec.segment >= 0 && ec.segment <= Highest_segment_index && ec.side >= 0 &&
      ec.side < MAX_SIDES_PER_SEGMENT && ec.destroyed_texture >= 0 &&
      ec.destroyed_texture < NumTextures) {
    side* s = &Segment_table[ec.segment].sides[ec.side];
    // Just the texture number changes; the overlay keeps its rotation bits, so the destroyed
    // picture is turned like the old one.
    s->overlay = static_cast<uint16_t>((s->overlay & OVERLAY_ROTATION_MASK) | ec.destroyed_texture);
  }
  // Cleared even when the side was not valid, so the clip cannot end a second time.
  ec.flags &= ~EFFECT_ONE_SHOT;
  ec.segment = -1;
}

}  // namespace

void init_effect_clip_timers() {
  for (int i = 0; i < Num_effects; i++) Effect_clips[i].time_left = Effect_clips[i].vc.frame_time;
}

void reset_effect_clips() {
  for (int i = 0; i < Num_effects; i++) {
    effect_clip& ec = Effect_clips[i];
    ec.segment = -1;
    ec.flags &= ~(EFFECT_ONE_SHOT | EFFECT_STOPPED);
    if (frames_usable(ec) && ec.frame_count >= 0 && ec.frame_count < ec.vc.num_frames)
      show(ec, ec.vc.frames[ec.frame_count]);
  }
}

void animate_effect_clips() {
  for (int i = 0; i < Num_effects; i++) {
    effect_clip& ec = Effect_clips[i];
    if (ec.changing_wall_texture == -1 && ec.changing_object_texture == -1) continue;
    if (ec.flags & EFFECT_STOPPED) continue;
    if (!frames_usable(ec)) continue;
    // A frame time of 0 or less would keep the catch-up loop below from ever ending.
    if (ec.vc.frame_time <= 0) {
      ec.flags |= EFFECT_STOPPED;
      continue;
    }
    ec.time_left -= Last_frame_time;
    // A long frame may skip several pictures: with 0.05 left, a frame of 0.27 and a frame time of
    // 0.1, time_left goes from -0.22 to 0.08 in three steps.
    while (ec.time_left < 0) {
      ec.time_left += ec.vc.frame_time;
      if (++ec.frame_count >= ec.vc.num_frames) {
        if (ec.flags & EFFECT_ONE_SHOT) end_one_shot(ec);
        ec.frame_count = 0;
      }
    }
    // A critical clip still advances above, since current_frame reads its counter when it stands
    // in for another clip, but it does not write its own entries.
    if (ec.flags & EFFECT_CRITICAL) continue;
    bitmap_ref bm;
    if (current_frame(ec, &bm)) show(ec, bm);
  }
}

void effect_clips_show_first_frame() {
  for (int i = 0; i < Num_effects; i++) {
    const effect_clip& ec = Effect_clips[i];
    if (!(ec.flags & EFFECT_CRITICAL) && frames_usable(ec)) show(ec, ec.vc.frames[0]);
  }
}
