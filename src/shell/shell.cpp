/*
 * Runs the process from the start-up checks to the shut-down. WinMain makes the window, then in
 * each turn empties the message queue and calls main_state_step, whose first call brings the
 * systems up and whose later calls run the game logic and draw a frame. The loop and the window
 * procedure share g_shell, while g_key_guard holds the Alt+Tab hot keys. A session ends by
 * quit_request or by a WM_QUIT message, and both ways pass through shutdown_systems before WinMain
 * returns.
 */
#include "shell/shell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "filesys/middleware/file_cache.h"
#include "filesys/middleware/file_device.h"
#include "frontend/frontend.h"
#include "graphics/device/frame_layer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/movie/movie_player.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/system.h"
#include "presentation/stadium_effects.h"
#include "shell/console/memory_card.h"
#include "shell/game_main.h"
#include "shell/scripted_run.h"
#include "core/settings.h"
#include "shell/task_list.h"
#include "sound/sound_output.h"
#include "sound/stream_channels.h"

ShellState g_shell;
SystemKeyGuard g_key_guard;
ButtonLatch g_button_latch;

namespace {

constexpr const char* kDataFolder = ".\\dat\\";
constexpr int kArrowCursor = 1;

}  // namespace

// Gives the hot keys back if the guard is still active when it is destroyed; after an earlier
// key_guard_disable this does nothing.
SystemKeyGuard::~SystemKeyGuard() { key_guard_disable(*this); }

// Returns 1 to go on and 0 when another instance holds the lock. In that case the window of the
// running game, if found, is restored and brought to the front, and WinMain leaves without having
// set anything up.
int startup_checks() {
  if (!not_on_removable_drive()) fatal_message("This program cannot be run from the CD/DVD-ROM.");
  if (!installation_present()) fatal_message("The game is not properly installed.");
  plat::InstanceLockResult lock = plat::acquire_instance_lock(kInstanceMutexName);
  if (lock == plat::InstanceLockResult::Failed) fatal_error(0, "mutex");
  if (lock == plat::InstanceLockResult::AlreadyHeld) {
    if (plat::find_window(nullptr, "Settings"))
      fatal_message("This program cannot be started if \"Settings\" is performing.");
    if (plat::WindowHandle other = plat::find_window(kWindowClassName, kGameTitle)) {
      plat::show_window(other, plat::SW_RESTORE);
      plat::set_foreground_window(other);
    }
    return 0;
  }
  return 1;
}

int WinMain(void* instance, void*, const char*, int show_command) {
  if (!startup_checks()) return 0;
  int desktop_depth = plat::desktop_bits_per_pixel();
  if (register_main_window_class(instance) != 0) fatal_error(0, "init class");
  plat::WindowHandle window = create_main_window(show_command, instance, kClientWidth, kClientHeight);
  if (!window) fatal_error(0, "init window");
  g_shell.main_window = window;
  set_fatal_window(window);
  g_shell.instance = instance;
  g_shell.show_command = show_command;
  g_shell.main_state = 0;
  g_shell.quit_request = 0;
  if (desktop_depth <= 8)
    plat::message_box(nullptr, "You cannot run the game in Windowed Mode with the current display settings.", kGameTitle,
                      plat::MB_OK | plat::MB_ICONWARNING | plat::MB_SYSTEMMODAL);

  do {
    plat::Message msg;
    // Empties the queue before each frame, so input and window messages are handled before the
    // logic step that follows. WM_QUIT is caught here and never dispatched; its wparam becomes the
    // exit code.
    while (plat::peek_message(msg, true)) {
      plat::translate_message(msg);
      if (msg.message == plat::WM_QUIT) {
        shutdown_systems();
        return static_cast<int>(msg.wparam);
      }
      plat::dispatch_message(msg);
    }
    main_state_step();
  } while (!g_shell.quit_request);
  shutdown_systems();
  return 0;
}

int register_main_window_class(void*) {
  return plat::register_window_class(kWindowClassName, main_window_proc) ? 0 : 1;
}

