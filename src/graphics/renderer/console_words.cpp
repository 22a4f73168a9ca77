// Console draw-state words, model pass words and the 3D clip rectangle.
//
// Game code describes alpha test, depth test, blending and texture
// addressing in the console's register layouts; these functions turn the
// words into device states. The console compares depth the other way round
// (greater is nearer), so its GEQUAL and GREATER become LESSEQUAL and LESS.
// The clip rectangle becomes the device viewport plus a projection override
// that cuts the 3D image to the rectangle instead of squeezing it.
#include "graphics/renderer/console_words.h"

#include "graphics/device/console_screen.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/render_camera.h"
#include "platform/d3dx8.h"

using namespace plat;

// Holds what the model setters record until apply_model_pass_words sends it. The apply functions
// for single words bypass this record and set device states at once.
ModelPassWords g_pass_words;
ClipRect g_clip_rect;

namespace {

constexpr std::uint32_t kAlphaCompare[8] = {D3DCMP_NEVER,        D3DCMP_ALWAYS,  D3DCMP_LESS,    D3DCMP_LESSEQUAL,
                                            D3DCMP_EQUAL,        D3DCMP_GREATEREQUAL, D3DCMP_GREATER, D3DCMP_NOTEQUAL};
constexpr std::uint32_t kDepthCompare[4] = {D3DCMP_NEVER, D3DCMP_ALWAYS, D3DCMP_LESSEQUAL, D3DCMP_LESS};

Direct3DDevice8* dev() { return get_d3d_device(); }

// Stencil writes follow depth writes, so a draw that must leave depth alone leaves stencil alone
// too. Callers check the device first, as this does not.
void depth_writes(bool on) {
  dev()->SetRenderState(D3DRS_ZWRITEENABLE, on ? 1 : 0);
  if (has_stencil()) dev()->SetRenderState(D3DRS_STENCILWRITEMASK, on ? 0xffffffffu : 0);
}

void depth_writes_and_stencil_on() {
  Direct3DDevice8* d = dev();
  if (!d) return;
  d->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  if (has_stencil()) d->SetRenderState(D3DRS_STENCILENABLE, 1);
}

// Projection times S gives the pixel a point has in the full viewport; the inverse of V turns that
// pixel back into clip space of the rectangle. With an unscaled 640-wide viewport and a rectangle
// from x 160 to 479, clip x 0.5 lands on pixel 480, and (480 - 320) / 160 = 1 is the rectangle's
// right edge.
void apply_clip_rect() {
  Direct3DDevice8* d = dev();
  const ClipRect& r = g_clip_rect;
  int w = backbuffer_width(), h = backbuffer_height();
  // Both corners are inclusive, hence the + 1: 160 to 479 is 320 pixels wide.
  D3DVIEWPORT8 vp{static_cast<std::uint32_t>(r.x0), static_cast<std::uint32_t>(r.y0),
                  static_cast<std::uint32_t>(r.x1 - r.x0 + 1), static_cast<std::uint32_t>(r.y1 - r.y0 + 1), 0.0f, 1.0f};
  if (d) d->SetViewport(&vp);
  // The corners are whole pixels, so w - 1.5 is first reached at w - 1, the last column. A
  // full-screen rectangle needs no override.
  if (r.x0 <= 0 && r.y0 <= 0 && r.x1 >= w - 1.5 && r.y1 >= h - 1.5) {
    set_projection_override(nullptr);
    set_frame_constants();
    return;
  }
  // S: clip space to pixels of the renderer's own viewport (scaled to the
  // back buffer); V: clip space of the rectangle to pixels.
  const int* rv = g_screen.viewport;
  float sx = static_cast<float>(w) / static_cast<float>(g_screen.screen_width);
  float sy = static_cast<float>(h) / static_cast<float>(g_screen.screen_height);
  float vw = static_cast<float>(rv[2]) * sx, vh = static_cast<float>(rv[3]) * sy;
  D3DXMATRIX s, v, v_inv, t, out;
  D3DXMatrixIdentity(&s);
  s.m[0][0] = vw / 2.0f;
  s.m[1][1] = -vh / 2.0f;
  s.m[3][0] = static_cast<float>(rv[0]) * sx + vw / 2.0f;
  s.m[3][1] = static_cast<float>(rv[1]) * sy + vh / 2.0f;
  float rw = static_cast<float>(vp.Width), rh = static_cast<float>(vp.Height);
  D3DXMatrixIdentity(&v);
  v.m[0][0] = rw / 2.0f;
  v.m[1][1] = -rh / 2.0f;
  v.m[3][0] = static_cast<float>(r.x0) + rw / 2.0f;
  v.m[3][1] = static_cast<float>(r.y0) + rh / 2.0f;
  // V can be inverted because set_clip_rect refuses crossed corners, which keeps rw and rh at 1 or
  // more.
  D3DXMatrixInverse(&v_inv, nullptr, &v);
  // The renderer's own device projection, without an earlier override.
  set_projection_override(nullptr);
  D3DXMATRIX projection = device_projection();
  D3DXMatrixMultiply(&t, &projection, &s);
  D3DXMatrixMultiply(&out, &t, &v_inv);
  set_projection_override(&out);
  set_frame_constants();
}

// Limits v to a pixel index from 0 to limit - 1; limit must be at least 1.
int clamp_to(int v, int limit) { return v < 0 ? 0 : v > limit - 1 ? limit - 1 : v; }

}  // namespace

