// Physics.
#include "main/mine/physics.h"

void matrix_orthonormalize(matrix* m) {
  matrix result = *m;
  vector_to_matrix(&result, &m->forward, &m->up, nullptr);
  *m = result;
}
