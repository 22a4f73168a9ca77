// The Direct3D device and the main window's presentation state.
//
// One record, g_graphics, holds the Direct3D object, the device and the
// window-mode state. Mode and size requests never act at once: they are
// stored and applied after the next successful present, by rebuilding the
// present parameters and resetting the device (the lost callbacks release
// default-pool resources first, the restored callbacks make them again).
// A lost device shows as a failed present; every later present tries the
// reset until it succeeds. The main window is subclassed while a device
// exists for the cursor, the tracking size and the frame-size messages.
#include "graphics/device/graphics_device.h"

#include <algorithm>

#include "graphics/device/frame_layer.h"
#include "graphics/device/screen_effects.h"
#include "graphics/device/screen_state.h"
#include "shell/shell.h"

using namespace plat;

// Picks display formats, creates the Direct3D 8 device and keeps it presentable as the mode, the
// size or the device's availability changes. Control runs from create_graphics or init_graphics,
// which store the settings, to create_device, then to present_frame once per frame, and finally to
// release_device, which clears the record so the cycle can start again. A scene is held open
// between presents, so drawing code finds one already begun; it is closed before each Present and
// Reset. In a switch, build_present_params records the target mode and finish_mode_switch
// publishes it after the reset, so code in between still sees the old mode.
GraphicsDeviceState g_graphics;

