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
// Only the bitmaps that stand in place of the archive's (archive offset 0:
// a level's replacements, the extra slots past the archive), drawn the same
// way. The archive's own, paged in from the kit's file, are the same in
// every run and not worth drawing again.
void draw_replaced_bitmaps();

}  // namespace fuzz
