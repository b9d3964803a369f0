#pragma once
// Weapons stuck in walls.

// All stuck-object slots free. Keeps none: weapons do not stick yet.
void stuck_objects_init();
// Frees every slot.
void stuck_objects_clear();