namespace {

constexpr std::uint32_t kDefaultWidth = 640;
constexpr std::uint32_t kDefaultHeight = 480;
// Counts presents, starting with the one that makes the switch in apply_pending_mode_change: that
// present and the next one each bring the window to the foreground.
constexpr std::uint8_t kForegroundFixPresents = 2;

bool is_windowed_now() { return !g_graphics.fullscreen_now; }

// Style and position are stored in windowed mode alone, so a full-screen placement cannot
// overwrite the spot the window returns to. build_present_params calls this before the mode flag
// changes, which is the last moment the windowed position can be read.
void save_placement() {
  if (!is_windowed_now()) return;
  g_graphics.saved_style = window_style(g_graphics.window);
  window_position(g_graphics.window, g_graphics.saved_left, g_graphics.saved_top);
}

// The order of both lists is the order of preference, as the choosers take the first entry that
// passes. Depth formats with stencil bits come first. A list that already has entries is kept.
void fill_preferred_lists() {
  if (g_graphics.backbuffer_formats.empty())
    g_graphics.backbuffer_formats = {D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X8R8G8B8,
                                     D3DFMT_X1R5G5B5, D3DFMT_X4R4G4B4, D3DFMT_R5G6B5};
  if (g_graphics.depth_formats.empty())
    g_graphics.depth_formats = {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1, D3DFMT_D24X8, D3DFMT_D32, D3DFMT_D16};
}

bool preferred_backbuffer(D3DFORMAT f) {
  const auto& l = g_graphics.backbuffer_formats;
  return std::find(l.begin(), l.end(), f) != l.end();
}

void read_desktop_format() {
  D3DDISPLAYMODE mode;
  if (g_graphics.d3d && SUCCEEDED(g_graphics.d3d->GetAdapterDisplayMode(g_graphics.adapter, &mode)))
    g_graphics.desktop_format = mode.Format;
  else
    g_graphics.desktop_format = D3DFMT_X8R8G8B8;
}

// Tries the desktop format and its alpha variant, and sets windowed_possible if either passes. On
// an X8R8G8B8 desktop the candidates are A8R8G8B8 and X8R8G8B8; if both pass, the default list
// returns A8R8G8B8 because it stands first there. When nothing passes, X8R8G8B8 is returned and
// the flag stays 0.
D3DFORMAT choose_windowed_format() {
  GraphicsDeviceState& g = g_graphics;
  g.windowed_possible = 0;
  // In full screen the adapter reports the game's own display mode, so the desktop format read
  // earlier is kept.
  if (is_windowed_now()) read_desktop_format();
  D3DFORMAT candidates[2] = {alpha_format_of(g.desktop_format, 0), g.desktop_format};
  bool keep[2] = {false, false};
  for (int i = 0; i < 2; ++i) {
    if (candidates[i] == D3DFMT_UNKNOWN || !preferred_backbuffer(candidates[i])) continue;
    if (SUCCEEDED(g.d3d->CheckDeviceType(g.adapter, g.device_type, g.desktop_format, candidates[i], 1))) {
      keep[i] = true;
      g.windowed_possible = 1;
    }
  }
  if (!g.windowed_possible) return D3DFMT_X8R8G8B8;
  for (D3DFORMAT f : g.backbuffer_formats)
    for (int i = 0; i < 2; ++i)
      if (keep[i] && candidates[i] == f) return f;
  return D3DFMT_X8R8G8B8;
}

// Collects each format that some adapter mode supports in full screen, plain or with alpha, then
// takes the first preferred one among them. An empty collection clears fullscreen_possible, which
// makes set_fullscreen turn full-screen requests down.
void choose_fullscreen_format() {
  GraphicsDeviceState& g = g_graphics;
  std::vector<D3DFORMAT> found;
  std::uint32_t count = g.d3d->GetAdapterModeCount(g.adapter);
  for (std::uint32_t i = 0; i < count; ++i) {
    D3DDISPLAYMODE mode;
    if (FAILED(g.d3d->EnumAdapterModes(g.adapter, i, &mode))) continue;
    for (D3DFORMAT f : {mode.Format, alpha_format_of(mode.Format, 0)}) {
      // Many modes differ just in size or refresh rate, so a format already accepted is not tested
      // again.
      if (f == D3DFMT_UNKNOWN || std::find(found.begin(), found.end(), f) != found.end()) continue;
      if (SUCCEEDED(g.d3d->CheckDeviceType(g.adapter, g.device_type, mode.Format, f, 0))) found.push_back(f);
    }
  }
  g.fullscreen_format = D3DFMT_X8R8G8B8;
  g.fullscreen_possible = found.empty() ? 0 : 1;
  if (!g.fullscreen_possible) return;
  for (D3DFORMAT f : g.backbuffer_formats)
    if (std::find(found.begin(), found.end(), f) != found.end()) {
      g.fullscreen_format = f;
      return;
    }
}

// Fills mode, formats, interval and refresh rate for the requested mode but leaves the back buffer
// size alone; create_device and apply_pending_mode_change set that themselves. It must run before
// finish_mode_switch, which relies on fullscreen_targeted.
void build_present_params() {
  GraphicsDeviceState& g = g_graphics;
  save_placement();
  g.fullscreen_targeted = g.fullscreen_requested;
  D3DPRESENT_PARAMETERS& p = g.present;
  if (g.fullscreen_targeted) {
    std::uint32_t interval = (g.frame_rate_target && g.frame_interval_option) ? D3DPRESENT_INTERVAL_ONE
                                                                              : D3DPRESENT_INTERVAL_IMMEDIATE;
    // Once a device exists, an interval its caps do not list is replaced by the default one.
    if (g.device && !(g.caps.PresentationIntervals & interval)) interval = D3DPRESENT_INTERVAL_DEFAULT;
    p.FullScreen_PresentationInterval = interval;
    p.Windowed = 0;
    p.FullScreen_RefreshRateInHz = g.frame_rate_target;
    p.BackBufferFormat = g.fullscreen_format;
    show_window(g.window, SW_RESTORE);
  } else {
    p.Windowed = 1;
    // Direct3D 8 wants both full-screen fields at zero for a windowed device, so values left from
    // an earlier full-screen build have to be cleared.
    p.FullScreen_PresentationInterval = 0;
    p.FullScreen_RefreshRateInHz = 0;
    p.BackBufferFormat = choose_windowed_format();
  }
  p.EnableAutoDepthStencil = 0;
  p.AutoDepthStencilFormat = D3DFMT_UNKNOWN;
  // The device checks take a display format, which has no alpha bits, so an A8R8G8B8 back buffer
  // is looked up as X8R8G8B8. If no depth format passes both checks, the device is made without a
  // depth buffer.
  D3DFORMAT display = display_format_of(p.BackBufferFormat);
  for (D3DFORMAT df : g.depth_formats) {
    if (SUCCEEDED(g.d3d->CheckDeviceFormat(g.adapter, g.device_type, display, D3DUSAGE_DEPTHSTENCIL,
                                           D3DRTYPE_SURFACE, df)) &&
        SUCCEEDED(g.d3d->CheckDepthStencilMatch(g.adapter, g.device_type, display, p.BackBufferFormat, df))) {
      p.AutoDepthStencilFormat = df;
      p.EnableAutoDepthStencil = 1;
      break;
    }
  }
}

// Going windowed marks a resize as pending so that the window is sized and placed again, either
// right away in apply_pending_mode_change or, after a lost device, at a later present.
void finish_mode_switch() {
  GraphicsDeviceState& g = g_graphics;
  if (!g.fullscreen_targeted) g.resize_pending = 1;
  invalidate_window(g.window);
  // Set before the callbacks run, because window_mode_cursor reads this flag rather than its
  // argument.
  g.fullscreen_now = g.fullscreen_targeted;
  run_window_mode(g.fullscreen_now ? 0 : 1);
}

// Works through the whole choice with the current device type and, if the final check fails on
// HAL, repeats it once with the reference device. A failure there returns 1, which ends the loop.
int prepare_device_settings() {
  GraphicsDeviceState& g = g_graphics;
  for (;;) {
    if (FAILED(g.d3d->GetDeviceCaps(g.adapter, g.device_type, &g.caps))) return 1;
    choose_fullscreen_format();
    // Called for its effect on windowed_possible; the returned format is not used here.
    if (g.caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED)
      choose_windowed_format();
    else
      g.windowed_possible = 0;
    // Passes the stored request through again now that both possible flags are known, so a mode
    // the adapter cannot provide is swapped for the other.
    set_fullscreen(g.fullscreen_requested);
    build_present_params();
    finish_mode_switch();
    D3DFORMAT bb = g.present.BackBufferFormat;
    if (SUCCEEDED(g.d3d->CheckDeviceType(g.adapter, g.device_type, display_format_of(bb), bb, g.present.Windowed)))
      return 0;
    if (g.device_type != D3DDEVTYPE_HAL) return 1;
    g.device_type = D3DDEVTYPE_REF;
  }
}

// Must follow each successful creation or reset and come before clear_all, which picks its clear
// flags from has_stencil.
void record_formats() {
  GraphicsDeviceState& g = g_graphics;
  g.backbuffer_count = g.present.BackBufferCount;
  g.depth_format = g.present.EnableAutoDepthStencil ? g.present.AutoDepthStencilFormat : D3DFMT_UNKNOWN;
  g.adapter_format = display_format_of(g.present.BackBufferFormat);
  g.has_stencil =
      (g.depth_format == D3DFMT_D24S8 || g.depth_format == D3DFMT_D24X4S4 || g.depth_format == D3DFMT_D15S1) ? 1 : 0;
}

// Direct3D fails a clear that names a depth or stencil buffer the device lacks, hence the flags
// are built up from what exists.
void clear_all() {
  std::uint32_t flags = D3DCLEAR_TARGET;
  if (g_graphics.present.EnableAutoDepthStencil) flags |= D3DCLEAR_ZBUFFER;
  if (g_graphics.has_stencil) flags |= D3DCLEAR_STENCIL;
  g_graphics.device->Clear(0, nullptr, flags, 0, 1.0f, 0);
}

// A scene_state of D3D_OK means a scene is open. The test prevents a nested BeginScene, and a
// failed begin leaves the error stored so that a later call tries again.
void begin_scene_if_usable() {
  GraphicsDeviceState& g = g_graphics;
  if (g.scene_state != D3D_OK && device_usable()) g.scene_state = g.device->BeginScene();
}

void end_scene_if_open() {
  GraphicsDeviceState& g = g_graphics;
  if (g.scene_state == D3D_OK) {
    g.device->EndScene();
    // Any value but D3D_OK would do; this marks the scene as closed.
    g.scene_state = D3DERR_INVALIDCALL;
  }
}

// Returns 1 at once while the device is still lost, since Reset cannot succeed then. Otherwise it
// tries twice with the same parameters before giving up.
int reset_device(D3DPRESENT_PARAMETERS* params) {
  GraphicsDeviceState& g = g_graphics;
  if (g.device->TestCooperativeLevel() == D3DERR_DEVICELOST) return 1;
  // fullscreen_now still holds the old mode here, as finish_mode_switch runs after the reset.
  bool was_windowed = !g.fullscreen_now;
  if (FAILED(g.device->Reset(params)) && FAILED(g.device->Reset(params))) return 1;  // priority: normal (no-op here)
  record_formats();
  clear_all();
  if (!params->Windowed && was_windowed) g.foreground_fix_count = kForegroundFixPresents;
  return 0;
}

// Tries the given refresh rate, then the default, then unlimited. False means that all failed; the
// default-pool resources then stay released until a later attempt succeeds.
bool reset_with_refresh_fallback(D3DPRESENT_PARAMETERS* params) {
  GraphicsDeviceState& g = g_graphics;
  // The flag outlives a failed attempt, so presents that retry the reset do not run the lost
  // callbacks a second time. It is cleared once the restored callbacks have run.
  if (!g.lost_callbacks_run) {
    g.lost_callbacks_run = 1;
    run_device_lost();
  }
  end_scene_if_open();
  if (reset_device(params) != 0) {
    params->FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
    if (reset_device(params) != 0) {
      params->FullScreen_RefreshRateInHz = D3DPRESENT_RATE_UNLIMITED;
      if (reset_device(params) != 0) return false;
    }
  }
  if (!params->Windowed) show_cursor(false);
  run_device_restored();
  g.lost_callbacks_run = 0;
  begin_scene_if_usable();
  return true;
}

// Clears the pending flag even in full screen, where there is no window to place. The client area
// is sized first, then the saved position is fitted to the screen.
void place_window_after_resize() {
  GraphicsDeviceState& g = g_graphics;
  g.resize_pending = 0;
  if (g.fullscreen_now) return;
  int w = static_cast<int>(g.present.BackBufferWidth), h = static_cast<int>(g.present.BackBufferHeight);
  int sw = 0, sh = 0;
  screen_size(sw, sh);
  set_client_size(g.window, w, h);
  set_window_position(g.window, fit_window_to_screen(g.saved_left, w, sw), fit_window_to_screen(g.saved_top, h, sh));
  show_window(g.window, SW_SHOW);
}

// Returns 1 when nothing was owed or the change went through, and 0 when the reset failed. After a
// failure the request stays stored for another try.
int apply_pending_mode_change() {
  GraphicsDeviceState& g = g_graphics;
  if (g.fullscreen_requested == g.fullscreen_now && !g.resize_pending) return 1;
  if (g.fullscreen_requested == g.fullscreen_now && g.present.BackBufferWidth == g.requested_width &&
      g.present.BackBufferHeight == g.requested_height) {
    // Only the window placement is owed (after a restore): no reset needed.
    place_window_after_resize();
    return 1;
  }
  std::uint32_t old_w = g.present.BackBufferWidth, old_h = g.present.BackBufferHeight;
  if (g.resize_pending) {
    g.present.BackBufferWidth = g.requested_width;
    g.present.BackBufferHeight = g.requested_height;
  }
  build_present_params();
  if (!reset_with_refresh_fallback(&g.present)) {
    // The old size goes back because the test above compares it with the request: left at the new
    // size, a failed resize would look finished and be treated as mere placement.
    g.present.BackBufferWidth = old_w;
    g.present.BackBufferHeight = old_h;
    return 0;
  }
  finish_mode_switch();
  if (g.resize_pending) place_window_after_resize();
  return 1;
}

// The cursor in use: the game's arrow when windowed (its visibility stays
// the shell's business), none in full screen.
void apply_cursor_in_use() {
  if (g_graphics.fullscreen_now) show_cursor(false);
}

void window_mode_cursor(void*, int windowed) {
  (void)windowed;
  apply_cursor_in_use();
}

// Messages go to the procedure that was there before, or to the default one. With no device they
// pass straight through.
LResult subclass_proc(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam) {
  GraphicsDeviceState& g = g_graphics;
  WindowProc own = g.previous_proc ? g.previous_proc : def_window_proc;
  if (!g.device) return own(window, message, wparam, lparam);
  switch (message) {
    case WM_WINDOWPOSCHANGING:
      // Answered here, so the previous procedure does not see position changes while a device
      // exists.
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MinMaxInfo*>(lparam);
      if (info) {
        // Keeps the frame from being dragged smaller than the requested back buffer size. The
        // previous procedure runs afterwards and can still change the values.
        info->min_track_width = static_cast<int>(g.requested_width);
        info->min_track_height = static_cast<int>(g.requested_height);
      }
      return own(window, message, wparam, lparam);
    }
    case WM_SETCURSOR:
      // The low word holds the hit-test code. Just the client area is handled, so borders keep
      // their resize cursors; returning 1 stops further cursor handling.
      if ((lparam & 0xffff) == HTCLIENT) {
        apply_cursor_in_use();
        return 1;
      }
      return own(window, message, wparam, lparam);
    default:
      return own(window, message, wparam, lparam);
  }
}

