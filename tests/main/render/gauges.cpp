// The gauges on the kit's data: the gauge art against the canvases and the
// span tables, the page cache and its resets, the draws per change and per
// page, the energy bars and the afterburner, the weapon boxes' fade and
// counts, the reticle, the lock warning and its beep, and the guards
// against values a saved game or a cheat can set.
#include "main/render/gauges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/blit.h"
#include "graphics/draw.h"
#include "graphics/font.h"
#include "hud_fixture.h"
#include "kvx_test.h"
#include "main/assets/gamedata.h"
#include "main/assets/gamefont.h"
#include "main/assets/piggy.h"
#include "main/assets/weaponinfo.h"
#include "main/game/device_frames.h"
#include "main/game/framestep.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/menus/options.h"
#include "main/render/cockpit.h"
#include "main/render/cockpitgauges.h"
#include "main/render/endlevel.h"
#include "main/render/hud.h"
#include "main/render/hudgauges.h"
#include "main/render/score.h"
#include "main/render/viewwin.h"
#include "main/render/weaponbox.h"
#include "main/weapons/fire.h"
#include "main/weapons/omega.h"
#include "main/weapons/select.h"
#include "platform/digi.h"

namespace {

// The sound numbers passed to the record hook that SetUp installs, in call order. It stands at
// namespace scope because the hook is a lambda without a capture and so cannot reach a member of
// the fixture.
std::vector<int> Sounds;

// Both corners belong to the rectangle, so its width is x1 - x0 + 1: {146, 155, 177, 186} covers
// 32 x 32 pixels. Adding a full width to x0 instead would take in one column too many.
struct rect {
  int x0, y0, x1, y1;  // inclusive
};

// Puts the player, the clock, the game mode and the gauges' page cache into one known state on the
// kit's screen. A test then changes globals, calls frame(), and looks at the page's pixels or at
// gauge_cache(). To see what a frame drew, a test fills the page with colour 77 beforehand: a
// pixel that no longer holds 77 was drawn.
class Gauges : public hudfix::KitScreen {
 protected:
  // The mode, demo and page globals are set ahead of gauges_reset_cache, because the reset reads
  // the game mode to choose the score's redraw value. Sounds is emptied last, so whatever the
  // setup itself played is not counted.
  void SetUp() override {
    KitScreen::SetUp();
    Screen_mode_index = 0;
    Player_num = 0;
    player& p = Player_records[0];
    p = {};
    p.energy = p.shields = i2f(100);
    p.lives = 3;
    p.primary_weapon_flags = 1 << PRIMARY_SLOT_LASER;
    p.secondary_weapon_flags = 1;
    p.secondary_ammo[0] = 3;
    // A negative distance means that nothing is locked on, which keeps the lock warning silent
    // until a test sets a distance.
    p.homing_object_dist = -F1_0;
    Game_mode_flags = 0;
    Demo_state = DEMO_STATE_NONE;
    Primary_weapon_selected = Secondary_weapon_selected = 0;
    Afterburner_fuel = F1_0;
    Omega_charge_level = F1_0;
    Cockpit_mode = COCKPIT_FULL;
    Current_page = 0;
    GameTime = 0;
    // In 16.16 fixed point this is 65536 / 30 = 2184, the fraction cut off, so thirty frames come
    // to slightly less than one second.
    Last_frame_time = F1_0 / 30;
    Next_primary_fire_time = Next_secondary_fire_time = 0;
    Endlevel_state = ENDLEVEL_NONE;
    Player_is_dead = 0;
    Homing_light_state[0] = Homing_light_state[1] = -1;
    Homing_beep_time[0] = Homing_beep_time[1] = 0;
    Weapon_box_fades[0] = Weapon_box_fades[1] = {};
    gauges_reset_cache();
    sound_set_record_hooks([](int s) { Sounds.push_back(s); }, nullptr);
    Sounds.clear();
  }
  // The hook goes first, so sounds played later do not end up in Sounds. The gauge canvases are
  // freed here so that the next test makes its own instead of starting with this one's pixels.
  void TearDown() override {
    sound_set_record_hooks(nullptr, nullptr);
    Cockpit_mode = COCKPIT_FULL_SCREEN;
    Game_mode_flags = GAME_MODE_OVER;
    gauge_canvases_free();
    KitScreen::TearDown();
  }
  static canvas* page() { return current_page_canvas(); }
  // The page selected with the gauges' font, as gauges_draw_cockpit leaves it.
  static void on_page() {
    canvas_select(page());
    gauge_font_select();
  }
  // Goes row by row because the canvas may be part of a wider page: row_size is the step from row
  // to row and w the part that belongs to the canvas. One memset over the whole height would run
  // into the neighbouring columns.
  static void fill(canvas* cv, int colour) {
    for (int y = 0; y < cv->bm.h; y++)
      std::memset(cv->bm.data + y * cv->bm.row_size, colour, cv->bm.w);
  }
  // Does no clipping: the caller has to keep x and y inside the canvas.
  static int pixel(const canvas* cv, int x, int y) { return cv->bm.data[y * cv->bm.row_size + x]; }
  // Pixels of the canvas other than `colour`, inside r or (outside) not.
  static int differing(const canvas* cv, int colour, const rect& r = {0, 0, 9999, 9999},
                       bool inside = true) {
    // The loops run over the canvas and not over r, so a rectangle larger than the canvas is
    // allowed; the default of 9999 relies on that to mean the whole canvas. With inside false the
    // same rectangle becomes the part to leave out.
    int n = 0;
    for (int y = 0; y < cv->bm.h; y++)
      for (int x = 0; x < cv->bm.w; x++) {
        const bool in = x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
        if (in == inside && pixel(cv, x, y) != colour) n++;
      }
    return n;
  }
  // Returns the pixels row after row without clipping, so r must lie inside the canvas. Two grabs
  // of equally large rectangles can be compared with ==, even when they come from different
  // canvases.
  static std::vector<uint8_t> grab(const canvas* cv, const rect& r) {
    std::vector<uint8_t> out;
    for (int y = r.y0; y <= r.y1; y++)
      for (int x = r.x0; x <= r.x1; x++) out.push_back(static_cast<uint8_t>(pixel(cv, x, y)));
    return out;
  }
  // The first and last x of the row's run of `colour`, or {-1, -1}.
  static std::pair<int, int> run(const canvas* cv, int y, int colour) {
    // Keeps just the two outer positions: pixels of another colour between them do not show in the
    // result. A single matching pixel at x 5 gives {5, 5}.
    int first = -1, last = -1;
    for (int x = 0; x < cv->bm.w; x++)
      if (pixel(cv, x, y) == colour) {
        if (first < 0) first = x;
        last = x;
      }
    return {first, last};
  }
  // The palette index nearest to black, which is what the emptied part of a gauge is looked for
  // with. It depends on the palette in use, so it is looked up on each call rather than kept.
  static int black() { return palette_closest_color(0, 0, 0); }
  // The picture drawn whole (opaque) into a canvas of its size.
  static std::vector<uint8_t> picture_pixels(const bitmap* bm) {
    // The drawing goes to a temporary canvas, and the caller's canvas is selected again before
    // returning, so the helper can be used in the middle of a test. The pixels are copied out
    // before the canvas is freed.
    canvas* cv = canvas_create(bm->w, bm->h);
    canvas* was = Current_canvas;
    canvas_select(cv);
    bitmap_draw_clipped(0, 0, bm);
    canvas_select(was);
    std::vector<uint8_t> out = grab(cv, {0, 0, bm->w - 1, bm->h - 1});
    canvas_free(cv);
    return out;
  }
  // The clock moves before the drawing, so the gauges see the time at the end of the frame. Tests
  // that need an exact time set GameTime and call gauges_draw_cockpit themselves.
  void frame() {
    GameTime += Last_frame_time;
    gauges_draw_cockpit();
  }
};

TEST_F(Gauges, EveryGaugePictureOfTheKitIsThereAndEachCanvasPictureHasItsCanvasSize) {
  ASSERT_GE(Num_gauge_bitmaps, GAUGE_PICTURE_COUNT);
  for (int hires = 0; hires < 2; hires++) {
    for (int n = 0; n < GAUGE_PICTURE_COUNT; n++) {
      SCOPED_TRACE("hires " + std::to_string(hires) + " picture " + std::to_string(n));
      const bitmap* bm = gauge_picture_of(n, hires);
      ASSERT_NE(bm, nullptr);
      // A picture pointer alone proves little, since entry 0 of the bitmap table counts as the
      // placeholder and also gives a picture. The table entry itself is therefore checked for both
      // resolutions.
      EXPECT_NE(hires ? Gauge_bitmaps_hires[n] : Gauge_bitmaps[n], 0) << "the placeholder";
      EXPECT_GT(bm->w, 0);
    }
    // A picture smaller than its canvas would leave part of it unpainted, and a larger one would
    // be cut, so width and height have to match exactly.
    for (int i = 0; i < GAUGE_CANVAS_COUNT; i++) {
      const bitmap* bm = gauge_picture_of(Gauge_canvas_pictures[i], hires);
      EXPECT_EQ(bm->w, Gauge_canvas_sizes[hires][i].w) << "canvas " << i << " hires " << hires;
      EXPECT_EQ(bm->h, Gauge_canvas_sizes[hires][i].h) << "canvas " << i << " hires " << hires;
    }
  }
}

TEST_F(Gauges, TheAfterburnerPicturesInkOnlyWhereTheirRowsEmpty) {
  // The first number of each pair is both the picture's expected height and the number of rows the
  // loop reads from the span table. The height assertion below thus keeps the index y within what
  // the test expects of the table.
  const std::pair<int, const gauge_span*> tables[2] = {{32, Afterburner_spans.data()},
                                                       {65, Afterburner_spans_hires.data()}};
  for (int hires = 0; hires < 2; hires++) {
    const bitmap* bm = gauge_picture_of(GAUGE_AFTERBURNER, hires);
    ASSERT_EQ(bm->h, tables[hires].first);
    const std::vector<uint8_t> px = picture_pixels(bm);
    int ink = 0;
    for (int y = 0; y < bm->h; y++)
      for (int x = 0; x < bm->w; x++) {
        // 255 is the transparent colour; the opaque drawing copies it like any other, so it marks
        // the pixels without ink.
        if (px[static_cast<size_t>(y * bm->w + x)] == 255) continue;
        ink++;
        const gauge_span s = tables[hires].second[y];
        // The emptying blackens just the span of each row, so ink outside it would stay lit on an
        // empty gauge. In low resolution row 0 has the span 3 to 11, and ink at x 2 would fail
        // here.
        EXPECT_TRUE(x >= s.first && x <= s.last) << "hires " << hires << " at " << x << "," << y;
      }
    // More than one inked pixel per row on average; without this a blank picture would pass the
    // loop above.
    EXPECT_GT(ink, bm->h);
  }
}

TEST_F(Gauges, WeaponPicturesFitTheirBoxes) {
  struct at {
    // The position is the picture's top left corner on the page, and box is an index into
    // Gauge_boxes. Even boxes hold the primary weapon and odd ones the secondary.
    int box, x, y;
  };
  // Picture positions of both layouts: full cockpit, then status bar.
  const at low[] = {{0, 64, 154}, {1, 234, 154}, {2, 35, 154}, {3, 198, 154}};
  const at high[] = {{0, 125, 370}, {1, 466, 374}, {2, 69, 382}, {3, 385, 382}};
  for (int hires = 0; hires < 2; hires++)
    for (int slot = 0; slot < 10; slot++)
      for (const at& a : hires ? high : low) {
        const int id = a.box & 1 ? Secondary_slot_weapon_id[slot] : Primary_slot_weapon_id[slot];
        const bitmap_ref ref = hires ? Weapon_info[id].picture_high_res : Weapon_info[id].picture;
        piggy_make_bitmap_resident(ref);
        const bitmap& bm = Piggy_bitmaps[ref];
        const gauge_box& b = Gauge_boxes[hires][a.box];
        // The box's right and bottom edges are inclusive, hence the - 1: a picture 40 wide drawn
        // at x 64 ends at column 103.
        EXPECT_LE(a.x + bm.w - 1, b.right)
            << "slot " << slot << " box " << a.box << " hires " << hires;
        EXPECT_LE(a.y + bm.h - 1, b.bottom)
            << "slot " << slot << " box " << a.box << " hires " << hires;
      }
}

TEST_F(Gauges, TheKitsCockpitWeaponWindowsHaveTheShapeOfTheSpans) {
  // The high-resolution pictures start at half of Num_cockpits: with six, the full cockpit's are
  // entries COCKPIT_FULL and 3 + COCKPIT_FULL. A shorter table would make the index below point at
  // another mode's picture.
  ASSERT_GE(Num_cockpits, 6);
  for (int hires = 0; hires < 2; hires++) {
    const bitmap_ref ref = Cockpit_bitmaps[hires * (Num_cockpits / 2) + COCKPIT_FULL];
    piggy_make_bitmap_resident(ref);
    const std::vector<uint8_t> px = picture_pixels(&Piggy_bitmaps[ref]);
    const int w = Piggy_bitmaps[ref].w;
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y * w + x)]; };
    for (const int id : {GAUGE_BOX_COCKPIT_PRIMARY, GAUGE_BOX_COCKPIT_SECONDARY}) {
      const gauge_box& b = Gauge_boxes[hires][id];
      // The colour at the middle of the box stands for the inside of the window. The test relies
      // on the kit's picture using that one colour along the whole edge of the window.
      const int inside = at((b.left + b.right) / 2, (b.top + b.bottom) / 2);
      for (int y = b.top; y <= b.bottom; y++) {
        // Spans are counted from the box: entry 0 is the row b.top, and first and last are offsets
        // from b.left.
        const gauge_span s = b.spans[y - b.top];
        SCOPED_TRACE("hires " + std::to_string(hires) + " box " + std::to_string(id) + " row " +
                     std::to_string(y));
        EXPECT_EQ(at(b.left + s.first, y), inside);
        EXPECT_EQ(at(b.left + s.last, y), inside);
        // The neighbours just beyond the span must already belong to the frame. Together with the
        // two checks before, this pins the span to the window's exact width; one column too narrow
        // or too wide fails.
        EXPECT_NE(at(b.left + s.first - 1, y), inside);
        EXPECT_NE(at(b.left + s.last + 1, y), inside);
      }
    }
  }
}

