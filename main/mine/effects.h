#pragma once
// Animated wall textures: the effect clips.

// Every effect clip plays on no side and changes no wall.
void reset_effect_clips();