// Returns 0 just for a fresh installation; create_device treats the 1 of a repeated call as a
// failure. release_device clears the flag along with the record.
int install_subclass() {
  GraphicsDeviceState& g = g_graphics;
  if (g.subclass_installed) return 1;
  g.previous_proc = set_window_proc(g.window, subclass_proc);
  if (!g.previous_proc) return 1;
  g.subclass_installed = true;
  on_window_mode(window_mode_cursor, nullptr);
  return 0;
}

void render_binding_lost(void*) { release_render_binding(); }

}  // namespace

// The level acts as the least number of alpha bits wanted. X1R5G5B5 gives A1R5G5B5 for level 1 but
// D3DFMT_UNKNOWN for 4, while X4R4G4B4 gives A4R4G4B4 for 4. Other formats, such as R5G6B5, come
// back unchanged at level 0 and as unknown above it.
D3DFORMAT alpha_format_of(D3DFORMAT format, int level) {
  switch (format) {
    case D3DFMT_X8R8G8B8:
      return D3DFMT_A8R8G8B8;
    case D3DFMT_X1R5G5B5:
      return level <= 1 ? D3DFMT_A1R5G5B5 : D3DFMT_UNKNOWN;
    case D3DFMT_X4R4G4B4:
      return level <= 4 ? D3DFMT_A4R4G4B4 : D3DFMT_UNKNOWN;
    default:
      return level == 0 ? format : D3DFMT_UNKNOWN;
  }
}

