#pragma once
// Physics: moving objects by their velocity and rotation through the mine.
#include "support/vecmat.h"

// Rebuilds the matrix from its forward and up rows.
void matrix_orthonormalize(matrix* m);
