#pragma once
// The exit tunnel's two polygon models (whole and destroyed) and their six
// textures, loaded at each exit sequence from "exit.ham" (two model headers,
// then the byte code of each) or from "exit01.tof" and "exit01d.tof", and
// the release of those extra models and bitmaps.
//
// The textures take the extra Piggy_bitmaps slots (Extra_bitmap_next); each
// is also an object bitmap.
#include "main/assets/piggy.h"

// Loads the models into the next two model slots (Exit_model and
// Destroyed_exit_model) with their textures, after releasing the previous
// ones: 1, or 0 after the log line "Can't load exit models!\n" (a missing
// picture or model file, or no room in the bitmap or model tables).
int gamedata_load_exit_tunnel_models();
// An IFF picture into the next extra bitmap slot, in the game's palette (its
// transparent colour becomes 255, 254 is the hole colour): the slot, or 0
// when it cannot be read (logged) or no slot is left.
bitmap_ref gamedata_load_iff_bitmap(const char* filename);
// gamedata_load_iff_bitmap as the next object bitmap: its record, or null.
// A picture that is not 64 x 64 is fatal ("Bitmap <%s> is not 64x64").
bitmap* gamedata_load_64x64_bitmap(const char* filename);
// Releases the exit models (the model slots above those in use before they
// were loaded) and the extra bitmaps with their object bitmaps. A mission's
// extra models below them stay: its robots fly on in the next level.
void gamedata_free_extra_models();
void gamedata_free_extra_bitmaps();