D3DFORMAT display_format_of(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
      return D3DFMT_X8R8G8B8;
    case D3DFMT_A1R5G5B5:
      return D3DFMT_X1R5G5B5;
    case D3DFMT_A4R4G4B4:
      return D3DFMT_X4R4G4B4;
    default:
      return format;
  }
}

int create_graphics(WindowHandle window, void*) {
  GraphicsDeviceState& g = g_graphics;
  if (g.created) return 1;
  g.window = window;
  g.requested_width = g.render_width = kDefaultWidth;
  g.requested_height = g.render_height = kDefaultHeight;
  g.frame_rate_target = 60;
  g.frame_interval_option = 1;
  g.backbuffer_count = 2;
  // Both modes count as possible until create_device probes the adapter; otherwise set_fullscreen
  // would override a request made before then.
  g.windowed_possible = g.fullscreen_possible = 1;
  g.backbuffer_formats.clear();
  g.depth_formats.clear();
  create_device_event_lists();
  g.d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (!g.d3d) return 1;
  g.adapter = D3DADAPTER_DEFAULT;
  g.device_type = D3DDEVTYPE_HAL;
  if (FAILED(g.d3d->GetDeviceCaps(g.adapter, g.device_type, &g.caps))) {
    g.device_type = D3DDEVTYPE_REF;
    if (FAILED(g.d3d->GetDeviceCaps(g.adapter, g.device_type, &g.caps))) {
      g.d3d->Release();
      g.d3d = nullptr;
      return 1;
    }
  }
  g.present = D3DPRESENT_PARAMETERS{};
  g.present.SwapEffect = D3DSWAPEFFECT_DISCARD;
  g.present.hDeviceWindow = window;
  g.present.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  g.created = 1;
  return 0;
}

