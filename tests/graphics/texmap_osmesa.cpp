// The texture mapper against Mesa's software rasteriser (OSMesa): the same
// polygons drawn with a 64 x 64 coordinate texture (GL_NEAREST, GL_REPEAT)
// and with the light as a colour. Skipped where OSMesa is not installed.
#include <gtest/gtest.h>

#include "p3d_fixture.h"
#include "tmap_reference.h"

#ifdef KVX_HAVE_OSMESA
#include <GL/osmesa.h>

// The system library this test loads keeps some memory until exit: tell
// LeakSanitizer, also when the test runs without tools/test's settings.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\n"; }
#endif

using namespace p3d;

namespace {

constexpr int W = 320, H = 200;

#ifdef KVX_HAVE_OSMESA

// Owns the Mesa context and the buffer it renders into. Mesa writes straight to rgba, so the
// vector must keep its size and place while the context is current. A null ctx after construction
// means failure, and the caller has to test it before drawing.
struct mesa_frame {
  OSMesaContext ctx = nullptr;
  std::vector<uint8_t> rgba = std::vector<uint8_t>(static_cast<size_t>(W) * H * 4);
  GLuint texture = 0;
  mesa_frame() {
    ctx = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr);
    if (ctx == nullptr || !OSMesaMakeCurrent(ctx, rgba.data(), GL_UNSIGNED_BYTE, W, H)) {
      // A context that cannot be made current is released here and cleared, so the destructor does
      // not release it again.
      if (ctx) OSMesaDestroyContext(ctx);
      ctx = nullptr;
      return;
    }
    OSMesaPixelStore(OSMESA_Y_UP, 0);  // row 0 of the buffer is the top row
    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Neither depth nor winding may remove a polygon, as the mapper is given them one at a time.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Texel (c, r) is red 4c, green 4r.
    std::vector<uint8_t> tex(64 * 64 * 4);
    for (int r = 0; r < 64; r++)
      for (int c = 0; c < 64; c++) {
        uint8_t* t = &tex[static_cast<size_t>(r * 64 + c) * 4];
        // The largest value is 4 * 63 = 252, which fits a byte; dividing by 4 later gives the
        // texel number back.
        t[0] = static_cast<uint8_t>(4 * c);
        t[1] = static_cast<uint8_t>(4 * r);
        t[2] = 0;
        t[3] = 255;
      }
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter needs mipmaps, and only level 0 is uploaded, so without this
    // line the texture would be incomplete. Nearest also keeps neighbouring texel numbers from
    // being blended.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Replace keeps the vertex colour, which carries the light, from tinting the texels.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex.data());
  }
  ~mesa_frame() {
    if (ctx) {
      // The texture goes first, since deleting it needs the context.
      glDeleteTextures(1, &texture);
      OSMesaDestroyContext(ctx);
    }
  }
  // Textured (perspective-correct, w = Z) or lit (light as red, w = 1 so
  // that it is interpolated in screen space as the mapper does).
  void draw(const ref_polygon& p, bool textured) {
    // Cleared to full blue. Both kinds of drawing write blue 0, which is how covered() tells a
    // painted pixel from an empty one.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (textured)
      glEnable(GL_TEXTURE_2D);
    else
      glDisable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glBegin(GL_POLYGON);
    for (const ref_vertex& v : p.v) {
      // Projects to pixels, then the vertex call maps back to -1..1: X / Z = 0.5 gives sx = 240,
      // and 2 * 240 / 320 - 1 is 0.5 again. The factor w cancels in Mesa's division, so both
      // drawings cover the same place and differ only in interpolation.
      const double sx = W / 2.0 + v.X / v.Z * (W / 2.0), sy = H / 2.0 - v.Y / v.Z * (H / 2.0);
      const double w = textured ? v.Z : 1.0;
      glColor4d(v.l, 0, 0, 1);
      glTexCoord2d(v.u, v.v);
      glVertex4d((2 * sx / W - 1) * w, (1 - 2 * sy / H) * w, 0, w);
    }
    glEnd();
    // Rendering must be complete before the buffer is read.
    glFinish();
  }
  const uint8_t* px(int x, int y) const { return &rgba[static_cast<size_t>(y * W + x) * 4]; }
  bool covered(int x, int y) const { return px(x, y)[2] == 0; }
};

