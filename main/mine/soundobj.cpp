// Positional sound and the sound objects.
#include "main/mine/soundobj.h"

#include <cstdint>

#include "main/game/config.h"
#include "main/menus/demo.h"
#include "main/mine/gameseg.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "platform/digi.h"

// Works out how loud and from which side the viewer hears a point in the mine, and keeps a fixed
// table of looping sounds up to date with that. Linking a one-shot sound computes volume and pan
// once and plays it; linking a looping one claims a slot, which sound_objects_update then
// recomputes, starting, adjusting or stopping its channel. The flags of a slot carry its state:
// zero means free, and the playing bit means the channel field names a channel the slot owns, so
// flags and channel must change together.
sound_object Sound_objects[MAX_SOUND_OBJECTS];
int16_t Sound_object_next_signature;
int Sound_defer_start;

namespace {

int16_t new_signature() { return Sound_object_next_signature++; }

// The index must not be negative. Both link functions test that earlier in the same condition, so
// the order of their tests matters.
bool sample_has_data(int index) {
  const game_sound& s = Piggy_sounds[index];
  return s.data != nullptr && s.data != SOUND_NO_DATA;
}

int free_slot() {
  // The slot is not reserved here: it still counts as free until the caller writes its flags.
  for (int i = 0; i < MAX_SOUND_OBJECTS; i++)
    if (Sound_objects[i].flags == 0) return i;
  sound_log(2, "Too many sound objects!\n");
  return -1;
}

void heard_from_viewer(const vector* pos, int segnum, fix max_volume, fix max_distance, fix* volume,
                       fix* pan) {
  sound_volume_pan_at(&Viewer_object->orient, &Viewer_object->pos, Viewer_object->segnum, pos,
                      segnum, max_volume, volume, pan, max_distance);
}

void stop_and_free(sound_object* so) {
  // The playing bit is the only mark that the slot owns a channel, so the channel has to be
  // stopped before the flags are cleared.
  if (so->flags & SOUND_OBJECT_PLAYING) sound_stop_channel(so->channel);
  so->flags = 0;
}

}  // namespace

void sound_volume_pan_at(const matrix* listener_orient, const vector* listener_pos,
                         int listener_seg, const vector* sound_pos, int sound_seg, fix max_volume,
                         fix* volume, fix* pan, fix max_distance) {
  *volume = 0;
  *pan = 0;
  vector dir;
  const fix distance = vec_normalized_dir_quick(&dir, sound_pos, listener_pos);
  // In 64 bits: 5/4 of a long distance would not fit.
  const int64_t range = int64_t{max_distance} * 5 / 4;
  if (distance >= range) return;
  const fix range_fix = static_cast<fix>(range);
  // The shift drops the fraction to give whole segments. A max_distance of 256.0 gives a range of
  // 320.0 and a depth of 16; one below 16.0 would give 0 and is raised to 1.
  int max_depth = static_cast<int>((range / 20) >> 16);
  if (max_depth < 1) max_depth = 1;
  const fix path = find_connected_distance(listener_pos, listener_seg, sound_pos, sound_seg,
                                           max_depth, PASS_FLAG_SEE_PAST);
  // Volume and pan keep the zeros written at the top, so callers get silence and not stale values.
  if (path == -1) return;
  *volume = max_volume - fix_div(path, range_fix);
  // The loss is subtracted, not scaled. With a range of 320.0, a path of 80.0 takes 0.25 off
  // max_volume, and a max_volume of 0.5 is used up at 160.0. The path can also be longer than the
  // straight line tested above, so the difference can be negative.
  if (*volume <= 0) {
    *volume = 0;
    return;
  }
  // A sound at the listener's own place has no direction: centre.
  if (distance == 0) {
    *pan = F1_0 / 2;
    return;
  }
  // Measured from the listener's right, so the cosine is 1 at the right, 0 ahead or behind and -1
  // at the left. Adding 1 and halving maps that to 1.0, 0.5 and 0. Reversed stereo negates the
  // cosine, which swaps the ends and keeps the centre.
  fixang angle = vec_delta_angle_norm(&listener_orient->right, &dir, &listener_orient->up);
  fix sine, cosine;
  fix_sin_cos(angle, &sine, &cosine);
  if (Config_stereo_reverse) cosine = -cosine;
  *pan = (cosine + F1_0) / 2;
}