// Bits 0 and 1 of the options give the interval, 0x4 asks for the reference device, 0x8 for
// software and 0x10 for pure hardware vertex processing, and 0x20 for full screen. Options of 0x21
// thus mean interval 1, a rate of 60 and full screen. With both 0x8 and 0x10 set, software wins.
int init_graphics(const GraphicsStartRecord* start) {
  if (!start || create_graphics(start->window, start->instance) != 0) return 1;
  GraphicsDeviceState& g = g_graphics;
  std::uint32_t interval = start->options & 3;
  g.frame_interval_option = interval;
  set_limiter_wait_ticks(static_cast<int>(interval));
  set_backbuffer_size(static_cast<int>(kDefaultWidth), static_cast<int>(kDefaultHeight));
  g.frame_rate_target = interval ? 60 : 0;
  g.backbuffer_count = 1;
  set_fullscreen((start->options & 0x20) ? 1 : 0);
  // An unsupported type is refused by set_device_type, and the one found by create_graphics stays.
  if (start->options & 0x4) set_device_type(D3DDEVTYPE_REF);
  if (start->options & 0x8)
    set_behavior_flags(D3DCREATE_SOFTWARE_VERTEXPROCESSING);
  else if (start->options & 0x10)
    set_behavior_flags(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE);
  return 0;
}