TEST_F(Gauges, ResetGivesEveryFieldItsRedrawValue) {
  // Every byte becomes 0x55, which gives none of the values expected below, so a field the reset
  // forgets is found. Zeroes would hide a missed laser_level_shown or bomb_count_shown, whose
  // reset value is 0.
  for (gauge_page_cache& c : Gauge_page_cache) std::memset(&c, 0x55, sizeof c);
  Cockpit_window_kind[0] = 3;
  Cockpit_window_kind[1] = 7;
  gauges_reset_cache();
  for (const gauge_page_cache& c : Gauge_page_cache) {
    EXPECT_EQ(c.score, -1);
    EXPECT_EQ(c.energy, -1);
    EXPECT_EQ(c.shields, -1);
    EXPECT_EQ(c.flags, -1);
    EXPECT_EQ(c.primary_shown, -1);
    EXPECT_EQ(c.secondary_shown, -1);
    EXPECT_EQ(c.primary_ammo_shown, -1);
    EXPECT_EQ(c.secondary_ammo_shown, -1);
    EXPECT_EQ(c.omega_charge_shown, -1);
    EXPECT_EQ(c.laser_level_shown, 0);
    EXPECT_EQ(c.lives, -1);
    EXPECT_EQ(c.afterburner, -1);
    EXPECT_EQ(c.cloak_shown, -1);
    EXPECT_EQ(c.bomb_count_shown, 0);
  }
  EXPECT_EQ(Cockpit_window_kind[0], 0);
  EXPECT_EQ(Cockpit_window_kind[1], 0);
  // Kills in place of the score: in such a game, and playing back a demo
  // of one.
  Game_mode_flags = 0x2;
  // -99 instead of -1 marks the number as one of kills. The cooperative flag added further down
  // brings the score, and with it -1, back.
  gauges_reset_cache();
  EXPECT_EQ(Gauge_page_cache[1].score, -99);
  Game_mode_flags = 0x2 | GAME_MODE_COOP;
  gauges_reset_cache();
  EXPECT_EQ(Gauge_page_cache[1].score, -1);
  Game_mode_flags = 0;
  Demo_state = DEMO_STATE_PLAYBACK;
  // Game_mode_flags is 0 at this point, so -99 can come only from the mode stored with the demo.
  // Playback therefore has to consult this variable.
  Demo_game_mode = 0x4;
  gauges_reset_cache();
  EXPECT_EQ(Gauge_page_cache[0].score, -99);
  Demo_state = DEMO_STATE_NONE;
  Demo_game_mode = 0;
}