// Plays at the volume and pan already stored in the slot, so the caller computes them first. A
// failure returns before the channel and the playing bit are written: the object stays in the
// table, silent, and the update tries again when its volume next changes to an audible one.
int sound_object_start_channel(int slot) {
  sound_object* so = &Sound_objects[slot];
  if (!Sound_initialised) return -1;
  int channel = sound_find_free_channel();
  if (channel < 0) return -1;
  if (sound_channel_fill(channel, so->sound_index, so->volume, so->pan,
                         (so->flags & SOUND_OBJECT_LOOPING) != 0) < 0)
    return -1;
  sound_ring_forget_channel(channel);
  so->signature = new_signature();
  so->channel = channel;
  so->flags |= SOUND_OBJECT_PLAYING;
  return 0;
}

int sound_link_to_object(int game_sound, int objnum, int looping, fix max_volume, fix max_distance,
                         int loop_start, int loop_end) {
  const int index = sound_resolve_index(game_sound);
  if (max_volume < 0 || !Sound_initialised || index < 0 || !sample_has_data(index)) return -1;
  if (objnum < 0 || objnum > Highest_object_index) return -1;
  const object* obj = &Object_table[objnum];
  // A one-shot sound takes no slot, so there is no signature to return and -1 does not mean
  // failure here.
  if (!looping) {
    fix volume, pan;
    heard_from_viewer(&obj->pos, obj->segnum, max_volume, max_distance, &volume, &pan);
    sound_play_panned(game_sound, pan, volume);
    return -1;
  }
  if (Demo_state == DEMO_STATE_RECORDING)
    demo_record_link_sound_to_object(game_sound, objnum, max_volume, max_distance, loop_start,
                                     loop_end);
  const int slot = free_slot();
  if (slot < 0) return -1;
  sound_object* so = &Sound_objects[slot];
  *so = sound_object{};
  so->signature = new_signature();
  so->flags = SOUND_OBJECT_USED | SOUND_OBJECT_LINK_OBJECT | SOUND_OBJECT_LOOPING;
  so->objnum = static_cast<int16_t>(objnum);
  so->objsignature = obj->signature;
  so->sound_index = static_cast<int16_t>(index);
  so->max_volume = max_volume;
  so->max_distance = max_distance;
  so->loop_start = loop_start;
  so->loop_end = loop_end;
  so->channel = -1;
  // The stored volume stays 0 from the reset above, so the first update that finds an audible
  // volume sees a change and starts the channel.
  if (Sound_defer_start) {
    so->flags |= SOUND_OBJECT_DEFERRED;
    return so->signature;
  }
  heard_from_viewer(&obj->pos, obj->segnum, max_volume, max_distance, &so->volume, &so->pan);
  sound_object_start_channel(slot);
  // Read after the start, because a successful start gives the slot a new signature.
  return so->signature;
}

int sound_link_to_object_simple(int game_sound, int objnum, int looping, fix max_volume,
                                fix max_distance) {
  return sound_link_to_object(game_sound, objnum, looping, max_volume, max_distance, -1, -1);
}

int sound_link_to_object_default(int game_sound, int objnum, int looping, fix max_volume) {
  return sound_link_to_object(game_sound, objnum, looping, max_volume, SOUND_DEFAULT_MAX_DISTANCE,
                              -1, -1);
}

int sound_link_to_position(int game_sound, int segnum, int sidenum, const vector* pos, int looping,
                           fix max_volume, fix max_distance) {
  const int index = sound_resolve_index(game_sound);
  if (max_volume < 0 || !Sound_initialised || index < 0 || !sample_has_data(index)) return -1;
  if (segnum < 0 || segnum > Highest_segment_index) return -1;
  if (!looping) {
    fix volume, pan;
    heard_from_viewer(pos, segnum, max_volume, max_distance, &volume, &pan);
    sound_play_panned(game_sound, pan, volume);
    return -1;
  }
  const int slot = free_slot();
  if (slot < 0) return -1;
  sound_object* so = &Sound_objects[slot];
  *so = sound_object{};
  so->signature = new_signature();
  so->flags = SOUND_OBJECT_USED | SOUND_OBJECT_LINK_POSITION | SOUND_OBJECT_LOOPING;
  so->segnum = static_cast<int16_t>(segnum);
  so->sidenum = static_cast<int16_t>(sidenum);
  // The point is copied, so the caller's vector need not outlive the call.
  so->position = *pos;
  so->sound_index = static_cast<int16_t>(index);
  so->max_volume = max_volume;
  so->max_distance = max_distance;
  so->loop_start = so->loop_end = -1;
  so->channel = -1;
  if (Sound_defer_start) {
    so->flags |= SOUND_OBJECT_DEFERRED;
    return so->signature;
  }
  heard_from_viewer(pos, segnum, max_volume, max_distance, &so->volume, &so->pan);
  // A quieter one waits for the update.
  if (so->volume >= SOUND_OBJECT_MIN_VOLUME) sound_object_start_channel(slot);
  return so->signature;
}

