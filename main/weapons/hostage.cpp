// Hostages.
#include "main/weapons/hostage.h"

#include "main/ai/escort.h"
#include "main/assets/gamedata.h"
#include "main/assets/text.h"
#include "main/game/paleffect.h"
#include "main/game/player.h"
#include "main/menus/demo.h"
#include "main/mine/objdraw.h"
#include "main/render/hud.h"
#include "main/render/score.h"
#include "platform/digi.h"

// Turns the local ship's touch of a hostage into points, a count on board and feedback to the
// player, and draws hostages still in the mine.
void player_hostage_collision(object* hostage, object* ship) {
  if (ship != Local_player_object) return;
  escort_check_goal_reached(object_number(hostage));
  score_add_points(HOSTAGE_POINTS);
  hostage_rescued(hostage->id);
  // The object is flagged, not deleted here, so the pointer stays usable for the caller.
  hostage->flags |= OBJECT_FLAG_SHOULD_DIE;
}

void hostage_rescued(int) {
  palette_effect_add(0, 0, 25);
  player& p = Player_records[Player_num];
  p.hostages_on_board++;
  if (Demo_state != DEMO_STATE_PLAYBACK) sound_play(SOUND_HOSTAGE_RESCUED, F1_0);
  hud_message_add("%s", Game_text[TXT_HOSTAGE_RESCUED]);
}

void hostage_draw(object* obj) {
  const clip_render& c = obj->rtype.vclip_info;
  // The clip number is tested before it indexes Video_clips, and the frame against both the clip's
  // own count and the array size.
  if (c.clip_num < 0 || c.clip_num >= Num_vclips || c.framenum < 0 ||
      c.framenum >= Video_clips[c.clip_num].num_frames || c.framenum >= VCLIP_MAX_FRAMES)
    return;
  object_draw_rod(obj, Video_clips[c.clip_num].frames[c.framenum], 1);
}
