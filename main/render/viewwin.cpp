// Cockpit view windows.
#include "main/render/viewwin.h"

#include "graphics/blit.h"
#include "graphics/draw.h"
#include "graphics/font.h"
#include "main/game/rearview.h"
#include "main/game/screenmode.h"
#include "main/mine/objdraw.h"
#include "main/render/cockpit.h"
#include "main/render/frame.h"
#include "main/render/gauges.h"
#include "main/render/render.h"
#include "main/render/weaponbox.h"

// Draws a small 3D view into part of Render_canvas and shows it on the page, or ends such a view.
// The scene is drawn through the global viewer and rear-view flag, which are swapped for the call
// and put back afterwards. The window's kind is kept here between frames and tells the weapon box
// code whether to draw a weapon, static or nothing.
int Cockpit_window_kind[2];
cockpit_view_rect Cockpit_view_rects[2];

namespace {

constexpr int VIEW_KIND_GUIDED = 5;

void view_label(const char* label) {
  gauge_font_select();
  canvas_set_font_colors(gauge_color(0, 62, 0), -1);
  draw_string((Current_canvas->bm.w - gauge_text_width(label)) / 2, 2, label);
}

// The full-screen view's box at the bottom of the page, outside the game
// window's part of it (that part is in the rendered picture already).
void full_screen_view_show(cockpit_view_rect& r, canvas* view) {
  // The view is still the current canvas here, so the box becomes part of its picture and is
  // copied with it.
  canvas_set_color(gauge_color(0, 0, 64));
  draw_box(0, 0, r.w - 1, r.h - 1);
  const bool two_pages = (Screen_flags & SCREEN_FLAG_DOUBLE_BUFFER) != 0;
  canvas* page = two_pages ? &Render_pages[(Current_page + 1) & 1] : current_page_canvas();
  if (!page) return;
  const int window_bottom = Game_window_top + Game_window_height;
  canvas_select(page);
  if (r.y >= window_bottom) {
    bitmap_draw_clipped(r.x, r.y, &view->bm);
    r.over_border = 1;
  } else if (r.y + r.h > window_bottom) {
    // With the window ending at 400 and a view 60 high at 380, the first 20 lines are skipped and
    // 40 are copied to y = 400.
    const int skip = window_bottom - r.y;
    bitmap_blit_rect_clipped(r.w, r.h - skip, r.x, window_bottom, 0, skip, &view->bm, &page->bm);
    r.over_border = 1;
  }
}

}  // namespace

void cockpit_view_window_render(int w, object* viewer, int rear_view, int view_kind,
                                const char* label) {
  if (w != 0 && w != 1) return;
  int& kind = Cockpit_window_kind[w];
  cockpit_view_rect& r = Cockpit_view_rects[w];
  r.full_screen_shown = 0;
  if (!viewer) {
    // The time restarts only on the change to static, so asking for static every frame does not
    // prolong it.
    if (view_kind == VIEW_KIND_STATIC && kind != VIEW_KIND_STATIC) Weapon_box_static_time[w] = 0;
    if (kind != 0 && kind != VIEW_KIND_STATIC) {
      kind = view_kind;
      // The view left pixels outside the game window, so the border has to be painted again.
      if (r.over_border) {
        game_window_border_fill();
        r.over_border = 0;
      }
    }
    return;
  }
  if (!Render_canvas) return;
  rendered_window_begin(w + 1, viewer, rear_view, view_kind);
  kind = view_kind;
  canvas* selected = Current_canvas;
  object* const saved_viewer = Viewer_object;
  const int saved_rear_view = Rear_view_active;
  Viewer_object = viewer;
  Rear_view_active = rear_view;
  const gauge_box* box = nullptr;
  if (Cockpit_mode == COCKPIT_FULL_SCREEN) {
    const int pw = Render_canvas->bm.w, ph = Render_canvas->bm.h;
    const fix aspect = Screen && Screen->aspect > 0 ? Screen->aspect : F1_0;
    // On a 640x480 canvas with an aspect of F1_0 the views are 106x106 at y = 364, the left one at
    // x = 204 and the right one at 330.
    r.w = pw / 6;
    r.h = static_cast<int>((int64_t{r.w} << 16) / aspect);
    r.x = w == 0 ? pw / 2 - r.w - r.w / 10 : pw / 2 + r.w / 10;
    r.y = ph - r.h - r.h / 10;
  } else if (Cockpit_mode == COCKPIT_FULL || Cockpit_mode == COCKPIT_STATUS_BAR) {
    const int id =
        Cockpit_mode == COCKPIT_STATUS_BAR ? GAUGE_BOX_STATUS_PRIMARY : GAUGE_BOX_COCKPIT_PRIMARY;
    // id + w relies on the secondary box following the primary one in Gauge_boxes.
    box = &Gauge_boxes[gauges_hires()][id + w];
    r.x = box->left;
    r.y = box->top;
    r.w = box->right - box->left + 1;
    r.h = box->bottom - box->top + 1;
  } else {
    Viewer_object = saved_viewer;
    Rear_view_active = saved_rear_view;
    return;
  }
  if (r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= Render_canvas->bm.w &&
      r.y + r.h <= Render_canvas->bm.h) {
    canvas view;
    canvas_init_sub(&view, Render_canvas, r.x, r.y, r.w, r.h);
    canvas_select(&view);
    render_scene(0, w + 1);
    if (viewer->type == OBJECT_TYPE_WEAPON) wake_up_rendered_objects(viewer, w + 1);
    if (label) view_label(label);
    if (view_kind == VIEW_KIND_GUIDED) guided_crosshair_draw();
    if (box) {
      canvas_select(current_page_canvas());
      gauge_box_copy(box, &Render_canvas->bm);
    } else {
      full_screen_view_show(r, &view);
      r.full_screen_shown = 1;
    }
  }
  // The view has covered the weapon, so this page's record is marked stale and the box is drawn in
  // full when the weapon returns.
  gauge_page_cache& c = gauge_cache();
  if (w == 0) {
    c.primary_shown = c.primary_ammo_shown = GAUGE_REDRAW;
  } else {
    c.secondary_shown = c.secondary_ammo_shown = GAUGE_REDRAW;
  }
  Viewer_object = saved_viewer;
  Rear_view_active = saved_rear_view;
  canvas_select(selected);
}