int sound_link_to_position_simple(int game_sound, int segnum, int sidenum, const vector* pos,
                                  int looping, fix max_volume) {
  return sound_link_to_position(game_sound, segnum, sidenum, pos, looping, max_volume,
                                SOUND_DEFAULT_MAX_DISTANCE);
}

void sound_objects_update() {
  if (!Sound_initialised) return;
  // A new Digital_volume reaches every playing channel, however near or far
  // its sound is.
  static fix channels_volume = Digital_volume;
  // Decided once before the loop, so that all objects in this pass act on the same answer.
  const bool digital_volume_changed = Digital_volume != channels_volume;
  channels_volume = Digital_volume;
  for (int i = 0; i < MAX_SOUND_OBJECTS; i++) {
    sound_object* so = &Sound_objects[i];
    if (!(so->flags & SOUND_OBJECT_USED)) continue;
    // The calls below overwrite the stored values, and channels are only touched where old and new
    // differ.
    const fix old_volume = so->volume, old_pan = so->pan;
    if (so->flags & SOUND_OBJECT_LINK_POSITION) {
      heard_from_viewer(&so->position, so->segnum, so->max_volume, so->max_distance, &so->volume,
                        &so->pan);
    } else if (so->flags & SOUND_OBJECT_LINK_OBJECT) {
      const object* obj = &Object_table[so->objnum];
      // Object numbers are reused, so the type alone is not enough: a different signature means
      // that another object now has the number.
      if (obj->type == OBJECT_TYPE_NONE || obj->signature != so->objsignature) {
        stop_and_free(so);
        continue;
      }
      heard_from_viewer(&obj->pos, obj->segnum, so->max_volume, so->max_distance, &so->volume,
                        &so->pan);
    }
    // Going from 12 to 8 stops the channel but keeps the object, 8 to 12 starts it again, 12 to 15
    // only sets the volume, and 8 to 5 does nothing.
    if (so->volume != old_volume) {
      if (so->volume < SOUND_OBJECT_MIN_VOLUME) {
        if (so->flags & SOUND_OBJECT_PLAYING) {
          sound_stop_channel(so->channel);
          so->flags &= static_cast<uint8_t>(~SOUND_OBJECT_PLAYING);
        }
      } else if (so->flags & SOUND_OBJECT_PLAYING) {
        sound_channel_set_volume(so->channel, fix_mul_div(so->volume, Digital_volume, F1_0));
      } else {
        sound_object_start_channel(i);
      }
    } else if (digital_volume_changed && (so->flags & SOUND_OBJECT_PLAYING)) {
      sound_channel_set_volume(so->channel, fix_mul_div(so->volume, Digital_volume, F1_0));
    }
    // The playing bit is read again because the volume step may just have stopped the channel.
    if (so->pan != old_pan && (so->flags & SOUND_OBJECT_PLAYING))
      sound_channel_set_pan(so->channel, so->pan);
  }
}

void sound_kill_at_side(int segnum, int sidenum, int game_sound) {
  if (!Sound_initialised) return;
  const int index = sound_resolve_index(game_sound);
  int killed = 0;
  for (sound_object& so : Sound_objects) {
    // The link test is needed: an object-linked slot has segment and side 0 from its reset and
    // could otherwise match side 0 of segment 0.
    if (!(so.flags & SOUND_OBJECT_USED) || !(so.flags & SOUND_OBJECT_LINK_POSITION)) continue;
    if (so.segnum != segnum || so.sidenum != sidenum || so.sound_index != index) continue;
    stop_and_free(&so);
    killed++;
  }
  if (killed > 1) sound_log(2, "ERROR: More than 1 sounds were deleted from seg %d\n", segnum);
}

void sound_kill_for_object(int objnum) {
  if (!Sound_initialised) return;
  int killed = 0;
  for (sound_object& so : Sound_objects) {
    // In the same way, a position-linked slot has objnum 0 and would otherwise be taken for a
    // sound of object 0.
    if (!(so.flags & SOUND_OBJECT_USED) || !(so.flags & SOUND_OBJECT_LINK_OBJECT)) continue;
    if (so.objnum != objnum) continue;
    stop_and_free(&so);
    killed++;
  }
  if (killed > 1) sound_log(2, "ERROR: More than 1 sounds were deleted from object %d\n", objnum);
}

void sound_kill_all_objects() {
  for (sound_object& so : Sound_objects)
    if (so.flags & SOUND_OBJECT_USED) stop_and_free(&so);
}

void sound_reset_all() {
  if (!Sound_initialised) return;
  sound_stop_all_channels();
  // The channels are already stopped, so clearing the flags is enough; linking resets the other
  // fields when it takes a slot.
  for (sound_object& so : Sound_objects) so.flags = 0;
}
