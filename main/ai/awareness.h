#pragma once
// Awareness, alerts and player tracking.

// Where the robots believe the player is becomes where the player is.
void ai_refresh_player_position();