// After a reset the first frame repaints every gauge of the mode; the
// secondary box then asks for the bomb count once more (it shares the
// box's corner), and from the third frame on nothing is drawn while nothing
// changes.
TEST_F(Gauges, UnchangedValuesDrawNothingAndEachPageKeepsItsOwn) {
  // Stands in for a second page. Copying a canvas into Render_pages copies its description, not
  // its pixels, so what the gauges draw on page 1 can be read through this pointer.
  canvas* second = canvas_create(320, 200);
  const canvas first_page = Render_pages[0];
  // For each mode, the corner where the bomb count is drawn, and a rectangle that holds everything
  // redrawn when the energy alone changes.
  const struct {
    int mode;
    rect bomb, energy;
  } modes[] = {{COCKPIT_FULL, {275, 186, 319, 199}, {70, 130, 253, 152}},
               {COCKPIT_STATUS_BAR, {168, 189, 199, 199}, {98, 153, 113, 181}}};
  for (const auto& m : modes) {
    SCOPED_TRACE("mode " + std::to_string(m.mode));
    Cockpit_mode = m.mode;
    Render_pages[1] = first_page;
    Current_page = 0;
    gauges_reset_cache();
    fill(page(), 77);
    frame();
    EXPECT_GT(differing(page(), 77), 500) << "the first frame repaints every gauge";
    fill(page(), 77);
    frame();
    EXPECT_GT(differing(page(), 77, m.bomb), 0);
    // The last argument turns the test around: outside the bomb count's corner the second frame
    // must leave every pixel at 77.
    EXPECT_EQ(differing(page(), 77, m.bomb, false), 0);
    fill(page(), 77);
    frame();
    EXPECT_EQ(differing(page(), 77), 0);
    // The other page has shown nothing yet.
    Render_pages[1] = *second;
    // Only the page number changes here, no value. A cache shared by both pages would find
    // everything up to date and draw nothing.
    Current_page = 1;
    fill(second, 77);
    frame();
    EXPECT_GT(differing(second, 77), 500);
    // Takes the second drawing of the bomb count, which each page needs for itself, so that the
    // frame after it can be required to draw nothing.
    frame();
    fill(second, 77);
    frame();
    EXPECT_EQ(differing(second, 77), 0);
    // One value changed on page 0: only its gauge is drawn again.
    Current_page = 0;
    fill(page(), 77);
    // A change from 100 to 50 that page 0 has not shown yet. It is set back at the end of the pass
    // so that both modes start from the same values.
    Player_records[0].energy = i2f(50);
    frame();
    EXPECT_GT(differing(page(), 77, m.energy), 0);
    EXPECT_EQ(differing(page(), 77, m.energy, false), 0);
    Player_records[0].energy = i2f(100);
  }
  // The table still points at the pixels of the second canvas, so the entry is put back before
  // that canvas is freed.
  Render_pages[1] = first_page;
  Current_page = 0;
  canvas_free(second);
}

TEST_F(Gauges, EnergyAndShieldsAreShownRoundedAndShieldsNotBelowZero) {
  // 199.6 rounds to 200: the number is not held at the 100 of a full bar. Shields of -3 on the
  // other hand show as 0.
  Player_records[0].energy = fl2f(199.6);
  Player_records[0].shields = -3 * F1_0;
  frame();
  EXPECT_EQ(gauge_cache().energy, 200);
  EXPECT_EQ(gauge_cache().shields, 0);
  Player_records[0].shields = fl2f(0.4);
  EXPECT_EQ(gauge_shields_shown(), 0);
  // A half rounds up, so a ship with 0.5 left shows 1 and not 0.
  Player_records[0].shields = fl2f(0.5);
  EXPECT_EQ(gauge_shields_shown(), 1);
}

TEST_F(Gauges, TheShieldPictureFollowsTheShieldsInTenths) {
  // The picture is 9 less the full tens of the shields, and not below 0: 89 has 8 full tens and
  // gives 1, 50 gives 9 - 5 = 4, 5 gives 9, and 150 is held at picture 0.
  const struct {
    int shields, picture;
  } cases[] = {{150, 0}, {95, 0}, {90, 0}, {89, 1}, {50, 4}, {5, 9}, {0, 9}};
  const rect r = {146, 155, 146 + 31, 155 + 31};
  for (const auto& c : cases) {
    canvas_select(page());
    fill(page(), 77);
    // The expected picture is drawn at the same place over the same fill, so its transparent
    // pixels are 77 in both grabs and do not disturb the comparison.
    gauge_draw(c.picture, 146, 155);
    const std::vector<uint8_t> want = grab(page(), r);
    fill(page(), 77);
    gauge_cockpit_shield_picture(c.shields);
    EXPECT_EQ(grab(page(), r), want) << "shields " << c.shields;
  }
}

TEST_F(Gauges, TheShipShowsThroughEveryShieldPicture) {
  // The shield picture is drawn on each change of the shields, the ship
  // picture under it only when the cloak changes: in the cockpit and on the
  // status bar the ship stays, and a weaker picture hides a stronger one.
  const struct {
    // The 24 x 24 ship lies 5 pixels right of and below the corner of the 32 x 32 shield picture
    // in both layouts, so it is wholly covered by the shield picture's rectangle.
    int shield_x, shield_y, ship_x, ship_y;
  } places[] = {{146, 155, 151, 160}, {123, 163, 128, 168}};
  canvas_select(page());
  for (const auto& at : places) {
    const rect ship = {at.ship_x, at.ship_y, at.ship_x + 23, at.ship_y + 23};
    const rect ring = {at.shield_x, at.shield_y, at.shield_x + 31, at.shield_y + 31};
    fill(page(), 77);
    gauge_draw(GAUGE_SHIP_0, at.ship_x, at.ship_y);
    const std::vector<uint8_t> alone = grab(page(), ship);
    const int ship_pixels = differing(page(), 77, ship);
    ASSERT_GT(ship_pixels, 50);
    for (int picture = 0; picture < 10; picture++) {
      // Drawn without clearing the page first, as in the game: what lies underneath is the ship
      // with the picture before this one. The page is rebuilt from the ship and this picture at
      // the end of each pass, ready for the next.
      gauge_draw(picture, at.shield_x, at.shield_y);
      const std::vector<uint8_t> now = grab(page(), ship);
      int kept = 0;
      // Pixels the ship leaves transparent are 77 in the first grab and do not count, so kept is
      // the number of the ship's own pixels that still show.
      for (size_t i = 0; i < now.size(); i++) kept += alone[i] != 77 && now[i] == alone[i];
      EXPECT_GT(kept, ship_pixels * 3 / 4) << "picture " << picture;
      std::vector<uint8_t> over = grab(page(), ring);
      fill(page(), 77);
      gauge_draw(GAUGE_SHIP_0, at.ship_x, at.ship_y);
      gauge_draw(picture, at.shield_x, at.shield_y);
      // Equal to a drawing on a fresh page, so nothing of the stronger ring before it may remain.
      // A picture with fewer opaque pixels than its predecessor would leave some behind.
      EXPECT_EQ(over, grab(page(), ring)) << "picture " << picture << " over the stronger ones";
    }
  }
}

TEST_F(Gauges, WhileInvulnerableTheShieldPictureIsReplacedEveryFrameAndComesBackAfter) {
  Player_records[0].flags = PLAYER_FLAG_INVULNERABLE;
  Player_records[0].invulnerable_time = 0;
  frame();
  const int s = gauge_shields_shown();
  // Flipping the lowest bit stores a value that cannot equal the shields: 100 is kept as 101. The
  // next frame thus finds a change and draws again, also in the frame after the invulnerability
  // ends, when the normal picture must return.
  EXPECT_EQ(gauge_cache().shields, s ^ 1);
  const rect shield = {146, 155, 177, 186};
  fill(page(), 77);
  frame();
  EXPECT_GT(differing(page(), 77, shield), 0);
  Player_records[0].flags = 0;
  fill(page(), 77);
  frame();
  canvas* cv = canvas_create(320, 200);
  // The same fill as on the page, so that the transparent pixels of the picture agree. The ship
  // does not appear in either, as its picture is not redrawn while the cloak stays as it is.
  fill(cv, 77);
  canvas* was = Current_canvas;
  canvas_select(cv);
  gauge_draw(GAUGE_SHIELD_0, 146, 155);
  canvas_select(was);
  EXPECT_EQ(grab(page(), shield), grab(cv, shield)) << "the normal picture is back";
  canvas_free(cv);
}

