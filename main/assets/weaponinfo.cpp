// Weapon records and their reader.
#include "main/assets/weaponinfo.h"

#include "support/bytes.h"

weapon_info Weapon_info[MAX_WEAPON_TYPES];
int Num_weapon_types;

namespace {

uint16_t read_bitmap_ref(cfile* fp) {
  // Stored as two raw bytes, low byte first.
  uint8_t b[2] = {0, 0};
  b[0] = static_cast<uint8_t>(cfile_read_byte(fp));
  b[1] = static_cast<uint8_t>(cfile_read_byte(fp));
  return byte_load_u16(b);
}

uint8_t read_u8(cfile* fp) { return static_cast<uint8_t>(cfile_read_byte(fp)); }

}  // namespace

int weapon_records_read(weapon_info* records, int count, cfile* fp, int data_version) {
  for (int i = 0; i < count; i++) {
    weapon_info& w = records[i];
    w.render_type = cfile_read_byte(fp);
    w.persistent = read_u8(fp);
    w.model = cfile_read_short(fp);
    w.inner_model = cfile_read_short(fp);
    w.flash_clip = cfile_read_byte(fp);
    w.hit_object_clip = cfile_read_byte(fp);
    w.fire_sound = cfile_read_short(fp);
    w.hit_wall_clip = cfile_read_byte(fp);
    w.shots_per_fire = read_u8(fp);
    w.hit_object_sound = cfile_read_short(fp);
    w.ammo_per_volley = cfile_read_byte(fp);
    w.weapon_clip = cfile_read_byte(fp);
    w.hit_wall_sound = cfile_read_short(fp);
    w.destructible = read_u8(fp);
    w.matter = read_u8(fp);
    w.bounce = read_u8(fp);
    w.homing = read_u8(fp);
    w.speed_variance = read_u8(fp);
    w.flags = read_u8(fp);
    w.flash_strength = read_u8(fp);
    w.trail_size = read_u8(fp);
    if (data_version >= 3)
      w.child = cfile_read_byte(fp);
    else
      w.child = i == 17 ? 19 : i == 38 ? 47 : -1;
    w.energy_per_volley = cfile_read_fix(fp);
    w.reload_time = cfile_read_fix(fp);
    if (data_version >= 3)
      w.multiplayer_damage_scale = cfile_read_fix(fp);
    else
      w.multiplayer_damage_scale = F1_0;
    w.bitmap = read_bitmap_ref(fp);
    w.bitmap_size = cfile_read_fix(fp);
    w.muzzle_flash_size = cfile_read_fix(fp);
    w.hit_explosion_size = cfile_read_fix(fp);
    for (fix& s : w.strength) s = cfile_read_fix(fp);
    for (fix& s : w.speed) s = cfile_read_fix(fp);
    w.mass = cfile_read_fix(fp);
    w.drag = cfile_read_fix(fp);
    w.thrust = cfile_read_fix(fp);
    w.length_to_width = cfile_read_fix(fp);
    w.light = cfile_read_fix(fp);
    w.lifetime = cfile_read_fix(fp);
    w.blast_radius = cfile_read_fix(fp);
    w.picture = read_bitmap_ref(fp);
    w.picture_high_res = data_version >= 3 ? read_bitmap_ref(fp) : w.picture;
  }
  return count;
}
