/*
 * Draws textured full-screen quads through the Direct3D 8 fixed-function pipeline. The passes
 * share one shape: leave early without a device, apply 2D preset 1, set the common states and
 * texture stages, draw a strip from stack memory, unbind the texture and apply preset 2. The order
 * matters, because the states set here are meant to override the preset and the stage helper's
 * defaults. The screen module adds a placement taken from g_screen_module and brightness stages
 * around its draw.
 */
#include "graphics/renderer/screen_passes.h"

#include <cmath>

#include "graphics/device/frame_layer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_effects.h"
#include "graphics/device/screen_state.h"

using namespace plat;

ScreenModuleState g_screen_module;

namespace {

// Largest difference, in pixels, at which the scaled scene still counts as the same size as the
// back buffer.
constexpr float kScaleMatch = 0.0001f;

// The field order must follow the vertex format XYZRHW, DIFFUSE, TEX1, as the draw calls pass this
// struct's size as the stride.
struct QuadVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

// Four texture coordinate sets, one per blur sample.
struct BlurVertex {
  // Laid out for XYZRHW, DIFFUSE, TEX4. The format and stride stay the same when a pass uses fewer
  // than four sets.
  float x, y, z, rhw;
  D3DCOLOR colour;
  float uv[4][2];
};

Direct3DDevice8* dev() { return get_d3d_device(); }

void screen_rect(float* w, float* h) {
  *w = static_cast<float>(backbuffer_width());
  *h = static_cast<float>(backbuffer_height());
}

// Shifts the quad by half a pixel because Direct3D 8 puts pixel centres on whole coordinates;
// without it texels would be sampled at their edges and blur. For a width of 640 the quad runs
// from -0.5 to 639.5. u and v are the far texture coordinates, so values below 1 show just the top
// left part. The caller must have checked the device.
void draw_quad(float z, D3DCOLOR colour, float u, float v) {
  float w, h;
  screen_rect(&w, &h);
  const QuadVertex q[4] = {{-0.5f, -0.5f, z, 1.0f, colour, 0.0f, 0.0f},
                           {w - 0.5f, -0.5f, z, 1.0f, colour, u, 0.0f},
                           {-0.5f, h - 0.5f, z, 1.0f, colour, 0.0f, v},
                           {w - 0.5f, h - 0.5f, z, 1.0f, colour, u, v}};
  dev()->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  dev()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(QuadVertex));
}

// The states every full-screen pass shares.
void pass_states(Direct3DDevice8* d) {
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_FOGENABLE, 0);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  if (has_stencil()) d->SetRenderState(D3DRS_STENCILENABLE, 0);
}