#endif

TEST(TexmapOsmesa, AgreesWithMesa) {
#ifndef KVX_HAVE_OSMESA
  GTEST_SKIP() << "OSMesa is not installed";
#else
  mesa_frame mesa;
  if (mesa.ctx == nullptr) GTEST_SKIP() << "no OSMesa context";
  coord_texture tex_u(0), tex_v(1);
  for (const char* variant : {"c", "fp"})
    for (const case_def& k : reference_cases()) {
      SCOPED_TRACE(std::string(k.name) + " " + variant);
      const ref_polygon rp = make_screen_polygon(W, H, k.screen, k.z, k.uv, k.light);
      // Mesa's coverage as a reference image for the row-end check.
      mesa.draw(rp, true);
      ref_image gl;
      gl.w = W;
      gl.h = H;
      gl.px.assign(static_cast<size_t>(W) * H, ref_pixel{});
      // Texel and light values are copied out because the second drawing overwrites the buffer
      // that held the first.
      std::vector<int> gl_u(W * H), gl_v(W * H), gl_l(W * H);
      for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
          gl.px[static_cast<size_t>(y) * W + x].covered = mesa.covered(x, y);
          gl_u[y * W + x] = mesa.px(x, y)[0] / 4;
          gl_v[y * W + x] = mesa.px(x, y)[1] / 4;
        }
      mesa.draw(rp, false);
      // Red has 255 steps for 32 light rows, about eight a row, so its rounding costs much less
      // than the one row allowed below.
      for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) gl_l[y * W + x] = ref_light_row(mesa.px(x, y)[0] / 255.0);

      for (int pass = 0; pass < 3; pass++) {
        // Needed in each pass: the light pass does not switch lighting on itself and relies on the
        // reset to undo the 0 set by the passes before it.
        reset_mapper_state();
        tmap_select_scanlines(variant);
        guarded_canvas c(W, H, 254);
        if (pass < 2) {
          fade_table_identity();
          Tmap_lighting_on = 0;
        } else {
          fade_table_light_rows();
        }
        draw_ref_polygon(c, rp, pass == 1 ? &tex_v.bm : &tex_u.bm);
        ASSERT_EQ(c.border_damage(), 0);
        std::vector<uint8_t> mine(static_cast<size_t>(W) * H);
        for (int y = 0; y < H; y++)
          for (int x = 0; x < W; x++) mine[static_cast<size_t>(y) * W + x] = c.at(x, y) != 254;
        expect_coverage(mine, gl, "pass " + std::to_string(pass));
        int worst = 0, compared = 0;
        for (int y = 0; y < H; y++)
          for (int x = 0; x < W; x++) {
            // Edge pixels that only one rasteriser paints are judged by the coverage check, not
            // here.
            if (!mine[static_cast<size_t>(y) * W + x] ||
                !gl.px[static_cast<size_t>(y) * W + x].covered)
              continue;
            const int got = c.at(x, y);
            const int want = pass == 0   ? gl_u[y * W + x]
                             : pass == 1 ? gl_v[y * W + x]
                                         : gl_l[y * W + x];
            const int d = pass < 2 ? texel_distance(got, want) : std::abs(got - want);
            worst = std::max(worst, d);
            compared++;
          }
        // Keeps a nearly empty overlap from passing with worst still at 0.
        EXPECT_GT(compared, 1000);
        EXPECT_LE(worst, 1) << "pass " << pass;
      }
    }
  reset_mapper_state();
#endif
}

}  // namespace
