// Awareness, alerts and player tracking.
#include "main/ai/awareness.h"

// Tracks nothing: the robots' guesses of the player are not built.
void ai_refresh_player_position() {}