TEST_F(Gauges, EnergyBarsEmptyFromTheirSlantedOuterEdges) {
  // The gauge functions below are called directly, without gauges_draw_cockpit before them, so the
  // canvases they draw into have to be made here.
  gauge_canvases_create();
  struct row {
    int energy, y, left_first, left_last, right_first, right_last;  // -1: no black
  };
  // Low resolution, 64 x 8: rows 0-1 end at x 63, rows 2-5 at 62, rows 6-7
  // at 61 (left; the right bar mirrors it).
  const row rows[] = {
      {100, 0, -1, -1, -1, -1}, {100, 7, -1, -1, -1, -1}, {250, 3, -1, -1, -1, -1},
      {50, 0, 7, 38, 25, 56},   {50, 3, 4, 35, 28, 59},   {50, 7, 0, 31, 32, 63},
      {0, 0, 7, 63, 0, 56},     {0, 3, 4, 62, 1, 59},     {0, 7, 0, 61, 2, 63},
      {-40, 7, 0, 61, 2, 63},
  };
  // At energy 50 half of the 64 columns, 32, go black from where the row begins: row 0 begins at 7
  // and gives 7 to 38, row 7 gives 0 to 31. The right bar is 63 minus these, 25 to 56. At energy 0
  // row 0 would reach 70 and stops at its own end, 63. Energies of 250 and -40 act like 100 and 0.
  for (const row& r : rows) {
    gauge_cockpit_energy(r.energy);
    const auto l = run(Gauge_canvases[GAUGE_CANVAS_ENERGY_LEFT], r.y, black());
    const auto g = run(Gauge_canvases[GAUGE_CANVAS_ENERGY_RIGHT], r.y, black());
    EXPECT_EQ(l, std::make_pair(r.left_first, r.left_last))
        << "energy " << r.energy << " row " << r.y;
    EXPECT_EQ(g, std::make_pair(r.right_first, r.right_last))
        << "energy " << r.energy << " row " << r.y;
  }
}

TEST_F(Gauges, AfterburnerRowsEmptyFromTheTopAndALevelOutOfRangeIsHeld) {
  gauge_canvases_create();
  canvas* cv = Gauge_canvases[GAUGE_CANVAS_AFTERBURNER];
  // Counts the rows with at least one black pixel. Their shape is checked separately below, since
  // each row has a span of its own.
  auto black_rows = [&] {
    int n = 0;
    for (int y = 0; y < cv->bm.h; y++) n += run(cv, y, black()).first >= 0;
    return n;
  };
  // Half a charge empties 16 of the 32 rows. The case of 2.0 follows empty ones on the same canvas
  // and expects no black row, so each call has to paint the full picture again before it blackens
  // rows. The last value is close to the 32-bit limit.
  const struct {
    fix charge;
    int rows;
  } cases[] = {{F1_0, 0}, {F1_0 / 2, 16}, {0, 32}, {-F1_0, 32}, {2 * F1_0, 0}, {-0x7fffffff, 32}};
  for (const auto& c : cases) {
    gauge_cockpit_afterburner(c.charge);
    EXPECT_EQ(black_rows(), c.rows) << "charge " << c.charge;
  }
  // With half the charge left, rows 0 to 15 are black and row 16 is the first full one. The rows
  // above differ in their ends, following the slant of the picture.
  gauge_cockpit_afterburner(F1_0 / 2);
  EXPECT_EQ(run(cv, 0, black()), std::make_pair(3, 11));
  EXPECT_EQ(run(cv, 15, black()), std::make_pair(1, 10));
  EXPECT_EQ(run(cv, 16, black()).first, -1);
  // The status bar's: 13 rows, and a level from a saved game held too.
  canvas* sb = Gauge_canvases[GAUGE_CANVAS_STATUS_AFTERBURNER];
  for (const fix charge : {-5 * F1_0, 0, F1_0 / 2, F1_0, 5 * F1_0}) {
    Afterburner_fuel = charge;
    // The status bar's gauges are called directly too, and expect the page and the font that
    // gauges_draw_cockpit would have selected.
    on_page();
    gauge_status_afterburner();
    int n = 0;
    for (int y = 0; y < sb->bm.h; y++)
      n += run(sb, y, black()).first == 0 && run(sb, y, black()).second == 15;
    // Half of 13 rows is 6.5, cut to 6. A row counts only when its black runs from column 0 to 15.
    const int want = charge <= 0 ? 13 : charge >= F1_0 ? 0 : 6;
    EXPECT_EQ(n, want) << "charge " << charge;
  }
  Afterburner_fuel = F1_0;
}

TEST_F(Gauges, StatusBarEnergyBlacksOutFromTheTopAndHoldsItsRange) {
  gauge_canvases_create();
  canvas* cv = Gauge_canvases[GAUGE_CANVAS_STATUS_ENERGY];
  // At energy 50 the empty half of the 29 rows is 14.5, cut to 14. Energy above 100 leaves the bar
  // full, and below 0 it is as empty as at 0.
  const struct { int energy, rows; } cases[] = {{100, 0}, {200, 0}, {50, 14}, {0, 29}, {-50, 29}};
  for (const auto& c : cases) {
    on_page();
    gauge_status_energy(c.energy);
    int n = 0;
    for (int y = 0; y < cv->bm.h; y++) n += run(cv, y, black()) == std::make_pair(0, 15);
    EXPECT_EQ(n, c.rows) << "energy " << c.energy;
  }
}

// One frame of the weapon boxes at 1/68 s and a little more: each frame
// moves the fade by just over one level.
class WeaponBoxes : public Gauges {
 protected:
  void SetUp() override {
    Gauges::SetUp();
    Player_records[0].primary_weapon_flags = 0x7;
    Player_records[0].primary_ammo[PRIMARY_SLOT_VULCAN] = 100;
    // 65536 / 68 is 963.8, so 964 is the smallest frame time that carries the fade past a whole
    // level in each frame.
    Last_frame_time = 964;
  }
  // Frames until window 0's fade state leaves `state` (at most 100).
  int frames_in(int state) {
    // Returns 0 when the window is not in that state to begin with. The limit of 100 ends the loop
    // if the fade never leaves the state, and the count then fails the caller's check.
    int n = 0;
    while (Weapon_box_fades[0].state == state && n < 100) {
      frame();
      n++;
    }
    return n;
  }
};

TEST_F(WeaponBoxes, ANewWeaponFadesOutInThirtyThreeFramesAndInInThirtyThree) {
  frame();
  EXPECT_EQ(gauge_cache().primary_shown, 0) << "the first frame shows the weapon at once";
  EXPECT_EQ(Weapon_box_fades[0].state, WEAPON_BOX_FADE_STILL);
  Primary_weapon_selected = 1;
  frame();
  ASSERT_EQ(Weapon_box_fades[0].state, WEAPON_BOX_FADING_OUT);
  // The 1 is the frame above, which started the fade and already moved it by a level.
  EXPECT_EQ(1 + frames_in(WEAPON_BOX_FADING_OUT), 33);
  // The new weapon is put in at the turning point, while the box is dark, so the cache changes
  // between the two halves of the fade.
  EXPECT_EQ(gauge_cache().primary_shown, 1);
  ASSERT_EQ(Weapon_box_fades[0].state, WEAPON_BOX_FADING_IN);
  EXPECT_EQ(frames_in(WEAPON_BOX_FADING_IN), 33);
  EXPECT_EQ(Weapon_box_fades[0].state, WEAPON_BOX_FADE_STILL);
}

TEST_F(WeaponBoxes, ANewSelectionWhileFadingInReversesAtThePresentLevel) {
  frame();
  Primary_weapon_selected = 1;
  frame();
  frames_in(WEAPON_BOX_FADING_OUT);
  for (int i = 0; i < 10; i++) frame();
  ASSERT_EQ(Weapon_box_fades[0].state, WEAPON_BOX_FADING_IN);
  Primary_weapon_selected = 2;
  frame();
  ASSERT_EQ(Weapon_box_fades[0].state, WEAPON_BOX_FADING_OUT);
  // Ten frames of fading in have lit the box only partly. It needs ten more frames to go dark
  // after the one that turned it, where a fade from full light would need 32.
  EXPECT_EQ(frames_in(WEAPON_BOX_FADING_OUT), 10);
  EXPECT_EQ(gauge_cache().primary_shown, 2);
}

