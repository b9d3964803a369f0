// Weapon records and their reader.
#include "main/assets/weaponinfo.h"

#include "support/error.h"

// Holds the weapon table and decodes packed weapon records. Each record is read whole into a stack
// buffer, then taken apart field by field through a byte reader, so the order of the reads is the
// file layout. The caller picks the destination records and keeps Num_weapon_types up to date,
// which the readers leave alone.
weapon_info Weapon_info[MAX_WEAPON_TYPES];
int Num_weapon_types;

void weapon_record_read(weapon_info* w, byte_reader* r, int id, int data_version) {
  w->render_type = byte_read_s8(r);
  w->persistent = byte_read_u8(r);
  w->model = byte_read_s16(r);
  w->inner_model = byte_read_s16(r);
  w->flash_clip = byte_read_s8(r);
  w->hit_object_clip = byte_read_s8(r);
  w->fire_sound = byte_read_s16(r);
  w->hit_wall_clip = byte_read_s8(r);
  w->shots_per_fire = byte_read_u8(r);
  w->hit_object_sound = byte_read_s16(r);
  w->ammo_per_volley = byte_read_s8(r);
  w->weapon_clip = byte_read_s8(r);
  w->hit_wall_sound = byte_read_s16(r);
  w->destructible = byte_read_u8(r);
  w->matter = byte_read_u8(r);
  w->bounce = byte_read_u8(r);
  w->homing = byte_read_u8(r);
  w->speed_variance = byte_read_u8(r);
  w->flags = byte_read_u8(r);
  w->flash_strength = byte_read_u8(r);
  w->trail_size = byte_read_u8(r);
  // The shorter layout has no child byte: id 17 gets 19, id 38 gets 47 and other ids get -1.
  if (data_version >= 3)
    w->child = byte_read_s8(r);
  else
    w->child = id == 17 ? 19 : id == 38 ? 47 : -1;
  w->energy_per_volley = byte_read_fix(r);
  w->reload_time = byte_read_fix(r);
  if (data_version >= 3)
    w->multiplayer_damage_scale = byte_read_fix(r);
  else
    w->multiplayer_damage_scale = F1_0;
  w->bitmap = byte_read_u16(r);
  w->bitmap_size = byte_read_fix(r);
  w->muzzle_flash_size = byte_read_fix(r);
  w->hit_explosion_size = byte_read_fix(r);
  for (fix& s : w->strength) s = byte_read_fix(r);
  for (fix& s : w->speed) s = byte_read_fix(r);
  w->mass = byte_read_fix(r);
  w->drag = byte_read_fix(r);
  w->thrust = byte_read_fix(r);
  w->length_to_width = byte_read_fix(r);
  w->light = byte_read_fix(r);
  w->lifetime = byte_read_fix(r);
  w->blast_radius = byte_read_fix(r);
  w->picture = byte_read_u16(r);
  w->picture_high_res = data_version >= 3 ? byte_read_u16(r) : w->picture;
}

int weapon_records_read(weapon_info* records, int count, cfile* fp, int data_version) {
  // The sizes differ by 7 bytes: 1 for the child, 4 for the damage scale and 2 for the
  // high-resolution picture.
  const int size = data_version >= 3 ? WEAPON_RECORD_SIZE : WEAPON_RECORD_SIZE_V2;
  uint8_t raw[WEAPON_RECORD_SIZE];
  for (int i = 0; i < count; i++) {
    if (cfile_read(raw, 1, size, fp) != size) error_fatal("Weapon record %d is cut short", i);
    // The loop index serves as the weapon id, so the id-based defaults fit only a run of records
    // that starts at weapon 0.
    byte_reader r = byte_reader_over(raw, static_cast<size_t>(size));
    weapon_record_read(&records[i], &r, i, data_version);
  }
  return count;
}
