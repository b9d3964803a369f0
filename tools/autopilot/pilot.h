#pragma once
// The autopilot's pilot: what to do in one frame of flight, from the game's
// state. It reads the mine, the objects and the player's record and never
// writes them; what it decides is a set of control values that the tool
// turns into held keys.

// Each axis from -1 to 1: the part of the frame its key is held (positive:
// pitch up, turn right, slide right, slide up, forward).
struct pilot_controls {
  double pitch = 0, turn = 0, slide_x = 0, slide_y = 0, thrust = 0;
  bool fire_primary = false, fire_secondary = false;
};

// At the first frame of each level (the seed varies the pilot's own
// choices: how long it waits at the start, how it gets out of a corner).
void pilot_level_start(int seed);
// One frame. Passive: it seeks the robots out and never fires (the
// game-over run).
void pilot_frame(pilot_controls* c, bool passive);
