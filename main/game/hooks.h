#pragma once
// The game's side of the hooks of the libraries below it. The device layer,
// the graphics library and the asset store never call into the game: where
// one of their functions needs a service of the game (a game text, a message
// box, demo recording, the game clock, the frame counter, a robot's joint
// poses), it calls a hook that the game registers here.

// Registers every hook; called first thing by the game's main. Tests that
// run such a function through the game's services call it too.
void game_hooks_register();