// Bit 0 enables the test, bits 1 to 3 pick the comparison, bits 4 to 11 hold the reference and
// bits 12 and 13 the action on failure. That action matters only when the comparison is "never".
// The word also decides depth writes, so every path sets them and undoes what an earlier word
// left.
void apply_alpha_test_word(std::uint32_t w) {
  Direct3DDevice8* d = dev();
  if (!d) return;
  std::uint32_t compare = (w >> 1) & 7, fail = (w >> 12) & 3;
  if (!(w & 1)) {
    d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    depth_writes(true);
    return;
  }
  if (compare == 0 && (fail == 1 || fail == 3)) {
    // Colour only: nothing fails the test, but nothing writes depth.
    d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    depth_writes(false);
    return;
  }
  depth_writes(true);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  d->SetRenderState(D3DRS_ALPHAFUNC, kAlphaCompare[compare]);
  // The reference is doubled to fit the device's 0 to 255: 0x40 becomes 128 and 0x7f becomes 254.
  // From 0x80 up, bit 11 is set and the result is held at 255, since doubling would overflow the
  // range.
  d->SetRenderState(D3DRS_ALPHAREF, (w & 0x800) ? 255u : 2u * ((w >> 4) & 0xff));
}

// Bit 16 enables the test and bits 17 and 18 pick the comparison: 0x50000 enables it with index 2,
// less-equal. Depth writes are left to the alpha word.
void apply_depth_test_word(std::uint32_t w) {
  Direct3DDevice8* d = dev();
  if (!d) return;
  if (w & 0x10000) {
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d->SetRenderState(D3DRS_ZFUNC, kDepthCompare[(w >> 17) & 3]);
  } else {
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  }
}

void apply_test_word(std::uint32_t w) {
  apply_alpha_test_word(w);
  apply_depth_test_word(w);
}

void disable_depth_write() {
  if (dev()) depth_writes(false);
}