TEST_F(WeaponBoxes, TheStrongerLaserFadesInAndALevelOfTheSamePictureRedrawsAtOnce) {
  frame();
  // Levels 0 and 2 share one picture, so no fade is needed. The cache entry of -1 makes the next
  // frame draw the box with its new level immediately.
  Player_records[0].laser_level = 2;
  gauges_invalidate_primary_box();
  EXPECT_EQ(gauge_cache().primary_shown, -1);
  frame();
  EXPECT_EQ(Weapon_box_fades[0].state, WEAPON_BOX_FADE_STILL);
  EXPECT_EQ(gauge_cache().laser_level_shown, 2);
  // Level 4 has another picture. The cache keeps weapon 0 here, since a -1 would put the new
  // picture in at once and skip the fade.
  Player_records[0].laser_level = 4;
  gauges_invalidate_primary_box();
  EXPECT_EQ(gauge_cache().primary_shown, 0) << "left to the fade";
  frame();
  EXPECT_EQ(Weapon_box_fades[0].state, WEAPON_BOX_FADING_OUT);
  frames_in(WEAPON_BOX_FADING_OUT);
  frames_in(WEAPON_BOX_FADING_IN);
  // Levels 4 and 5 share the stronger laser's picture, so this is again a plain redraw.
  Player_records[0].laser_level = 5;
  gauges_invalidate_primary_box();
  EXPECT_EQ(gauge_cache().primary_shown, -1);
}

// The count drawn by the gauges against the text drawn by hand, both over
// the same page.
class Counts : public WeaponBoxes {
 protected:
  // Draws on the page itself, over whatever the gauges left there, so the caller has to grab the
  // gauges' pixels first. With clear set, the space for three and a half characters is blackened
  // before the text goes in.
  std::vector<uint8_t> expected(const char* text, int x, int y, int colour, const rect& r,
                                bool clear) {
    canvas_select(page());
    gauge_font_select();
    if (clear) {
      canvas_set_color(black());
      const int fh = Current_canvas->cur_font->height, fw = Current_canvas->cur_font->width;
      draw_rect(x, y, x + fw * 7 / 2, y + fh);
    }
    canvas_set_font_colors(colour, -1);
    draw_string(x, y, text);
    return grab(page(), r);
  }
};

TEST_F(Counts, RapidFireRoundsShowScaledInSixtyFourBitsWithNarrowOnes) {
  Primary_weapon_selected = PRIMARY_SLOT_VULCAN;
  Player_records[0].primary_weapon_flags = 0x3;
  // A round counts for about 12.76 on display: 1568 gives 20000, 150 gives 1913 and 1 gives 12,
  // padded to three digits. With the factor in 16.16, the product for 3136 is about 2.6 billion
  // and already exceeds a signed 32-bit integer. The digits after \x84 are escapes as well,
  // because a plain digit there would be read as part of the hexadecimal number.
  const struct {
    int rounds;
    const char* shown;
  } cases[] = {
      {1568, "20000"}, {3136, "40000"}, {65535, "835926"}, {1, "012"}, {150, "\x84\x39\x31\x33"}};
  const rect r = {93, 171, 93 + 60, 171 + 8};
  for (const auto& c : cases) {
    Player_records[0].primary_ammo[PRIMARY_SLOT_VULCAN] = static_cast<uint16_t>(c.rounds);
    // With the cache reset the box shows the weapon and its count in the very next frame, without
    // a fade, so each case needs a single frame.
    gauges_reset_cache();
    frame();
    const std::vector<uint8_t> got = grab(page(), r);
    std::string want = c.shown;
    for (char& ch : want)
      if (ch == '1') ch = '\x84';
    EXPECT_EQ(got, expected(want.c_str(), 93, 171, palette_closest_color(40, 0, 0), r, true))
        << c.rounds;
  }
}

TEST_F(Counts, OmegaChargeShowsAsAPercentage) {
  Primary_weapon_selected = PRIMARY_SLOT_OMEGA;
  Player_records[0].primary_weapon_flags = 1 | (1 << PRIMARY_SLOT_OMEGA);
  // 0.5 shows as 050 and a full charge as 100 with the narrow one. 0.004 is 0.4 percent and shows
  // as 000, so fractions are dropped.
  const struct {
    fix charge;
    const char* shown;
  } cases[] = {{F1_0 / 2, "050"}, {F1_0, "\x84\x30\x30"}, {fl2f(0.004), "000"}};
  const rect r = {93, 171, 93 + 60, 171 + 8};
  for (const auto& c : cases) {
    Omega_charge_level = c.charge;
    gauges_reset_cache();
    frame();
    const std::vector<uint8_t> got = grab(page(), r);
    EXPECT_EQ(got, expected(c.shown, 93, 171, palette_closest_color(40, 0, 0), r, true)) << c.shown;
  }
}

TEST_F(Counts, TheFullScreenHudPrintsTheSameCounts) {
  Cockpit_mode = COCKPIT_FULL_SCREEN;
  Primary_weapon_selected = PRIMARY_SLOT_VULCAN;
  Player_records[0].primary_weapon_flags = 0x3;
  Player_records[0].primary_ammo[PRIMARY_SLOT_VULCAN] = 1568;
  canvas_select(&Game_window_canvases[0]);
  hud_font_select();
  // hud_gauge_weapons places its lines by this global. It is set by hand, to one and a quarter
  // font heights, because the function is called here without the rest of the HUD.
  Line_spacing = Current_canvas->cur_font->height + Current_canvas->cur_font->height / 4;
  fill(&Game_window_canvases[0], 0);
  hud_gauge_weapons();
  const int y = 200 - 2 * Line_spacing;
  const rect r = {150, y, 319, y + Current_canvas->cur_font->height - 1};
  const std::vector<uint8_t> got = grab(&Game_window_canvases[0], r);
  fill(&Game_window_canvases[0], 0);
  char text[64];
  std::snprintf(text, sizeof text, "%s: 20000", Game_text[TXT_SHORT_LASER + 1]);
  // Exchanges the ones in place, and has to come before the text is measured: the narrow ones
  // change the width, and the line ends 5 pixels from the right edge, so its start depends on w.
  gauge_narrow_ones(text);
  int w, h, aw;
  font_string_size(text, &w, &h, &aw);
  canvas_set_font_colors(palette_closest_color(0, 62, 0), -1);
  draw_string(320 - 5 - w, y, text);
  EXPECT_EQ(got, grab(&Game_window_canvases[0], r));
}

TEST_F(Gauges, TheReticleShowsWhatIsReadyToFire) {
  struct reticle_case {
    const char* name;
    int primary_ready, quad, energy;
    int secondary, secondary_ready, toggle;
    reticle_state want;
  };
  // The wanted values are cross, primary and secondary. Without energy a laser whose time has come
  // still counts as not ready. The toggle picks the side of the next missile, 0 giving state 2 and
  // 1 giving state 1. A mine has two states of its own, 4 when ready and 3 when not, and both
  // light the cross.
  const reticle_case cases[] = {
      {"laser ready", 1, 0, 100, 0, 0, 0, {1, 1, 0}},
      {"quad lasers", 1, 1, 100, 0, 0, 0, {1, 2, 0}},
      {"no energy", 1, 0, 0, 0, 0, 0, {0, 0, 0}},
      {"missile from the left", 0, 0, 100, 0, 1, 0, {1, 0, 2}},
      {"missile from the right", 0, 0, 100, 0, 1, 1, {1, 0, 1}},
      {"mine ready", 0, 0, 100, 2, 1, 0, {1, 0, 4}},
      {"mine not ready lights the cross", 0, 0, 100, 2, 0, 0, {1, 0, 3}},
      {"nothing ready", 0, 0, 100, 0, 0, 0, {0, 0, 0}},
  };
  GameTime = 10 * F1_0;
  for (const reticle_case& c : cases) {
    player& p = Player_records[0];
    p.energy = i2f(c.energy);
    p.flags = c.quad ? PLAYER_FLAG_QUAD_LASERS : 0;
    p.secondary_weapon_flags = 1 | (1 << SECONDARY_SLOT_PROXIMITY_BOMB);
    p.secondary_ammo[0] = p.secondary_ammo[SECONDARY_SLOT_PROXIMITY_BOMB] = 4;
    // A fire time equal to the clock already counts as ready; one second ahead does not.
    Next_primary_fire_time = c.primary_ready ? GameTime : GameTime + F1_0;
    Next_secondary_fire_time = c.secondary_ready ? GameTime : GameTime + F1_0;
    Secondary_weapon_selected = static_cast<uint8_t>(c.secondary);
    Missile_gun_toggle = c.toggle;
    const reticle_state s = reticle_state_now();
    EXPECT_EQ(s.cross, c.want.cross) << c.name;
    EXPECT_EQ(s.primary, c.want.primary) << c.name;
    EXPECT_EQ(s.secondary, c.want.secondary) << c.name;
  }
  Missile_gun_toggle = 0;
}

