// Explosions.
#include "main/weapons/fireball.h"

#include "main/assets/gamedata.h"
#include "main/mine/vclip.h"

void fireball_draw(object* obj) { vclip_draw_object(obj, obj->lifeleft, 0, obj->id); }

int explosion_create(int segnum, const vector* pos, fix size, int clip) {
  if (clip < 0 || clip >= Num_vclips) return -1;
  const int objnum =
      object_create(OBJECT_TYPE_FIREBALL, static_cast<uint8_t>(clip), segnum, pos, nullptr, size,
                    CONTROL_TYPE_EXPLOSION, MOVEMENT_TYPE_NONE, RENDER_TYPE_FIREBALL);
  if (objnum < 0) return -1;
  object& o = Object_table[objnum];
  o.lifeleft = Video_clips[clip].play_time;
  o.flags |= OBJECT_FLAG_HARMLESS;
  o.ctype.expl_info = {};
  o.ctype.expl_info.delete_objnum = -1;
  o.ctype.expl_info.attach_parent = o.ctype.expl_info.prev_attach = o.ctype.expl_info.next_attach =
      -1;
  return objnum;
}