// Maps the show command to window styles: 3 gives a visible, maximised window, 7 a visible,
// minimised one. A value not listed, such as 0, leaves the window hidden until main_state_step
// shows it at the end of start-up.
std::uint32_t main_window_style(int show_command) {
  std::uint32_t style =
      plat::WS_CLIPCHILDREN | plat::WS_CAPTION | plat::WS_SYSMENU | plat::WS_MINIMIZEBOX | plat::WS_MAXIMIZEBOX;
  switch (show_command) {
    case 2: case 6: case 7: style |= plat::WS_VISIBLE | plat::WS_MINIMIZE; break;
    case 3: style |= plat::WS_VISIBLE | plat::WS_MAXIMIZE; break;
    case 4: case 5: case 8: case 9: style |= plat::WS_VISIBLE; break;
    default: break;
  }
  return style;
}

plat::WindowHandle create_main_window(int show_command, void*, int client_width, int client_height) {
  return plat::create_window(kWindowClassName, kGameTitle, main_window_style(show_command),
                             plat::WS_EX_OVERLAPPEDWINDOW, client_width, client_height);
}

plat::LResult main_window_proc(plat::WindowHandle window, std::uint32_t message, plat::WParam wparam,
                               plat::LParam lparam) {
  using namespace plat;
  switch (message) {
    case WM_CREATE:
      set_focus(window);
      set_foreground_window(window);
      key_guard_set_window(g_key_guard, window);
      return 0;
    case WM_DESTROY:
      set_inactive();
      // The hot keys must go before the handle is cleared, because unregistering them needs
      // guard.window.
      key_guard_disable(g_key_guard);
      key_guard_set_window(g_key_guard, nullptr);
      post_quit_message(0);
      return 0;
    case WM_SIZE: invalidate_window(window); return 0;
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_WINDOWPOSCHANGING:
    case WM_NCMOUSEMOVE:
    case WM_CHAR:
    case WM_COMMAND:
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP: return 0;
    case WM_SETCURSOR:
      // The system counts show and hide calls, so cursor_shown lets one call through per change.
      // Without it, repeated mouse moves would push the count down and a single show would not
      // bring the cursor back.
      if ((lparam & 0xFFFF) != HTCLIENT && !g_shell.cursor_shown) {
        show_cursor(true);
        g_shell.cursor_shown = 1;
      }
      return 0;
    case WM_MOUSEMOVE:
      if (g_shell.cursor_shown) {
        show_cursor(false);
        g_shell.cursor_shown = 0;
      }
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MinMaxInfo*>(lparam);
      if (info) {
        info->min_track_width = kMinTrackWidth;
        info->min_track_height = kMinTrackHeight;
      }
      return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: keyboard_message(message, static_cast<std::uint32_t>(wparam)); return 0;
    case WM_SYSKEYDOWN:
      keyboard_message(message, static_cast<std::uint32_t>(wparam));
      // These key messages do not reach def_window_proc, so Alt+F4 would do nothing unless
      // WM_CLOSE were posted here.
      if (wparam == VK_RETURN)
        toggle_windowed();
      else if (wparam == VK_F4)
        post_message(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wparam itself, so they are masked off before the
      // comparison. Maximising switches between window and full screen, and the screen saver
      // request is swallowed.
      if ((wparam & 0xFFF0) == SC_MAXIMIZE) {
        toggle_windowed();
        return 0;
      }
      if ((wparam & 0xFFF0) == SC_SCREENSAVE) return 0;
      return def_window_proc(window, message, wparam, lparam);
    case WM_HOTKEY:
      if (wparam == static_cast<WParam>(kHotKeyAltTab) || wparam == static_cast<WParam>(kHotKeyAltShiftTab)) {
        if (is_fullscreen()) toggle_windowed();
        return 0;
      }
      return def_window_proc(window, message, wparam, lparam);
    default: return def_window_proc(window, message, wparam, lparam);
  }
}

// Spreads lateness over the next frames through counter, which the caller keeps. With late_ticks
// 3, counter becomes 2 and this frame is dropped; the next call lowers it to 1 and drops again;
// the one after sets it to 0 and shows its frame. With 2, one frame is dropped and the next is
// shown. Larger values count as 3, so no more than two frames in a row are dropped. An overlay
// returns early and leaves counter as it was.
bool frame_skip_decision(int& counter, bool blend_overlay_on, int frame_interval, int late_ticks) {
  if (blend_overlay_on) return false;
  if (frame_interval > 1) {
    counter = 0;
    return false;
  }
  if (counter > 1) {
    --counter;
    return true;
  }
  if (counter == 1) {
    counter = 0;
    return false;
  }
  if (late_ticks <= 1) {
    counter = 0;
    return false;
  }
  counter = (late_ticks < 3 ? late_ticks : 3) - 1;
  return true;
}

void main_state_step() {
  // The start-up turn draws nothing. The current folder is set before init_systems because the
  // data folder is mounted there by a relative path. The settings are applied after it, when the
  // graphics exist, and main_state becomes 1 last.
  if (g_shell.main_state == 0) {
    set_game_cursor(kArrowCursor);
    set_current_folder(install_folder());
    load_settings();
    PcSettings settings;
    get_settings(&settings);
    if (!init_systems(g_shell.main_window, g_shell.instance)) fatal_error(1, "init");
    scripted_run_start();
    set_resolution(settings.screen_width, settings.screen_height);
    set_effect_quality(settings.effect_quality);
    if (settings.fullscreen) set_fullscreen(1);
    set_brightness(settings.brightness);
    plat::show_window(g_shell.main_window, plat::SW_SHOWDEFAULT);
    plat::update_window(g_shell.main_window);
    set_active();
    g_shell.main_state = 1;
    return;
  }
  if (!is_active()) {
    plat::sleep_ms(kUnusableSleepMs);
    return;
  }
  if (!device_usable()) {
    plat::sleep_ms(kUnusableSleepMs);
    end_frame();
    return;
  }
  scripted_frame_start();
  game_logic_step();
  dispatch_system_mode();
  scripted_logic_done();
  bool blend_overlay_on = get_frame_blend_level() != 0.0f;
  // Asked a second time because the logic step has run since the first check. If the device has
  // become unusable, the turn ends without drawing and without scripted_frame_end.
  if (!device_usable()) return;
  // A skip drops the present alone: render_frame still runs, so its tasks and hooks keep pace with
  // the logic.
  if (frame_skip_decision(g_shell.frame_skip_counter, blend_overlay_on, get_frame_interval(), late_tick_count()))
    skip_next_present();
  render_frame();
  if (!g_shell.ready_reported) {
    g_shell.ready_reported = 1;
    std::printf("%s\n", kReadyLine);
    std::fflush(stdout);
  }
  scripted_frame_end();
}

int init_systems(plat::WindowHandle window, void* instance) {
  // Matches the visible cursor at start, so the first WM_MOUSEMOVE hides it.
  g_shell.cursor_shown = 1;
  set_frame_rate_target(60);
  GraphicsStartRecord start;
  start.window = window;
  start.instance = instance;
  start.options = 0;
  // Graphics come first; if they fail, nothing below has been mounted or started.
  if (init_graphics(&start) != 0) return 0;
  mount_data_folder();
  game_main_init();
  build_display_mode_list();
  movie_setup();
  return 1;
}

void render_frame() {
  // The states are set again in each frame, so the tasks start from the same base whatever the
  // last frame left behind. Without a device the tasks and hooks still run.
  plat::Direct3DDevice8* device = get_d3d_device();
  if (device) {
    device->SetRenderState(plat::D3DRS_DITHERENABLE, get_effect_quality() != 0 ? 1 : 0);
    device->SetRenderState(plat::D3DRS_ALPHATESTENABLE, 0);
    device->SetRenderState(plat::D3DRS_ALPHABLENDENABLE, 0);
    device->SetRenderState(plat::D3DRS_ZENABLE, plat::D3DZB_TRUE);
    device->SetRenderState(plat::D3DRS_LIGHTING, 0);
    device->SetRenderState(plat::D3DRS_SPECULARENABLE, 0);
    device->SetRenderState(plat::D3DRS_CULLMODE, plat::D3DCULL_NONE);
    device->SetRenderState(plat::D3DRS_AMBIENT, 0);
    device->SetTextureStageState(0, plat::D3DTSS_COLOROP, plat::D3DTOP_DISABLE);
    device->SetTextureStageState(0, plat::D3DTSS_ALPHAOP, plat::D3DTOP_DISABLE);
    const float lod_bias = -3.0f;
    std::uint32_t bias_bits;
    // Direct3D 8 takes this state as a 32-bit integer holding the bits of a float. -3.0f goes in
    // as 0xC0400000; a plain cast would convert the number instead of keeping its bits.
    std::memcpy(&bias_bits, &lod_bias, sizeof bias_bits);
    device->SetTextureStageState(0, plat::D3DTSS_MIPMAPLODBIAS, bias_bits);
  }
  run_task_list();
  end_frame_hooks();
  record_frame_values();
}

void shutdown_systems() {
  // A window closed during a match: the stadium's models go while the
  // renderer and texture registry they hold references into still exist.
  fx_teardown();
  // The hot keys go back to the system while the window system still exists.
  key_guard_disable(g_key_guard);
  // The renderer and the textures go before release_device, since they were built on the device.
  // Further down, the sound threads stop before the sound systems and the data folder are taken
  // away.
  renderer_term();
  TexTerm();
  movie_stop();
  shutdown_frame_layer();
  release_device();
  sound_stop_threads();
  card_close_all();
  sound_shutdown();
  stop_sound_middleware();
  unmount_data_folder();
  sound_release();
}

plat::WindowHandle get_main_window() { return g_shell.main_window; }

// The immediate form sets a flag that WinMain tests after the current turn. The other posts
// WM_CLOSE, which main_window_proc leaves to def_window_proc; that destroys the window, and the
// WM_DESTROY case then posts the WM_QUIT that ends the pump.
void request_quit(int immediate) {
  if (immediate)
    g_shell.quit_request = 1;
  else
    plat::post_message(g_shell.main_window, plat::WM_CLOSE, 0, 0);
}

void toggle_windowed() { set_fullscreen(is_fullscreen() ? 0 : 1); }

void set_button_latch(int enable) {
  g_button_latch.enabled = enable != 0;
  // Enabling starts a new collection, even if the latch was already on. Disabling keeps the mask,
  // so the buttons gathered so far can still be read.
  if (g_button_latch.enabled) g_button_latch.mask = 0;
}

std::uint16_t get_button_latch() { return g_button_latch.mask; }

void button_latch_add(std::uint16_t pressed) {
  if (g_button_latch.enabled) g_button_latch.mask |= pressed;
}

void key_guard_enable(SystemKeyGuard& guard) {
  if (guard.active) return;
  if (guard.screen_saver_mode) {
    // Only the Windows 95 family used the screen-saver setting.
    guard.active = 0;
    return;
  }
  bool ok = plat::register_hot_key(guard.window, kHotKeyAltTab, plat::MOD_ALT, plat::VK_TAB) &&
            plat::register_hot_key(guard.window, kHotKeyAltShiftTab, plat::MOD_ALT | plat::MOD_SHIFT, plat::VK_TAB);
  guard.active = ok ? 1 : 0;
}

void key_guard_disable(SystemKeyGuard& guard) {
  if (!guard.active) return;
  if (!guard.screen_saver_mode) {
    plat::unregister_hot_key(guard.window, kHotKeyAltTab);
    plat::unregister_hot_key(guard.window, kHotKeyAltShiftTab);
  }
  guard.active = 0;
}

void key_guard_set_window(SystemKeyGuard& guard, plat::WindowHandle window) {
  // Hot keys belong to the window they were registered with, so they are released before the
  // handle changes. The guard stays off afterwards until key_guard_enable is called again.
  if (guard.active) key_guard_disable(guard);
  guard.window = window;
}

void fullscreen_key_guard_on() { key_guard_enable(g_key_guard); }
void fullscreen_key_guard_off() { key_guard_disable(g_key_guard); }

int mount_data_folder() {
  file_system_setup(kDataFolder);
  return wxfic_open(nullptr, 0, nullptr, 0) != nullptr ? 1 : 0;
}

void unmount_data_folder() { file_system_unmount(); }