TEST_F(Gauges, TheReticleIsCentredOnTheView) {
  // In every state, large and small, in both art resolutions: what the
  // reticle draws is mirrored about the view's centre column, and the cross
  // crosses at the centre, where the guns aim.
  struct {
    int primary_ready, quad, secondary, secondary_ready, toggle;
  } states[] = {
      {0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 1, 0, 1, 1}, {0, 0, 2, 1, 0}, {0, 0, 2, 0, 0}};
  GameTime = 10 * F1_0;
  // An odd size, 201 x 121, has a true middle column at 100, while the 320 wide window takes 160
  // as its centre. Both have to come out mirrored.
  canvas* small = canvas_create(201, 121);
  for (int hires = 0; hires < 2; hires++)
    for (canvas* cv : {&Game_window_canvases[0], small})
      for (const auto& st : states) {
        player& p = Player_records[0];
        p.flags = st.quad ? PLAYER_FLAG_QUAD_LASERS : 0;
        p.secondary_weapon_flags = 1 | (1 << SECONDARY_SLOT_PROXIMITY_BOMB);
        p.secondary_ammo[0] = p.secondary_ammo[SECONDARY_SLOT_PROXIMITY_BOMB] = 4;
        Next_primary_fire_time = st.primary_ready ? GameTime : GameTime + F1_0;
        Next_secondary_fire_time = st.secondary_ready ? GameTime : GameTime + F1_0;
        Secondary_weapon_selected = static_cast<uint8_t>(st.secondary);
        Missile_gun_toggle = st.toggle;
        // Chooses between the two sets of reticle art without changing the canvas, so each set is
        // tried on both sizes. It is put back to 0 after the loops.
        Game_fonts_hires = hires;
        canvas_select(cv);
        fill(cv, 0);
        reticle_draw(0);
        const int cx = cv->bm.w / 2, cy = cv->bm.h / 2;
        const std::string where = std::string(hires ? "high" : "low") + " art, " +
                                  (cv == small ? "small" : "large") + ", state " +
                                  std::to_string(&st - states);
        int drawn = 0, unmirrored = 0;
        for (int y = 0; y < cv->bm.h; y++)
          for (int x = 0; x < cv->bm.w; x++) {
            if (!pixel(cv, x, y)) continue;
            drawn++;
            // Column x has its mirror at 2 * cx - x: with cx 160, a pixel at 150 needs one at 170.
            // A mirror beyond the right edge counts as missing, which also keeps the read inside
            // the row.
            unmirrored += 2 * cx - x >= cv->bm.w || !pixel(cv, 2 * cx - x, y);
          }
        EXPECT_GT(drawn, 0) << where;
        EXPECT_EQ(unmirrored, 0) << where;
        // The four neighbours of the centre are tested and not the centre itself, so a cross with
        // an open middle passes as well.
        EXPECT_TRUE(pixel(cv, cx, cy - 1) && pixel(cv, cx, cy + 1)) << where;
        EXPECT_TRUE(pixel(cv, cx - 1, cy) && pixel(cv, cx + 1, cy)) << where;
      }
  Game_fonts_hires = 0;
  Missile_gun_toggle = 0;
  canvas_free(small);
}

TEST_F(Gauges, TheLockWarningBeepsEveryDistanceOver256Seconds) {
  // The wait is the distance over 256, held between 1/16 and 1/2 second, and has to be exceeded,
  // not just reached. Distance 48 gives 3/16 s, which is 12 frames of 1/64, so the beep comes on
  // the 13th. Distance 4 is held at 4 frames and 1000 at 32.
  const struct {
    double distance;
    int frames;  // of 1/64 s between beeps
  } cases[] = {{4.0, 5}, {16.0, 5}, {48.0, 13}, {128.0, 33}, {1000.0, 33}};
  Last_frame_time = F1_0 / 64;
  for (const auto& c : cases) {
    Player_records[0].homing_object_dist = fl2f(c.distance);
    GameTime = 0;
    Homing_beep_time[0] = 0;
    Sounds.clear();
    std::vector<int> at;
    for (int f = 1; f <= 200; f++) {
      GameTime = f * (F1_0 / 64);
      const size_t before = Sounds.size();
      homing_warning_beep();
      if (Sounds.size() > before) at.push_back(f);
    }
    ASSERT_GE(at.size(), 3u) << c.distance;
    // Compares the gaps between beeps; the first beep has none before it.
    for (size_t i = 1; i < at.size(); i++) EXPECT_EQ(at[i] - at[i - 1], c.frames) << c.distance;
    for (const int s : Sounds) EXPECT_EQ(s, SOUND_HOMING_WARNING);
  }
  // None with nothing locked on, in the exit sequence or while dead.
  Sounds.clear();
  GameTime = 100 * F1_0;
  Player_records[0].homing_object_dist = -F1_0;
  homing_warning_beep();
  // From here on something is locked on, so the silence below is due to the exit sequence and then
  // to the player's death alone. The beep time was left far behind the clock, so the wait is over
  // in each case.
  Player_records[0].homing_object_dist = 10 * F1_0;
  Endlevel_state = 1;
  homing_warning_beep();
  Endlevel_state = ENDLEVEL_NONE;
  Player_is_dead = 1;
  homing_warning_beep();
  Player_is_dead = 0;
  EXPECT_TRUE(Sounds.empty());
  // A clock that went back (a new level) counts from 0.
  Homing_beep_time[0] = 500 * F1_0;
  // The last beep lies 499 seconds in the future. Waiting for the clock to pass it would silence
  // the warning for that long.
  GameTime = F1_0;
  homing_warning_beep();
  EXPECT_EQ(Sounds.size(), 1u);
}

TEST_F(Gauges, TheLockTextStaysAboveAViewBoxOnlyWhileItIsDrawn) {
  Cockpit_mode = COCKPIT_FULL_SCREEN;
  Player_records[0].homing_object_dist = 10 * F1_0;
  GameTime = 0x4000;
  canvas_select(&Game_window_canvases[0]);
  hud_font_select();
  Line_spacing = Current_canvas->cur_font->height + Current_canvas->cur_font->height / 4;
  // The topmost row with a pixel other than 0, which is why the canvas is filled with 0 before
  // each drawing.
  auto first_row = [&] {
    for (int y = 0; y < 200; y++)
      if (differing(&Game_window_canvases[0], 0, {0, y, 319, y}) > 0) return y;
    return -1;
  };
  const int fh = Current_canvas->cur_font->height;
  Cockpit_window_kind[0] = 3;
  Cockpit_view_rects[0] = {100, 150, 53, 44, 0, 0};
  fill(&Game_window_canvases[0], 0);
  hud_gauge_homing_text();
  const int free_y = first_row();
  // A view is set for the window, but its box is not marked as drawn, so the text keeps to the
  // bottom line. The first inked row may lie below the line's top, as glyphs can have blank rows
  // above them; hence a range of one font height.
  EXPECT_GE(free_y, 200 - Line_spacing);
  EXPECT_LT(free_y, 200 - Line_spacing + fh);
  Cockpit_view_rects[0].full_screen_shown = 1;
  fill(&Game_window_canvases[0], 0);
  hud_gauge_homing_text();
  const int above = first_row();
  // The box begins at row 150, and the text now stands one line above that instead of one line
  // above the screen's end.
  EXPECT_GE(above, 150 - Line_spacing);
  EXPECT_LT(above, 150 - Line_spacing + fh);
  Cockpit_window_kind[0] = 0;
  Cockpit_view_rects[0] = {};
}

