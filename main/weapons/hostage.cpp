// Hostages.
#include "main/weapons/hostage.h"

#include "main/assets/gamedata.h"
#include "main/mine/objdraw.h"

void hostage_draw(object* obj) {
  // Shows the current frame of its clip as a billboard.
  const clip_render& c = obj->rtype.vclip_info;
  if (c.clip_num < 0 || c.clip_num >= Num_vclips || c.framenum < 0 ||
      c.framenum >= Video_clips[c.clip_num].num_frames || c.framenum >= VCLIP_MAX_FRAMES)
    return;
  object_draw_billboard(obj, Video_clips[c.clip_num].frames[c.framenum]);
}