int create_device() {
  GraphicsDeviceState& g = g_graphics;
  if (!g.created || g.device) return 1;
  // Read before any mode is chosen, because choose_windowed_format refreshes it in windowed mode
  // alone.
  read_desktop_format();
  fill_preferred_lists();
  if (prepare_device_settings() != 0) return 1;
  std::uint32_t flags;
  if (g.behavior_flags_set)
    flags = g.behavior_flags;
  else if (g.device_type == D3DDEVTYPE_HAL && (g.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
    flags = D3DCREATE_MIXED_VERTEXPROCESSING;
  else
    flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  // Written after prepare_device_settings, which does not touch the size or the count.
  g.present.BackBufferWidth = g.requested_width;
  g.present.BackBufferHeight = g.requested_height;
  g.present.BackBufferCount = g.backbuffer_count;
  HRESULT hr = g.d3d->CreateDevice(g.adapter, g.device_type, g.window, flags, &g.present, &g.device);
  if (FAILED(hr)) {
    // Full screen falls back through the default and unlimited refresh rates. A windowed creation
    // is repeated once as it is, then tried as full screen at the default rate.
    if (g.fullscreen_now) {
      g.present.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
      hr = g.d3d->CreateDevice(g.adapter, g.device_type, g.window, flags, &g.present, &g.device);
      if (FAILED(hr)) {
        g.present.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_UNLIMITED;
        hr = g.d3d->CreateDevice(g.adapter, g.device_type, g.window, flags, &g.present, &g.device);
      }
    } else {
      hr = g.d3d->CreateDevice(g.adapter, g.device_type, g.window, flags, &g.present, &g.device);
      if (FAILED(hr)) {
        g.present.Windowed = 0;
        g.present.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
        hr = g.d3d->CreateDevice(g.adapter, g.device_type, g.window, flags, &g.present, &g.device);
      }
    }
    if (FAILED(hr)) {
      g.device = nullptr;
      return 1;
    }
  }
  record_formats();
  clear_all();
  // The device was just made at the requested size, so a resize left pending by
  // set_backbuffer_size or finish_mode_switch is dropped.
  g.resize_pending = 0;
  // Marks the scene as closed first, because begin_scene_if_usable does nothing while the state
  // reads D3D_OK.
  g.scene_state = D3DERR_INVALIDCALL;
  begin_scene_if_usable();
  if (init_frame_clock() != 0 || install_subclass() != 0) return 1;
  on_device_lost(render_binding_lost, nullptr);
  return 0;
}

// Also copes with a creation that stopped early, as device, Direct3D object and subclass are each
// tested first. Bindings are dropped before the device, the device before the Direct3D object, and
// the record is cleared last because the window and its old procedure are needed until then.
void release_device() {
  GraphicsDeviceState& g = g_graphics;
  if (g.device) {
    end_scene_if_open();
    g.device->SetTexture(0, nullptr);
    g.device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    g.device->SetPixelShader(0);
    g.device->SetIndices(nullptr, 0);
    g.device->SetStreamSource(0, nullptr, 0);
  }
  release_render_binding();
  remove_device_lost(render_binding_lost, nullptr);
  if (g.subclass_installed && is_window(g.window) && g.previous_proc) set_window_proc(g.window, g.previous_proc);
  if (g.device) g.device->Release();
  if (g.d3d) g.d3d->Release();
  g = GraphicsDeviceState{};
}

void set_active() { g_graphics.active = 1; }
void set_inactive() { g_graphics.active = 0; }
int is_active() { return g_graphics.active; }

// Stores the request and returns 1 if it had to be swapped for the other mode. The key guard
// follows the request at once, while the mode itself changes after a later present.
int set_fullscreen(int want) {
  GraphicsDeviceState& g = g_graphics;
  int overridden = 0;
  if (want && !g.fullscreen_possible) {
    want = 0;
    overridden = 1;
  } else if (!want && !g.windowed_possible) {
    want = 1;
    overridden = 1;
  }
  g.fullscreen_requested = want ? 1 : 0;
  if (want)
    fullscreen_key_guard_on();
  else
    fullscreen_key_guard_off();
  return overridden;
}

void set_backbuffer_size(int width, int height) {
  GraphicsDeviceState& g = g_graphics;
  if (width <= 0 || height <= 0) return;
  auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
  // An unchanged size leaves early, so no reset is owed and a size given to set_render_size
  // survives.
  if (w == g.requested_width && h == g.requested_height) return;
  g.requested_width = g.render_width = w;
  g.requested_height = g.render_height = h;
  g.resize_pending = 1;
}

// Changes what backbuffer_width and backbuffer_height report, not the real back buffer. A new size
// from set_backbuffer_size overwrites it.
void set_render_size(int width, int height) {
  g_graphics.render_width = static_cast<std::uint32_t>(width);
  g_graphics.render_height = static_cast<std::uint32_t>(height);
}

// The limiter reads this at each present and build_present_params uses it as the full-screen
// refresh rate. end_frame puts it back to 0 while the device is usable, so a lasting target has to
// be set again each frame.
void set_frame_rate_target(int rate) { g_graphics.frame_rate_target = static_cast<std::uint32_t>(std::max(rate, 0)); }

void set_frame_interval_option(int n) {
  g_graphics.frame_interval_option = static_cast<std::uint32_t>(std::max(n, 0));
  // Holds until end_frame, which reloads the wait from the frame layer's own interval.
  set_limiter_wait_ticks(n);
}

void set_backbuffer_count(int n) { g_graphics.backbuffer_count = static_cast<std::uint32_t>(std::max(n, 0)); }

// Checks the type with a full-screen X8R8G8B8 format and keeps the old type on failure.
int set_device_type(D3DDEVTYPE type) {
  GraphicsDeviceState& g = g_graphics;
  if (!g.d3d || FAILED(g.d3d->CheckDeviceType(g.adapter, type, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 0))) return 1;
  g.device_type = type;
  return 0;
}

void set_behavior_flags(std::uint32_t flags) {
  g_graphics.behavior_flags = flags;
  g_graphics.behavior_flags_set = true;
}

int is_fullscreen() { return g_graphics.fullscreen_now; }
// Gives 0 with no device, while it is lost and while it waits for a reset.
int device_usable() { return g_graphics.device && g_graphics.device->TestCooperativeLevel() == D3D_OK ? 1 : 0; }
int has_stencil() { return g_graphics.has_stencil; }
D3DFORMAT adapter_format() { return g_graphics.adapter_format; }
int requested_backbuffer_width() { return static_cast<int>(g_graphics.requested_width); }
int requested_backbuffer_height() { return static_cast<int>(g_graphics.requested_height); }
int backbuffer_width() { return static_cast<int>(g_graphics.render_width); }
int backbuffer_height() { return static_cast<int>(g_graphics.render_height); }
WindowHandle device_window() { return g_graphics.window; }
Direct3D8* get_d3d() { return g_graphics.d3d; }
Direct3DDevice8* get_d3d_device() { return g_graphics.device; }
const D3DCAPS8& device_caps() { return g_graphics.caps; }
D3DDEVTYPE device_type() { return g_graphics.device_type; }
// A result of 0 can mean either no override or an override of 0.
std::uint32_t behavior_flags_override() { return g_graphics.behavior_flags_set ? g_graphics.behavior_flags : 0; }

void set_game_cursor(int cursor) {
  g_graphics.game_cursor = cursor;
  if (g_graphics.device) apply_cursor_in_use();
}

// Keeps the far edge on the screen: position 900 with size 640 on a 1280 screen ends at 1540, so
// 1280 - 640 = 640 is returned. A position of 0 or less, or a window as large as the screen or
// larger, gives 0.
int fit_window_to_screen(int position, int size, int screen_size) {
  if (size < screen_size && position > 0) {
    if (position + size > screen_size) return screen_size - size;
    return position;
  }
  return 0;
}

void present_frame() {
  GraphicsDeviceState& g = g_graphics;
  if (!g.device) return;
  // Waits before the scene is closed and presented, so the picture appears at the limiter's tick.
  frame_limiter();
  end_scene_if_open();
  HRESULT hr = g.device->Present(nullptr, nullptr, nullptr, nullptr);
  if (hr == D3DERR_DEVICELOST) {
    // While the device is merely lost nothing can be done, and the next present asks again. Once
    // it reports that it can be reset, the parameters are rebuilt, which also takes in a mode
    // request made in the meantime.
    if (g.device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) {
      build_present_params();
      if (reset_with_refresh_fallback(&g.present)) finish_mode_switch();
    }
    begin_scene_if_usable();
    return;
  }
  // A failed change returns 0 and leaves the foreground count untouched for a later present.
  if (apply_pending_mode_change() == 1 && g.foreground_fix_count) {
    set_foreground_window(g.window);
    --g.foreground_fix_count;
  }
  // Reopens the scene for the next frame's drawing; if a reset above has already opened one, this
  // does nothing.
  begin_scene_if_usable();
}