// Bits 0 and 1 address U, bits 2 and 3 address V; zero wraps and each other value clamps. Word 4
// therefore wraps U and clamps V.
void apply_clamp_word(std::uint32_t w) {
  Direct3DDevice8* d = dev();
  if (!d) return;
  d->SetTextureStageState(0, D3DTSS_ADDRESSU, (w & 3) == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
  d->SetTextureStageState(0, D3DTSS_ADDRESSV, ((w >> 2) & 3) == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
}

// '*' turns blending off, 'H' adds the source scaled by its alpha, and any other character gives
// ordinary alpha blending.
void apply_blend_char(char c) {
  Direct3DDevice8* d = dev();
  if (!d) return;
  if (c == '*') {
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    return;
  }
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, c == 'H' ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
}

// Marked as changed even when the word is the same, so the next apply sends it again over whatever
// a direct apply call has set meanwhile.
void set_model_alpha_test(std::uint32_t word) {
  g_pass_words.alpha_test = word;
  g_pass_words.alpha_test_changed = true;
}

void set_model_depth_test(std::uint32_t word) {
  g_pass_words.depth_test = word;
  g_pass_words.depth_test_changed = true;
}

void reset_model_alpha_test() { set_model_alpha_test(kAlphaTestDefault); }

// The depth word waits for the next apply_model_pass_words, while depth writes and stencil are
// switched on immediately.
void reset_model_depth_state() {
  set_model_depth_test(kDepthTestDefault);
  depth_writes_and_stencil_on();
}

void set_model_fog(int on) { g_pass_words.fog = on != 0; }

// Only the flag chooses the device cull mode; the value is just recorded.
void set_cull_override(std::uint32_t value, int flag) {
  g_pass_words.cull_override = value;
  g_pass_words.cull_mode = flag ? D3DCULL_CW : D3DCULL_NONE;
}

void clear_cull_override() {
  g_pass_words.cull_override = 0;
  g_pass_words.cull_mode = D3DCULL_CW;
}

// A fresh record has both changed flags set, so the next apply sends both default words.
void reset_model_pass_words() {
  g_pass_words = ModelPassWords{};
  depth_writes_and_stencil_on();
}

// Cull mode and fog are sent on every call, the two test words only when marked. Without a device
// the marks stay set, so the words are still pending for a later call.
void apply_model_pass_words() {
  Direct3DDevice8* d = dev();
  if (!d) return;
  d->SetRenderState(D3DRS_CULLMODE, g_pass_words.cull_mode);
  if (g_pass_words.alpha_test_changed) {
    apply_alpha_test_word(g_pass_words.alpha_test);
    g_pass_words.alpha_test_changed = false;
  }
  if (g_pass_words.depth_test_changed) {
    apply_depth_test_word(g_pass_words.depth_test);
    g_pass_words.depth_test_changed = false;
  }
  apply_model_fog();
}

void apply_model_fog() {
  if (dev()) dev()->SetRenderState(D3DRS_FOGENABLE, g_pass_words.fog ? 1 : 0);
}

// Takes inclusive console coordinates. Crossed corners are refused and the previous rectangle
// stays in force.
void set_clip_rect(int left, int top, int right, int bottom) {
  int w = backbuffer_width(), h = backbuffer_height();
  if (w <= 0 || h <= 0) return;
  ClipRect r;
  r.x0 = clamp_to(left * w / kConsoleScreenWidth, w);
  r.y0 = clamp_to(top * h / kConsoleScreenHeight, h);
  // Scaling right + 1 and then stepping back keeps neighbours seamless: from 512 to 640 pixels, 0
  // to 255 becomes 0 to 319 and 256 to 511 starts at 320.
  r.x1 = clamp_to(w * (right + 1) / kConsoleScreenWidth - 1, w);
  r.y1 = clamp_to(h * (bottom + 1) / kConsoleScreenHeight - 1, h);
  if (r.x1 < r.x0 || r.y1 < r.y0) return;
  if (r.x0 == g_clip_rect.x0 && r.y0 == g_clip_rect.y0 && r.x1 == g_clip_rect.x1 && r.y1 == g_clip_rect.y1) return;
  g_clip_rect = r;
  apply_clip_rect();
}

// Each half is a signed 16-bit coordinate, x low and y high, so 0xfff0 is read as -16 and then
// clamped to the screen edge.
void set_clip_rect_packed(std::uint32_t xy, std::uint32_t x1y1) {
  set_clip_rect(static_cast<std::int16_t>(xy & 0xffff), static_cast<std::int16_t>(xy >> 16),
                static_cast<std::int16_t>(x1y1 & 0xffff), static_cast<std::int16_t>(x1y1 >> 16));
}

void reset_clip_rect() { set_clip_rect(0, 0, 511, 447); }

// Corners of -1 never match a clamped rectangle, so the next accepted set_clip_rect is applied in
// full. Viewport and projection are not touched here.
void reset_clip_rect_record() {
  g_clip_rect = ClipRect{};
}