TEST_F(Gauges, StaticPlaysOnceAndAFrameOfNoWidthEndsIt) {
  ASSERT_GT(Num_vclips, VCLIP_MONITOR_STATIC);
  const vclip& clip = Video_clips[VCLIP_MONITOR_STATIC];
  ASSERT_GT(clip.play_time, 0);
  frame();
  cockpit_view_window_render(1, nullptr, 0, VIEW_KIND_STATIC, nullptr);
  Cockpit_window_kind[1] = VIEW_KIND_STATIC;
  Weapon_box_static_time[1] = 0;
  fill(page(), 77);
  frame();
  const gauge_box& box = Gauge_boxes[0][GAUGE_BOX_COCKPIT_SECONDARY];
  EXPECT_GT(differing(page(), 77, {box.left, box.top, box.right, box.bottom}), 0);
  // Starts at 1 for the frame already drawn above. The limit of 1000 ends the loop if the static
  // never stops.
  int frames = 1;
  while (Cockpit_window_kind[1] == VIEW_KIND_STATIC && frames < 1000) {
    frame();
    frames++;
  }
  // Thirty frames to the second, plus the one in which the time passes the clip's length: half a
  // second of static would take 15 + 1 frames.
  EXPECT_EQ(frames, f2i(clip.play_time * 30) + 1);
  // A bad frame of width 0 tiles nothing.
  bitmap& bm = Piggy_bitmaps[clip.frames[0]];
  // Kept because the width is changed in the shared bitmap table and other tests use the same
  // clip.
  const int16_t w = bm.w;
  piggy_make_bitmap_resident(clip.frames[0]);
  bm.w = 0;
  Cockpit_window_kind[1] = VIEW_KIND_STATIC;
  Weapon_box_static_time[1] = 0;
  // Tiling goes across the box in steps of the picture's width, and a width of 0 would make no
  // headway, so the point is that this call returns.
  frame();
  bm.w = w;
  Cockpit_window_kind[1] = 0;
}

TEST_F(Gauges, AGaugePictureOfAnotherSizeIsDrawnCutToItsCanvas) {
  const bitmap_ref saved = Gauge_bitmaps[GAUGE_ENERGY_LEFT];
  Gauge_bitmaps[GAUGE_ENERGY_LEFT] = Gauge_bitmaps[GAUGE_SHIELD_0];  // 32 x 32 for 64 x 8
  gauge_canvases_create();
  // Rows 8 to 31 of the substitute have no place in the canvas. Drawing has to drop them, or they
  // would be written beyond its pixels.
  gauge_cockpit_energy(50);
  EXPECT_EQ(Gauge_canvases[GAUGE_CANVAS_ENERGY_LEFT]->bm.h, 8);
  Gauge_bitmaps[GAUGE_ENERGY_LEFT] = saved;
}

TEST_F(Gauges, AScreenModeChangeRemakesTheCanvasesBeforeDrawing) {
  frame();
  ASSERT_NE(Gauge_canvases[0], nullptr);
  EXPECT_EQ(Gauge_canvases[GAUGE_CANVAS_NUMBERS]->bm.w, 19);
  // A high-resolution mode on a 320 x 200 page keeps the low layout.
  Screen_mode_index = 3;
  frame();
  // The layout follows the page's size as well as the mode: 320 x 200 has no room for the large
  // gauges, so the canvas for the numbers stays 19 wide.
  EXPECT_EQ(gauges_hires(), 0);
  EXPECT_EQ(Gauge_canvases[GAUGE_CANVAS_NUMBERS]->bm.w, 19);
  Screen_mode_index = 0;
}

TEST_F(Gauges, TheBombCountRedrawsWhenItsKindChanges) {
  Player_records[0].secondary_weapon_flags =
      (1 << SECONDARY_SLOT_PROXIMITY_BOMB) | (1 << SECONDARY_SLOT_SMART_MINE);
  Player_records[0].secondary_ammo[SECONDARY_SLOT_PROXIMITY_BOMB] = 5;
  Player_records[0].secondary_ammo[SECONDARY_SLOT_SMART_MINE] = 5;
  Secondary_key_prefers_super[SECONDARY_SLOT_PROXIMITY_BOMB] = 0;
  // Two frames are needed, because after a reset the bomb count settles with the second one.
  frame();
  frame();
  EXPECT_EQ(gauge_cache().bomb_count_shown, 5);
  Secondary_key_prefers_super[SECONDARY_SLOT_PROXIMITY_BOMB] = 1;
  fill(page(), 77);
  frame();
  // The count is 5 for either kind, so the number alone would not show a change. The cache stores
  // it negated for the other kind, and 5 against -5 triggers the redraw.
  EXPECT_EQ(gauge_cache().bomb_count_shown, -5);
  EXPECT_GT(differing(page(), 77, {275, 186, 319, 199}), 0);
  Secondary_key_prefers_super[SECONDARY_SLOT_PROXIMITY_BOMB] = 0;
}

TEST_F(Gauges, TheKitHasTheGaugesTextsSoundsAndNarrowOne) {
  for (const int t : {10, 18, 19, 27, 29, 213, 222, 225, 226, 327, 328, 330, 536})
    EXPECT_GT(std::strlen(Game_text[t]), 0u) << "text " << t;
  for (int t = 124; t <= 143; t++) EXPECT_GT(std::strlen(Game_text[t]), 0u) << "text " << t;
  for (int t = 541; t <= 545; t++) EXPECT_GT(std::strlen(Game_text[t]), 0u) << "text " << t;
  // A result below 0 would mean that the kit has no sound for the warning.
  EXPECT_GE(sound_resolve_index(SOUND_HOMING_WARNING), 0);
  // The small font and its high-resolution twin: 132 is a '1' narrower
  // than the digits' common width.
  for (const int f : {8, 9}) {
    ASSERT_NE(Game_fonts[f], nullptr);
    canvas_set_font(Game_fonts[f]);
    int one = 0, narrow = 0, advance = 0;
    font_char_width('1', 0, &one, &advance);
    font_char_width(132, 0, &narrow, &advance);
    EXPECT_GT(narrow, 0) << "font " << f;
    EXPECT_LT(narrow, one) << "font " << f;
  }
}

TEST_F(Gauges, TheCloakDarkensTheShipIn33StepsAndPulsesFrom27Seconds) {
  const bitmap* ship = gauge_picture(GAUGE_SHIP_0);
  ASSERT_NE(ship, nullptr);
  const rect r = {151, 160, 151 + ship->w - 1, 160 + ship->h - 1};
  // One fade step per frame, so the number of frames below equals the number of levels passed.
  Last_frame_time = CLOAK_FADE_STEP_TIME;
  frame();
  EXPECT_EQ(Cloak_fade_level, CLOAK_FADE_FULL);
  player& p = Player_records[0];
  p.flags = PLAYER_FLAG_CLOAKED;
  p.cloak_time = GameTime;
  int frames = 0;
  while (Cloak_fade_level > 0 && frames < 100) {
    frame();
    frames++;
  }
  EXPECT_EQ(frames, 33);
  EXPECT_EQ(Cloak_fade_step, 0);
  // Nothing is drawn while it stays dark, until 27.0 s of the cloak; then
  // it rises and falls by 2 a step.
  fill(page(), 77);
  // The clock is set by hand and the gauges are drawn without frame(), which would add a step to
  // the time.
  GameTime = p.cloak_time + 26 * F1_0;
  gauges_draw_cockpit();
  EXPECT_EQ(differing(page(), 77, r), 0);
  GameTime = p.cloak_time + 27 * F1_0;
  std::vector<int> levels;
  for (int f = 0; f < 40; f++) {
    frame();
    levels.push_back(Cloak_fade_level);
  }
  // Rising by 2, the level is 32 after 16 frames; the 17th must stop at 33 and not reach 34, which
  // the check of the highest level covers. Forty frames are enough to see it fall again.
  EXPECT_EQ(levels[0], 2);
  EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), CLOAK_FADE_FULL);
  EXPECT_LT(levels.back(), CLOAK_FADE_FULL) << "falling again";
  // The cloak ends: the ship is shown in full at once.
  p.flags = 0;
  frame();
  EXPECT_EQ(Cloak_fade_level, CLOAK_FADE_FULL);
  canvas* cv = canvas_create(320, 200);
  canvas* was = Current_canvas;
  canvas_select(cv);
  bitmap_draw_clipped(r.x0, r.y0, ship);
  canvas_select(was);
  // Full light is row 33 of the fade table; colour 255 stays transparent.
  std::vector<uint8_t> want = grab(cv, r), got = grab(page(), r);
  // The table has 256 entries per light level, so level * 256 + colour finds the shaded colour.
  // Where the ship is transparent the page shows what was there before, so those pixels are made
  // equal in both.
  for (size_t i = 0; i < want.size(); i++)
    if (want[i] == 255)
      got[i] = 255;
    else
      want[i] = Fade_table[CLOAK_FADE_FULL * 256 + want[i]];
  EXPECT_EQ(got, want);
  canvas_free(cv);
}

