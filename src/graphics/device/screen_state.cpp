// Device events, render-state presets and screen state.
//
// Three ordered callback lists let resource owners follow the device: the
// lost list releases default-pool resources before a reset, the restored
// list re-creates them after it, and the window-mode list hears about
// switches between windowed and full screen. The seven 2D presets are fixed
// bundles of render and stage states for the 2D layer. The console-screen
// conversions map the console's 12.4 fixed-point screen (origin 2048, the
// visible 512x448 area starting at 1792/1824) onto the back buffer.
#include "graphics/device/screen_state.h"

#include <cmath>
#include <list>
#include <vector>

#include "graphics/device/console_screen.h"
#include "graphics/device/frame_layer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/renderer/dynamic_rings.h"
#include "ui2d/packed_coordinates.h"

using namespace plat;

FadeState g_fade;
ScreenValues g_screen;

namespace {

// Pairs a callback with the data pointer it gets back. The pointer is stored as given and not
// freed here.
struct WindowModeEntry {
  WindowModeCallback callback = nullptr;
  void* data = nullptr;
};

// Device-event lists and the preset flag. Reset: never (they live as long
// as the process; create_device_event_lists empties them).
struct DeviceEventLists {
  std::vector<DeviceEventEntry> lost;
  std::list<DeviceEventEntry> restored;  // stable addresses: on_device_restored returns the entry
  std::vector<WindowModeEntry> window_mode;
  // Set by init_presets from a device test. Presets 3 and 4 read it to choose between a
  // texture-factor setup and a fallback.
  std::uint8_t texture_factor_usable = 0;
};
DeviceEventLists g_events;

Direct3DDevice8* dev() { return get_d3d_device(); }

// Direct3D 8 ends the stage chain at the first stage whose colour operation is disabled, so this
// confines texturing to stage 0. The presets that rebuild stage 0 call it so that a leftover
// second stage cannot change their result.
void stage1_off() {
  dev()->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  dev()->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// Derives the pair for which fog_coeff[0] + fog_coeff[1] / z gives 255 at z = fog_start and 255 -
// fog_density at z = fog_end. With start 1000, end 3000 and density 255, f is 0.0005 and the pair
// is -127.5 and 382500: 255 at distance 1000, 0 at 3000. It has to run again after a change of
// start, end or density.
void recompute_fog() {
  ScreenValues& s = g_screen;
  // Equal distances, as in a fresh ScreenValues, would divide by zero, so the factor becomes 1
  // instead.
  float f = s.fog_end != s.fog_start ? 1.0f / (s.fog_end - s.fog_start) : 1.0f;
  float d = s.fog_density;
  s.fog_coeff[0] = d * (1.0f - f * (s.fog_start + s.fog_end)) * 0.5f + (255.0f - d);
  s.fog_coeff[1] = s.fog_start * s.fog_end * d * f;
}

// Keeps integer-aligned console coordinates on pixel edges while leaving
// half-pixel and larger fractions as they are.
float snap(float p) {
  // Floor, not truncation, keeps the rule the same below zero: 10.3 becomes 10, 10.5 stays, and
  // -0.25 stays because it lies 0.75 above -1.
  float whole = std::floor(p);
  return p - whole < 0.5f ? whole : p;
}

}  // namespace

// Emptying the restored list destroys its entries, so pointers returned earlier by
// on_device_restored are dead after this call. The texture_factor_usable flag is left as it was.
void create_device_event_lists() {
  g_events.lost.clear();
  g_events.restored.clear();
  g_events.window_mode.clear();
}

// Callbacks run in the order they were added, and a pair added twice runs twice.
void on_device_lost(DeviceEventCallback callback, void* data) { g_events.lost.push_back({callback, data}); }

// Callback and data must both match, and just the first match goes: a pair registered twice needs
// two removals. Finding no match changes nothing.
void remove_device_lost(DeviceEventCallback callback, void* data) {
  for (auto it = g_events.lost.begin(); it != g_events.lost.end(); ++it)
    if (it->callback == callback && it->data == data) {
      g_events.lost.erase(it);
      // Leave at once, since the erase has invalidated the iterator that the loop would advance.
      return;
    }
}

DeviceEventEntry* on_device_restored(DeviceEventCallback callback, void* data) {
  return &g_events.restored.emplace_back(DeviceEventEntry{callback, data});
}

void remove_device_restored(DeviceEventCallback callback, void* data) {
  for (auto it = g_events.restored.begin(); it != g_events.restored.end(); ++it)
    if (it->callback == callback && it->data == data) {
      g_events.restored.erase(it);
      return;
    }
}

void on_window_mode(WindowModeCallback callback, void* data) { g_events.window_mode.push_back({callback, data}); }

// The lists are copied first: a callback may add or remove entries.
void run_device_lost() {
  std::vector<DeviceEventEntry> list = g_events.lost;
  // Working from the copy means that an entry removed by an earlier callback is still called in
  // this run, and an entry added by one first runs next time. Data pointers must therefore outlive
  // the whole run.
  for (const DeviceEventEntry& e : list) e.callback(e.data);
}

void run_device_restored() {
  std::vector<DeviceEventEntry> list(g_events.restored.begin(), g_events.restored.end());
  for (const DeviceEventEntry& e : list) e.callback(e.data);
}

void run_window_mode(int windowed) {
  std::vector<WindowModeEntry> list = g_events.window_mode;
  for (const WindowModeEntry& e : list) e.callback(e.data, windowed);
}

int device_lost_count() { return static_cast<int>(g_events.lost.size()); }
int device_restored_count() { return static_cast<int>(g_events.restored.size()); }

// Sets up a sample stage-0 combination that takes colour from the texture factor and alpha from
// the vertex, then asks the device whether it can draw it. Needs the device: without one it
// returns before the rings are set up and leaves the flag alone.
void init_presets() {
  Direct3DDevice8* d = dev();
  if (!d) return;
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  stage1_off();
  d->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
  std::uint32_t passes = 0;
  // ValidateDevice judges the states in force at the moment of the call, so the stage states and
  // the vertex format above have to be set first.
  g_events.texture_factor_usable = SUCCEEDED(d->ValidateDevice(&passes)) ? 1 : 0;
  rings_init();
}

void release_presets() { rings_term(); }

int texture_factor_usable() { return g_events.texture_factor_usable; }

// Each preset touches just the states it lists and leaves the rest as the previous caller set
// them, so presets are layered: the movie player applies 1 and then 6. An unknown number, or no
// device, changes nothing.
void set_2d_render_preset(int n) {
  Direct3DDevice8* d = dev();
  if (!d) return;
  switch (n) {
    case 0:
      d->SetRenderState(D3DRS_LIGHTING, 0);
      d->SetRenderState(D3DRS_SPECULARENABLE, 0);
      d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
      // Not equal to 0 rejects fully transparent pixels and keeps those with even the slightest
      // alpha.
      d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
      d->SetRenderState(D3DRS_ALPHAREF, 0);
      d->SetRenderState(D3DRS_FOGENABLE, 0);
      d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
      d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
      d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
      d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
      d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
      d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
      d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
      stage1_off();
      d->SetTexture(1, nullptr);
      break;
    case 1:
      d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
      d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
      d->SetRenderState(D3DRS_ALPHAREF, 0);
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
      stage1_off();
      d->SetTexture(1, nullptr);
      break;
    case 2:
      d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
      break;
    case 3:
      // Untextured drawing in one constant colour, taken from the texture factor.
      if (g_events.texture_factor_usable) {
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
      } else {
        // With stage 0 disabled the vertex colour passes straight through, so a caller on such a
        // device has to put the colour into the vertices.
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
      }
      stage1_off();
      d->SetTexture(0, nullptr);
      break;
    case 4:
      // Texture tinted by the constant colour. The fallback shows the texture untinted, because
      // the factor cannot be used.
      if (g_events.texture_factor_usable) {
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
      } else {
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      }
      stage1_off();
      break;
    case 5:
      d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
      d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
      d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
      stage1_off();
      d->SetTexture(0, nullptr);
      break;
    case 6:
      d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
      d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
      d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
      stage1_off();
      break;
    default:
      break;
  }
}

// Divides by 16 to drop the 4 fraction bits, moves the left edge of the visible area to 0, then
// scales to the back buffer. On a 640-wide buffer 28672 (1792.0) gives 0 and 32768 (2048.0) gives
// 320; 28676 (1792.25) gives 0.3125, which snaps to 0. Coordinates outside the visible area are
// not clamped.
float console_x_to_screen(int x) {
  float p = static_cast<float>(backbuffer_width()) * (static_cast<float>(x) / 16.0f - 2048.0f + kConsoleScreenWidth / 2) /
            static_cast<float>(kConsoleScreenWidth);
  return snap(p);
}

// Same steps as for x with the 448-line height: on a 480-line buffer 29184 (1824.0) gives 0 and
// 32768 gives 240.
float console_y_to_screen(int y) {
  float p = static_cast<float>(backbuffer_height()) * (static_cast<float>(y) / 16.0f - 2048.0f + kConsoleScreenHeight / 2) /
            static_cast<float>(kConsoleScreenHeight);
  return snap(p);
}

// Turns the depth round, so that a larger console value gives a smaller z: 0 and 1 give 1.0, 32768
// gives about 0.5, and 65535 about 0.000015.
float console_depth_to_z(int z) {
  if (z <= 0) return 1.0f;
  if (z < 65536) return 1.0f - static_cast<float>(z - 1) / 65535.0f;
  // Values from 65536 up share one tiny positive depth, 2 to the power -30, which lies in front of
  // the whole 16-bit range without reaching 0.
  return 1.0f / 1073741824.0f;
}

namespace {
constexpr int kPackedCoordinateKind = 5;
}  // namespace

// The field is 10 bits wide, so the converter receives 0 to 1023: a packed value of 0x140 yields
// 20. The middle argument is ignored.
float packed_x_to_screen(std::uint32_t packed, std::uint32_t, const void* context) {
  return packed_coordinate_convert(kPackedCoordinateKind, context, (packed >> 4) & 0x3ff);
}

float packed_y_to_screen(std::uint32_t packed, std::uint32_t, const void* context) {
  return packed_coordinate_convert(kPackedCoordinateKind, context, (packed >> 20) & 0x3ff);
}

// Leaves mode 0 together with the default level of 128, so fade_is_full reports 0 here: the mode
// decides, not the level.
void init_fade_state() {
  g_fade = FadeState{};
  g_fade.frame_at_setup = count_frame();
}

// Restarts the timer and keeps the level and colours from earlier calls.
void set_fade_mode_1(std::uint32_t word) {
  g_fade.mode = 1;
  g_fade.first = word;
  g_fade.timer = 0;
}

void set_fade_colour(std::uint32_t first, std::uint32_t extra, std::uint32_t red, std::uint32_t green,
                     std::uint32_t blue) {
  g_fade.mode = 3;
  g_fade.first = first;
  g_fade.extra = extra;
  g_fade.red = red;
  g_fade.green = green;
  g_fade.blue = blue;
  g_fade.timer = 0;
}

// Clamps to 0..128 and derives the mode from the level: 0 or less gives mode 0, 128 or more gives
// mode 2, and anything between, such as 64, gives mode 4. The two end modes are the ones that
// fade_at_rest accepts.
void set_fade_level(float level) {
  if (level <= 0.0f) {
    g_fade.level = 0.0f;
    g_fade.mode = 0;
  } else if (level >= 128.0f) {
    g_fade.level = 128.0f;
    g_fade.mode = 2;
  } else {
    g_fade.level = level;
    g_fade.mode = 4;
  }
}

int fade_is_full() { return g_fade.mode == 2 ? 1 : 0; }
int fade_at_rest() { return g_fade.mode == 0 || g_fade.mode == 2 ? 1 : 0; }

void reset_screen_values() { g_screen = ScreenValues{}; }

void set_fog_colour(float r, float g, float b) {
  g_screen.fog_colour[0] = r;
  g_screen.fog_colour[1] = g;
  g_screen.fog_colour[2] = b;
}

// Pushes the end distance out as the density drops: with density 127.5 and end 5000 the stored end
// is 12000 + 5000 = 17000. The density in force now is used, and set_fog_density does not move the
// end later, so set the density first.
void set_fog_range(float start, float end) {
  g_screen.fog_start = start;
  g_screen.fog_end = (1.0f - g_screen.fog_density / 255.0f) * 24000.0f + end;
  recompute_fog();
}

void set_fog_density(float d) {
  g_screen.fog_density = d;
  recompute_fog();
}

// Also puts projection_mode back to 0. Like the other size, clip, matrix and viewport setters it
// raises dirty; the fog, ambient, axis-scale and pass-mode setters do not.
void set_render_projection_distance(float d) {
  g_screen.projection_distance = d;
  g_screen.projection_mode = 0;
  g_screen.dirty = true;
}

void set_screen_size(int width, int height) {
  g_screen.screen_width = width;
  g_screen.screen_height = height;
  g_screen.dirty = true;
}

void set_virtual_screen_size(int width, int height) {
  g_screen.virtual_width = width;
  g_screen.virtual_height = height;
  g_screen.dirty = true;
}

void set_render_near_clip(float near_clip) {
  g_screen.near_clip = near_clip;
  g_screen.dirty = true;
}

void set_render_far_clip(float far_clip) {
  g_screen.far_clip = far_clip;
  g_screen.dirty = true;
}

void set_depth_range(float a, float b) {
  g_screen.depth_range[0] = a;
  g_screen.depth_range[1] = b;
  g_screen.dirty = true;
}

void set_aspect(float a) {
  g_screen.aspect = a;
  g_screen.dirty = true;
}

void set_viewport(int x, int y, int width, int height) {
  g_screen.viewport[0] = x;
  g_screen.viewport[1] = y;
  g_screen.viewport[2] = width;
  g_screen.viewport[3] = height;
  g_screen.dirty = true;
}

void set_view_matrix(const D3DMATRIX& m) {
  g_screen.view_matrix = m;
  g_screen.dirty = true;
}

// Null switches the override off and leaves the old matrices in place, so they count just while
// the flag is set. Otherwise both slots get the same matrix, copied, and the caller's may go away.
void set_projection_override(const D3DMATRIX* m) {
  if (!m) {
    g_screen.projection_override = false;
  } else {
    g_screen.projection_override = true;
    g_screen.override_matrix[0] = *m;
    g_screen.override_matrix[1] = *m;
  }
  g_screen.dirty = true;
}

void set_ambient_colour(float r, float g, float b) {
  g_screen.ambient[0] = r;
  g_screen.ambient[1] = g;
  g_screen.ambient[2] = b;
  g_screen.ambient[3] = 1.0f;
}

// Reads four floats, so the caller's array must hold at least that many.
void set_axis_scale(const float scale[4]) {
  for (int i = 0; i < 4; ++i) g_screen.axis_scale[i] = scale[i];
}

void set_pass_mode_normal() { g_screen.pass_mode = 0; }
void set_pass_mode_flat() { g_screen.pass_mode = 1; }
void set_pass_mode_shadow() { g_screen.pass_mode = 2; }

float power(float x, float y) { return std::pow(x, y); }

float get_near_clip() { return g_screen.near_clip; }
float get_far_clip() { return g_screen.far_clip; }

// Goes further than create_device_event_lists by clearing texture_factor_usable too, so presets 3
// and 4 use their fallbacks until init_presets runs again.
void reset_device_event_lists() {
  g_events = DeviceEventLists{};
}
