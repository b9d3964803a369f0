// The kit's sound list, shared by the sound files and the game-data tables.
#pragma once
#include <cstdint>
#include <string>

namespace kit {
// Index of a kit sound in the sound files.
int sound_index(const std::string& name);
// Sound_map and Alt_sound_map of the game-data file.
void sound_maps(uint8_t map[254], uint8_t alt[254]);
}  // namespace kit