TEST_F(Gauges, TheStatusBarScoreHasItsLabelOnceAndThePointsAddedFadeAndClear) {
  Cockpit_mode = COCKPIT_STATUS_BAR;
  Player_records[0].score = 4321;
  frame();
  const rect label = {237, 158, 270, 164}, number = {271, 158, 301, 164},
             added = {237, 165, 301, 171};
  EXPECT_GT(differing(page(), 77, label), 0);
  fill(page(), 77);
  Player_records[0].score = 4400;
  frame();
  EXPECT_EQ(differing(page(), 77, label), 0) << "the label stays";
  EXPECT_GT(differing(page(), 77, number), 0);
  // Points added: bright green, then dimmer, then the row is cleared.
  Score_added[0] = Score_added[1] = 79;
  // The time left is set to 2.0, then 0.6, then 0.05 seconds, and each frame takes 0.1. The last
  // one therefore runs out within its frame, which zeroes the points and clears the row.
  Score_added_time = 2 * F1_0;
  Last_frame_time = F1_0 / 10;
  auto has_colour = [&](int colour) {
    for (int y = added.y0; y <= added.y1; y++)
      for (int x = added.x0; x <= added.x1; x++)
        if (pixel(page(), x, y) == colour) return true;
    return false;
  };
  frame();
  EXPECT_TRUE(has_colour(palette_closest_color(0, 62, 0)));
  Score_added_time = F1_0 / 2 + F1_0 / 10;
  frame();
  EXPECT_TRUE(has_colour(palette_closest_color(0, 40, 0)));
  Score_added_time = F1_0 / 20;
  frame();
  EXPECT_EQ(Score_added[0], 0);
  EXPECT_EQ(differing(page(), black(), {285, added.y0, 301, added.y1}), 0);
  Score_added[1] = 0;
  Score_added_time = 0;
}

// The real program: a new game (in the full-screen mode a new pilot has),
// F3 to the full cockpit, F3 to the status bar. In the frames of each mode
// the cockpit picture stands around the 3D view, and its gauges are drawn
// over it: the weapon boxes, the shield picture, the energy and the keys
// differ from the bare picture.
TEST_F(Gauges, TheRealProgramDrawsTheGaugesOverTheCockpitAndTheStatusBar) {
  ASSERT_TRUE(kitscene::load_level("k2kit-1.rl2"));
  const uint8_t* palette = Game_palette;
  std::vector<uint8_t> bare(320 * 200, 0);
  // Builds what the display would show with the cockpit picture alone, as the reference for the
  // program's frames. The status bar's picture stands on the page's lower edge, at 200 less its
  // height. Without a picture the frame is empty, which the assertions below catch.
  auto bare_frame = [&](int mode) {
    std::fill(bare.begin(), bare.end(), 0);
    canvas cv;
    canvas_init(&cv, bare.data(), BITMAP_LINEAR, 320, 200);
    canvas* was = Current_canvas;
    canvas_select(&cv);
    const bitmap* picture = cockpit_picture(mode);
    if (picture) bitmap_draw_masked(0, mode == COCKPIT_STATUS_BAR ? 200 - picture->h : 0, picture);
    canvas_select(was);
    return picture ? device_frames::shown_on_device(bare.data(), 320, palette)
                   : device_frames::frame{};
  };
  const device_frames::frame cockpit = bare_frame(COCKPIT_FULL),
                             bar = bare_frame(COCKPIT_STATUS_BAR);
  ASSERT_FALSE(cockpit.empty());
  ASSERT_FALSE(bar.empty());
  // Device pixels by the page rectangle they show.
  int rows[DEVICE_HEIGHT], cols[DEVICE_WIDTH];
  // For each row and column of the device, gives the page row or column shown there. This is what
  // lets rectangles in page coordinates be found again in the larger device frame.
  display_pattern(320, 200, rows, cols);
  auto pixels_of = [&](const std::vector<rect>& rs) {
    std::vector<size_t> out;
    for (int y = 0; y < DEVICE_HEIGHT; y++)
      for (int x = 0; x < DEVICE_WIDTH; x++)
        for (const rect& r : rs)
          if (cols[x] >= r.x0 && cols[x] <= r.x1 && rows[y] >= r.y0 && rows[y] <= r.y1) {
            out.push_back(static_cast<size_t>(y * DEVICE_WIDTH + x));
            // A pixel in two overlapping rectangles is listed once, so it does not weigh double in
            // the shares.
            break;
          }
    return out;
  };
  auto share_equal = [](const device_frames::frame& a, const device_frames::frame& b,
                        const std::vector<size_t>& at) {
    size_t n = 0;
    for (const size_t i : at) n += a[i] == b[i];
    // An empty list gives 0.0, which avoids a division by zero and means that no pixels never pass
    // for a match.
    return at.empty() ? 0.0 : static_cast<double>(n) / static_cast<double>(at.size());
  };
  // The panels beside the gauges, and the gauges: weapon boxes, shields,
  // keys (full cockpit); weapon boxes, energy, shields, keys (status bar).
  const std::vector<size_t> cockpit_panel = pixels_of({{0, 140, 60, 150}, {264, 140, 319, 150}});
  const std::vector<size_t> cockpit_gauges = pixels_of(
      {{64, 154, 120, 192}, {203, 154, 262, 192}, {146, 155, 177, 186}, {272, 152, 285, 182}});
  const std::vector<size_t> bar_panel = pixels_of({{226, 152, 236, 199}, {303, 152, 319, 199}});
  const std::vector<size_t> bar_gauges = pixels_of({{35, 154, 88, 195},
                                                    {170, 154, 223, 188},
                                                    {98, 153, 113, 181},
                                                    {123, 163, 154, 194},
                                                    {11, 153, 20, 199}});

  kvx_test::scratch_dir root;
  // Types a pilot's name, enters the game through the menus and waits, then presses F3 twice with
  // 1.5 seconds in each mode, and leaves the game and the program. The waits are what produces
  // enough frames to count below.
  const std::string keys =
      "kvx<ENTER><ENTER><ENTER><ENTER><WAIT 2000><F3><WAIT 1500><F3><WAIT 1500><ESC><WAIT "
      "500><ENTER><WAIT 500>q<ENTER>";
  const kvx_test::command_result r = kvx_test::run_kvx_on_kit(root, keys);
  ASSERT_EQ(r.status, 0) << r.out << kvx_test::read_file(root.file("stdout.txt"));
  const auto frames = device_frames::read_frames(root.path);
  int cockpit_frames = 0, bar_frames = 0;
  for (const device_frames::frame& f : frames) {
    // share_equal uses the same index in both frames, so frames of any other size are passed over.
    if (f.size() != cockpit.size()) continue;
    // The panels hold no gauges, so they tell which mode a frame belongs to whatever the gauges
    // show. In the gauges' own rectangles less than 70 percent may still equal the bare picture.
    if (share_equal(f, cockpit, cockpit_panel) > 0.9) {
      cockpit_frames++;
      EXPECT_LT(share_equal(f, cockpit, cockpit_gauges), 0.7) << "cockpit frame " << cockpit_frames;
    } else if (share_equal(f, bar, bar_panel) > 0.9) {
      bar_frames++;
      EXPECT_LT(share_equal(f, bar, bar_gauges), 0.7) << "status-bar frame " << bar_frames;
    }
  }
  // Without a minimum number of recognised frames the loop would succeed even if none matched
  // either mode.
  EXPECT_GT(cockpit_frames, 20);
  EXPECT_GT(bar_frames, 20);
  Cockpit_mode = COCKPIT_FULL_SCREEN;
}

}  // namespace
