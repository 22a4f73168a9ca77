// Frame layer and frame limiter.
//
// The frame layer starts the drawing side (device, screen set-up, presets,
// screen effects), sets the fixed default states before each frame and ends
// each frame: effects, present (or a skipped present), default states again
// and the limiter settings for the next frame.
//
// The limiter counts 1/60 s ticks on the nanosecond clock (the performance
// counter's stand-in, frequency 10^9). Deadlines advance by the exact
// quotient and remainder of frequency / rate, so 60 ticks take exactly one
// second. With a wait of n ticks set (set_limiter_wait_ticks), a late frame
// is made up by counting whole ticks without sleeping until a deadline lies
// in the future: the deadline stays on the grid, and the count (more than
// the wait) drives the shell's frame skip. With no wait set, a windowed
// frame paced by the frame-rate target waits for the next tick; when it is
// already past that tick, the deadline is re-based on the present (remainder
// cleared) and one tick is counted, so a slow frame is not followed by a
// burst of unpaced ones.
#include "graphics/device/frame_layer.h"

#include <algorithm>

#include "graphics/device/console_screen.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_effects.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/display_list.h"
#include "platform/system.h"

using namespace plat;

namespace {

constexpr std::uint64_t kCounterFrequency = 1000000000ull;
constexpr std::uint32_t kLimiterRate = 60;
constexpr std::uint32_t kNeutralFactor = 0xff808080u;
constexpr std::uint32_t kMaxSleepMs = 1000;

// Reset: init_frame_layer (per device life); the limiter clock by
// reset_frame_limiter (tests).
struct FrameLayerState {
  std::uint8_t clear_red = 0, clear_green = 0, clear_blue = 0, clear_alpha = 0;
  std::uint32_t frame_interval = 1;
  std::uint32_t logic_interval = 1;
  std::uint8_t initialised = 0;
  std::uint8_t default_states_set = 0;
  std::uint8_t skip_next_present = 0;
  std::uint32_t presented_frames = 0;
  std::uint32_t wait_ticks = 0;
  std::uint32_t ticks_counted = 0;
  std::uint64_t frequency = kCounterFrequency;
  std::uint64_t deadline = 0;
  std::uint64_t remainder = 0;
  float blend_level = 0.0f;
  std::uint32_t blend_colour = 0;
  std::uint32_t factor_colour = kNeutralFactor;
  std::uint8_t factor_mode = 0;
  std::uint8_t brightness_active = 0;
  std::uint8_t modulate2x_supported = 0;
};
FrameLayerState g_frame;

std::function<void(std::uint32_t)> g_sleep_override;

void limiter_sleep(std::uint32_t ms) {
  if (g_sleep_override)
    g_sleep_override(ms);
  else
    sleep_ms(ms);
}

struct StateValue {
  D3DRENDERSTATETYPE state;
  std::uint32_t value;
};
constexpr StateValue kDefaultRenderStates[] = {
    {D3DRS_ZENABLE, D3DZB_TRUE},     {D3DRS_ZWRITEENABLE, 1},      {D3DRS_ALPHATESTENABLE, 0},
    {D3DRS_CULLMODE, D3DCULL_NONE},  {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, {D3DRS_FOGENABLE, 0},
    {D3DRS_SPECULARENABLE, 0},       {D3DRS_ZBIAS, 0},             {D3DRS_STENCILENABLE, 0},
    {D3DRS_LIGHTING, 0},             {D3DRS_AMBIENT, 0},           {D3DRS_VERTEXBLEND, 0},
    {D3DRS_COLORWRITEENABLE, 0xf},   {D3DRS_BLENDOP, D3DBLENDOP_ADD},
};

struct StageValue {
  D3DTEXTURESTAGESTATETYPE state;
  std::uint32_t value;
};
constexpr StageValue kDefaultStageStates[] = {
    {D3DTSS_TEXCOORDINDEX, 0},
    {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
    {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP},
    {D3DTSS_ADDRESSW, D3DTADDRESS_WRAP},
    {D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
    {D3DTSS_MINFILTER, D3DTEXF_LINEAR},
    {D3DTSS_MIPFILTER, D3DTEXF_LINEAR},
    {D3DTSS_MIPMAPLODBIAS, 0},
    {D3DTSS_MAXMIPLEVEL, 0},
    {D3DTSS_MAXANISOTROPY, 1},
};
constexpr std::uint32_t kDefaultStageCount = 4;

}  // namespace

int console_screen_width() { return kConsoleScreenWidth; }
int console_screen_height() { return kConsoleScreenHeight; }

int get_frame_interval() { return static_cast<int>(g_frame.frame_interval); }
void set_frame_interval(int n) {
  g_frame.frame_interval = static_cast<std::uint32_t>(std::max(n, 0));
  g_frame.wait_ticks = g_frame.frame_interval;
}
int get_logic_interval() { return static_cast<int>(g_frame.logic_interval); }
void set_logic_interval(int n) { g_frame.logic_interval = static_cast<std::uint32_t>(std::max(n, 0)); }

void set_clear_color(int red, int green, int blue, int alpha) {
  g_frame.clear_red = static_cast<std::uint8_t>(red);
  g_frame.clear_green = static_cast<std::uint8_t>(green);
  g_frame.clear_blue = static_cast<std::uint8_t>(blue);
  g_frame.clear_alpha = static_cast<std::uint8_t>(alpha);
}

void clear_frame() {
  Direct3DDevice8* dev = get_d3d_device();
  if (!dev) return;
  std::uint32_t flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
  if (has_stencil()) {
    dev->SetRenderState(D3DRS_STENCILENABLE, 1);
    dev->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    dev->SetRenderState(D3DRS_STENCILWRITEMASK, 0xffffffffu);
    dev->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_ZERO);
    flags |= D3DCLEAR_STENCIL;
  }
  D3DCOLOR colour = 0xff000000u | static_cast<std::uint32_t>(g_frame.clear_red) << 16 |
                    static_cast<std::uint32_t>(g_frame.clear_green) << 8 | g_frame.clear_blue;
  dev->Clear(0, nullptr, flags, colour, 1.0f, 0);
}

void set_default_states() {
  Direct3DDevice8* dev = get_d3d_device();
  if (!dev) return;
  for (const StateValue& s : kDefaultRenderStates) dev->SetRenderState(s.state, s.value);
  for (std::uint32_t stage = 0; stage < kDefaultStageCount; ++stage)
    for (const StageValue& s : kDefaultStageStates) dev->SetTextureStageState(stage, s.state, s.value);
  D3DMATERIAL8 m;
  m.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  m.Ambient = {0.0f, 0.0f, 0.0f, 1.0f};
  m.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
  m.Emissive = {0.0f, 0.0f, 0.0f, 0.0f};
  m.Power = 0.0f;
  dev->SetMaterial(&m);
}

int init_frame_layer() {
  if (g_frame.initialised) return 0;
  g_frame.initialised = 1;
  g_frame.default_states_set = 1;
  g_frame.frame_interval = 1;
  set_backbuffer_size(640, 480);
  if (create_device() != 0) return 1;
  int w = backbuffer_width(), h = backbuffer_height();
  set_screen_size(w, h);
  set_viewport(0, 0, w, h);
  set_aspect(4.0f / 3.0f);
  set_fog_range(1000.0f, 13000.0f);
  set_fog_colour(0.0f, 1.0f, 0.0f);
  set_render_near_clip(32.0f);
  set_render_far_clip(13000.0f);
  set_screen_size(kConsoleScreenWidth, kConsoleScreenHeight);
  set_viewport(0, 0, kConsoleScreenWidth, 384);
  init_presets();
  set_default_states();
  clear_frame();
  start_effects();
  begin_effects_frame();
  return 0;
}

void shutdown_frame_layer() {
  shutdown_effects();
  release_presets();
  release_device();
  g_frame.initialised = 0;
}

void end_frame() {
  end_effects_frame();
  if (!g_frame.skip_next_present) {
    present_frame();
  } else {
    g_frame.skip_next_present = 0;
    set_model_drawing_suppressed(0);
    effects_skip_compose(0);
  }
  if (device_usable()) {
    set_default_states();
    g_frame.default_states_set = 1;
    begin_effects_frame();
    g_frame.wait_ticks = g_frame.frame_interval;
    set_frame_rate_target(0);
  }
}

std::uint32_t count_frame() { return ++g_frame.presented_frames; }

void skip_next_present() {
  g_frame.skip_next_present = 1;
  set_model_drawing_suppressed(1);
  effects_skip_compose(1);
}

int late_tick_count() { return static_cast<int>(g_frame.ticks_counted); }
void set_limiter_wait_ticks(int n) { g_frame.wait_ticks = static_cast<std::uint32_t>(std::max(n, 0)); }

int init_frame_clock() {
  g_frame.frequency = kCounterFrequency;
  g_frame.deadline = now_ns();
  g_frame.remainder = 0;
  return 0;
}

void frame_limiter() {
  FrameLayerState& f = g_frame;
  std::uint32_t rate = g_graphics.frame_rate_target;
  std::uint32_t n;
  bool catch_up = false;
  if (f.wait_ticks == 0) {
    if (is_fullscreen() || rate == 0) return;
    n = 1;
    catch_up = true;
  } else {
    n = f.wait_ticks;
    if (rate == 0) rate = kLimiterRate;
    n = std::min(n, rate);
  }
  std::uint32_t i = 0, sleeps = 0;
  for (;;) {
    if (i >= n && sleeps > 0) break;
    f.remainder += f.frequency;
    f.deadline += f.remainder / rate;
    f.remainder %= rate;
    std::uint64_t now = now_ns();
    if (now < f.deadline) {
      ++sleeps;
      std::uint64_t wait_ms = (f.deadline - now) * 1000 / f.frequency;
      if (wait_ms > 2) limiter_sleep(static_cast<std::uint32_t>(std::min<std::uint64_t>(wait_ms, kMaxSleepMs) - 1));
      while (now_ns() < f.deadline) limiter_sleep(0);
    } else if (catch_up) {
      // Already late with nothing to wait for: re-base on the present.
      f.deadline = now;
      f.remainder = 0;
      ++i;
      break;
    }
    ++i;
  }
  f.ticks_counted = i;
}

void set_frame_blend_level(float level) {
  g_frame.blend_level = level;
  int a = static_cast<int>(level * 255.0f);
  if (a > 0) g_frame.blend_colour = static_cast<std::uint32_t>(std::min(a, 255)) << 24 | 0x00ffffffu;
  EffectModule& m = effect_module(kBlendOverlayModule);
  m.request = m.enabled = a > 0 ? 1 : 0;
}

float get_frame_blend_level() { return g_frame.blend_level; }
std::uint32_t frame_blend_colour() { return g_frame.blend_colour; }

void set_brightness_factor(float r, float g, float b) {
  auto channel = [](float x) {
    int v = static_cast<int>(x * 128.0f);
    return static_cast<std::uint32_t>(std::clamp(v, 0, 255));
  };
  g_frame.factor_colour = 0xff000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
  g_frame.factor_mode = 1;
}

void set_brightness_active(int active) { g_frame.brightness_active = active ? 1 : 0; }
std::uint32_t brightness_factor_colour() { return g_frame.factor_colour; }

void create_brightness_resources() {
  g_frame.brightness_active = 0;
  const D3DCAPS8& caps = device_caps();
  g_frame.modulate2x_supported = (caps.TextureOpCaps & D3DTEXOPCAPS_MODULATE2X) ? 1 : 0;
  g_frame.factor_colour = kNeutralFactor;
  g_frame.factor_mode = 0;
  // The lookup-shader route needs pixel shaders, which this device does not
  // report; the correction always takes the texture-factor route.
}

void reset_brightness_stages() {
  Direct3DDevice8* dev = get_d3d_device();
  if (!dev) return;
  dev->SetPixelShader(0);
  dev->SetTexture(1, nullptr);
  dev->SetTexture(2, nullptr);
}

void apply_brightness() {
  Direct3DDevice8* dev = get_d3d_device();
  if (!dev) return;
  if (g_frame.factor_mode && g_frame.modulate2x_supported) {
    dev->SetRenderState(D3DRS_TEXTUREFACTOR, g_frame.factor_colour);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  }
}

void set_limiter_sleep_override(std::function<void(std::uint32_t ms)> sleep) { g_sleep_override = std::move(sleep); }

void reset_frame_limiter() {
  g_frame.deadline = now_ns();
  g_frame.remainder = 0;
  g_frame.ticks_counted = 0;
}

void reset_frame_layer_state() {
  g_frame = FrameLayerState{};
}