void stage(Direct3DDevice8* d, std::uint32_t s, Direct3DTexture8* texture, D3DTEXTUREOP op) {
  d->SetTexture(s, texture);
  // Stage s reads coordinate set s, which is why blur_copy has to move its samples into the low
  // sets.
  d->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, s);
  d->SetTextureStageState(s, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  d->SetTextureStageState(s, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  d->SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(s, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(s, D3DTSS_MIPFILTER, D3DTEXF_NONE);
  d->SetTextureStageState(s, D3DTSS_COLOROP, op);
  d->SetTextureStageState(s, D3DTSS_ALPHAOP, op);
  if (op == D3DTOP_MULTIPLYADD) {
    // current + texture x vertex colour
    d->SetTextureStageState(s, D3DTSS_COLORARG0, D3DTA_CURRENT);
    d->SetTextureStageState(s, D3DTSS_ALPHAARG0, D3DTA_CURRENT);
  }
  d->SetTextureStageState(s, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(s, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(s, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(s, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

// Disables stage s and those above it, and drops their textures so that no earlier binding
// lingers.
void stages_off_from(Direct3DDevice8* d, std::uint32_t s) {
  for (; s < kMaxTextureStages; ++s) {
    d->SetTextureStageState(s, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(s, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetTexture(s, nullptr);
  }
}

}  // namespace

void draw_fullscreen_quad(Direct3DTexture8* texture, float u, float v, D3DCOLOR colour, int blend) {
  Direct3DDevice8* d = dev();
  if (!d) return;
  set_2d_render_preset(1);
  pass_states(d);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? 1 : 0);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  stage(d, 0, texture, D3DTOP_MODULATE);
  // Replaces the alpha setup made by stage(): alpha comes from the vertex colour alone, so with
  // blending on, the colour's alpha is the opacity of the whole quad and the texture's alpha is
  // ignored.
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  stages_off_from(d, 1);
  draw_quad(0.0f, colour, u, v);
  d->SetTexture(0, nullptr);  // render targets must not stay bound through a device loss
  set_2d_render_preset(2);
}

void draw_depth_quad(Direct3DTexture8* texture, float u, float v, float z) {
  Direct3DDevice8* d = dev();
  if (!d) return;
  set_2d_render_preset(1);
  pass_states(d);
  // The depth-enable state is not set here, unlike in the other passes, so z is treated as the
  // preset leaves it.
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  // Selects the texture alone, so the white vertex colour has no effect.
  stage(d, 0, texture, D3DTOP_SELECTARG1);
  stages_off_from(d, 1);
  draw_quad(z, 0xffffffffu, u, v);
  d->SetTexture(0, nullptr);
  set_2d_render_preset(2);
}

int blur_copy(Direct3DTexture8* source, float u, float v, D3DCOLOR colour, float radius) {
  Direct3DDevice8* d = dev();
  if (!d || !source) return 0;
  D3DSURFACE_DESC desc;
  source->GetLevelDesc(0, &desc);
  // The radius counts source texels: 1 on a texture 256 wide shifts u by 1/256.
  const float du = radius / static_cast<float>(desc.Width), dv = radius / static_cast<float>(desc.Height);
  const float offsets[4][2] = {{-du, -dv}, {du, -dv}, {-du, dv}, {du, dv}};
  float w, h;
  screen_rect(&w, &h);
  const float corner[4][4] = {{-0.5f, -0.5f, 0.0f, 0.0f},
                              {w - 0.5f, -0.5f, u, 0.0f},
                              {-0.5f, h - 0.5f, 0.0f, v},
                              {w - 0.5f, h - 0.5f, u, v}};
  BlurVertex q[4];
  for (int i = 0; i < 4; ++i) {
    q[i] = BlurVertex{corner[i][0], corner[i][1], 0.0f, 1.0f, colour, {}};
    for (int s = 0; s < 4; ++s) {
      q[i].uv[s][0] = corner[i][2] + offsets[s][0];
      q[i].uv[s][1] = corner[i][3] + offsets[s][1];
    }
  }
  set_2d_render_preset(1);
  pass_states(d);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX4);
  const std::uint32_t units = device_caps().MaxSimultaneousTextures;
  // Rounded down to a divisor of four, so the passes split the samples evenly: 8 units give one
  // pass of four, 3 units two passes of two, and 1 unit four passes.
  const std::uint32_t per_pass = units >= 4 ? 4 : units >= 2 ? 2 : 1;
  int passes = 0;
  for (std::uint32_t first = 0; first < 4; first += per_pass, ++passes) {
    // Each pass samples its share of the offsets on stages 0.. and adds
    // onto what the passes before it drew.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, first == 0 ? 0 : 1);
    BlurVertex pass[4];
    for (int i = 0; i < 4; ++i) {
      pass[i] = q[i];
      for (std::uint32_t s = 0; s < per_pass; ++s) {
        // Moves this pass's samples into the sets its stages read. With two per pass, the second
        // pass has first = 2 and copies sets 2 and 3 into 0 and 1.
        pass[i].uv[s][0] = q[i].uv[first + s][0];
        pass[i].uv[s][1] = q[i].uv[first + s][1];
      }
    }
    // Stage 0 starts the sum with texture times colour, and the later stages add their own product
    // to it.
    for (std::uint32_t s = 0; s < per_pass; ++s) stage(d, s, source, s == 0 ? D3DTOP_MODULATE : D3DTOP_MULTIPLYADD);
    stages_off_from(d, per_pass);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, pass, sizeof(BlurVertex));
  }
  stages_off_from(d, 1);
  d->SetTexture(0, nullptr);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  set_2d_render_preset(2);
  return passes;
}

// Requests the module, then puts offset and scale back to their defaults, so a placement must be
// set after this call.
void screen_module_create() {
  effect_module(kScreenModule).request = 1;
  g_screen_module = ScreenModuleState{};
  create_brightness_resources();
}

void screen_module_draw() {
  // The target is fetched before next_effect_pass() and drawn after it. The pass therefore
  // advances even when the early return below skips the draw.
  RenderTarget* scene = effect_target_in_use();
  next_effect_pass();
  Direct3DDevice8* d = dev();
  if (!d || !scene || !scene->texture) return;
  const ScreenModuleState& m = g_screen_module;
  float W, H;
  screen_rect(&W, &H);
  // Offsets are fractions of a 512 x 448 area, and the scale works about the screen centre. With W
  // = 640, scale 0.5 and no offset, x0 is 160 and the quad spans 159.5 to 479.5.
  const float x0 = m.offset_x / 512.0f * W + (1.0f - m.scale_x) * W / 2.0f;
  const float y0 = m.offset_y / 448.0f * H + (1.0f - m.scale_y) * H / 2.0f;
  const float x1 = x0 - 0.5f + m.scale_x * W, y1 = y0 - 0.5f + m.scale_y * H;
  const QuadVertex q[4] = {{x0 - 0.5f, y0 - 0.5f, 0.0f, 1.0f, 0xffffffffu, 0.0f, 0.0f},
                           {x1, y0 - 0.5f, 0.0f, 1.0f, 0xffffffffu, 1.0f, 0.0f},
                           {x0 - 0.5f, y1, 0.0f, 1.0f, 0xffffffffu, 0.0f, 1.0f},
                           {x1, y1, 0.0f, 1.0f, 0xffffffffu, 1.0f, 1.0f}};
  D3DSURFACE_DESC desc;
  scene->texture->GetLevelDesc(0, &desc);
  // When the scaled scene matches the saved back buffer size on both axes, point sampling copies
  // texels exactly; otherwise linear filtering smooths the resize.
  const bool one_to_one =
      std::fabs(static_cast<float>(saved_backbuffer_width()) - static_cast<float>(desc.Width) * m.scale_x) <
          kScaleMatch &&
      std::fabs(static_cast<float>(saved_backbuffer_height()) - static_cast<float>(desc.Height) * m.scale_y) <
          kScaleMatch;
  set_2d_render_preset(1);
  pass_states(d);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  d->SetTexture(0, scene->texture);
  d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  const D3DTEXTUREFILTERTYPE filter = one_to_one ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
  d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  // At stage 0 the current colour is the vertex colour, here white, so the modulate leaves the
  // texture unchanged.
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  stages_off_from(d, 1);
  d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  // Comes after the stage setup, since stages_off_from(d, 1) would switch off any later stage it
  // enables, and is undone right after the draw.
  apply_brightness();
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(QuadVertex));
  reset_brightness_stages();
  d->SetTexture(0, nullptr);
  // Turns depth testing and stencil back on, as both were switched off for this draw.
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  if (has_stencil()) d->SetRenderState(D3DRS_STENCILENABLE, 1);
  set_2d_render_preset(2);
}
