// Drawing what a fuzzed input loaded: every polygon model of the table from
// several sides, whole and submodel by submodel, and every bitmap of the
// archive, into canvases with guard bytes. A write outside a canvas, or an
// instance left open, ends the process (a crash of the input).
#pragma once

namespace fuzz {

// Once: the 3D pipeline and the palette and fade tables of the kit's
// "durozi.256" (copied to the scratch directory by the caller).
void draw_init();
// Models first .. Num_polygon_models - 1, each drawn twice over: a draw
// must leave the model as drawable as it found it.
void draw_models(int first);
// Every bitmap of the archive made resident and drawn clipped.
void draw_bitmaps();

}  // namespace fuzz
