/*
 * Drives the game's main state machine turn by turn for tests. start() puts the clock and input
 * overrides in place, prepares an installation, opens the window and takes the first turn;
 * frames() takes the later ones, and the other runners are built on it. Helpers that wait for a
 * state give up after a limit, so a stuck game fails a test instead of hanging it. stop()
 * withdraws the overrides and empties the folders.
 */
#include "support/shell_run.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "filesys/load_queue.h"
#include "graphics/device/frame_layer.h"
#include "graphics/device/graphics_device.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/team_data.h"
#include "modes/match_modes.h"
#include "modes/team_records.h"
#include "modes/title_screen.h"
#include "platform/system.h"
#include "platform/win.h"
#include "shell/game_main.h"
#include "shell/session_reset.h"
#include "shell/shell.h"
#include "ui2d/draw_layers.h"
#include "support/test_install.h"

namespace kvtest {

namespace {

// Empties the folder but keeps it, so paths to it stay valid. If it cannot be opened, the loop has
// nothing to visit.
void clear_folder(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace

bool ShellRun::start() {
  // Set before any step that can fail, so stop() also cleans up after a start that returned false.
  started_ = true;
  frames_run = 0;
  if (steady_clock) {
    // The clock starts where the machine's stands, so the middleware's
    // tick grid (based on the machine's clock at its start) goes on.
    static std::atomic<std::uint64_t> now{0};
    // Static, so the lambdas without captures can reach it; each start sets it anew from the
    // machine's clock.
    now = plat::now_ns();
    plat::set_clock_override([] { return now.load(); });
    // A wait of 16 ms moves the clock on by 16,000,000 ns. A wait of 0 still moves it 0.1 ms,
    // since otherwise a loop polling with zero waits would see time stand still.
    set_limiter_sleep_override([](std::uint32_t ms) { now += ms ? ms * 1'000'000ull : 100'000ull; });
    set_load_reads_settle(true);
  }
  plat::set_input_backend(&input);
  install = prepare_installation();
  if (before_start) before_start(install);
  plat::unregister_window_class(kWindowClassName);
  if (register_main_window_class(nullptr) != 0) return false;
  g_shell.main_window = create_main_window(plat::SW_HIDE, nullptr, kClientWidth, kClientHeight);
  if (!g_shell.main_window) return false;
  g_shell.main_state = 0;
  main_state_step();
  set_frame_rate_target(0);
  return true;
}

void ShellRun::frames(int n) {
  for (int i = 0; i < n; ++i, ++frames_run) main_state_step();
}

bool ShellRun::run_to_mode(std::uint32_t mode, int limit) {
  // The mode is tested before each turn, so a mode already reached costs no frame.
  for (int i = 0; i < limit && get_system_mode(0) != mode; ++i) frames(1);
  return get_system_mode(0) == mode;
}

void ShellRun::press_key(int dik, int held) {
  input.set_key(dik, true);
  frames(held);
  // The extra frame lets the game see the key up; without it, two presses of the same key would
  // run into one.
  input.set_key(dik, false);
  frames(1);
}

Picture ShellRun::presented_frame() {
  plat::Direct3DDevice8::FrameCapture capture;
  if (plat::Direct3DDevice8* device = get_d3d_device()) device->capture_next_present(&capture);
  // Not every turn of the main loop presents a frame.
  for (int i = 0; i < 4 && !capture.done; ++i) frames(1);
  // The capture lives on this stack frame and the device was given its address, so the request is
  // withdrawn on every path before returning.
  if (plat::Direct3DDevice8* device = get_d3d_device()) device->capture_next_present(nullptr);
  if (!capture.done) return {};
  for (auto& p : capture.pixels) p &= 0xffffffu;
  return {std::move(capture.pixels), capture.width, capture.height};
}

void ShellRun::stop() {
  if (!started_) return;
  started_ = false;
  end_game_session();
  // The backend is a member of this object, so the pointer given in start() must be withdrawn
  // before the object goes.
  plat::set_input_backend(nullptr);
  if (steady_clock) {
    set_load_reads_settle(false);
    set_limiter_sleep_override(nullptr);
    plat::set_clock_override(nullptr);
  }
  // What the session wrote (settings, registry values, saves, the
  // installation) goes with it: the next run in this process starts on
  // fresh folders, as a run in a process of its own would.
  for (const char* folder : {"XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME"})
    if (const char* path = std::getenv(folder)) clear_folder(path);
  if (!install.empty()) clear_folder(install);
}

bool run_to_generated_match(ShellRun& shell, std::uint16_t home, std::uint16_t away, std::uint8_t play_mode) {
  constexpr std::uint32_t kTitleMode = 3;
  if (!shell.start() || !shell.run_to_mode(kTitleMode, 3000)) return false;
  // Settings and teams are put in place before the mode is switched, because the next frame
  // already runs in the new mode.
  g_match_settings.play_mode = play_mode;
  g_match_settings.team_ids[0] = home;
  g_match_settings.team_ids[1] = away;
  apply_match_teams();
  reset_in_match_step();
  set_system_mode(0, kModePrepareMatchB);
  return shell.run_to_mode(kModeInMatch, 600);
}

int run_generated_match_into_play(ShellRun& shell, int settle) {
  const auto open_play = [] { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay; };
  if (!run_to_generated_match(shell, 64, 65)) return -1;
  for (int i = 0; i < 3000 && !open_play(); ++i) shell.frames(1);
  if (!open_play()) return -1;
  shell.frames(settle);
  // Slot 7 stands for side 0 and slot 18 for side 1. No pad on slot 7 gives 0; a pad there but
  // none on 18 gives 1; pads on both give -1.
  const int side = is_pad_controlled(&g_match_players.slots[7]) ? 1 : 0;
  if (is_pad_controlled(&g_match_players.slots[side == 0 ? 7 : 18])) return -1;
  return side;
}

int startup_picture_frames(ShellRun& shell, int group) {
  // A reference, so showing() reads the live record after every frame.
  const StartupRecord& r = g_title_screen.startup;
  auto showing = [&] { return g_title_screen.startup_live && r.group == group && r.step == 2; };
  for (int i = 0; i < 2000 && !showing(); ++i) shell.frames(1);
  // A result of 0 means the group did not appear within 2000 frames; 1000 means it was still
  // showing at the cap.
  int frames = 0;
  while (showing() && frames < 1000) {
    shell.frames(1);
    ++frames;
  }
  return frames;
}

// Needs a started shell, since the device and the back buffer size come from its graphics layer.
std::vector<std::uint32_t> draw_2d_screen(std::uint32_t background) {
  plat::Direct3DDevice8* device = get_d3d_device();
  device->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, background, 1.0f, 0);
  device->BeginScene();
  run_update_list();
  for (int layer : {2, 0, 3, 1}) run_draw_layer(layer);
  device->EndScene();
  std::vector<std::uint32_t> v(static_cast<std::size_t>(backbuffer_width()) * backbuffer_height());
  device->read_pixels(nullptr, 0, 0, backbuffer_width(), backbuffer_height(), v.data());
  for (auto& p : v) p &= 0xffffffu;
  return v;
}

int count_in(const Picture& picture, float x, float y, float w, float h,
             const std::function<bool(std::uint32_t)>& test) {
  const int bw = picture.width, bh = picture.height;
  // A picture whose size does not fit its pixels counts as 0, and so does the empty one from
  // presented_frame().
  if (static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh) != picture.pixels.size()) return 0;
  int n = 0;
  for (int py = 0; py < bh; ++py)
    for (int px = 0; px < bw; ++px) {
      // Maps a pixel to console coordinates: at 640 x 480, pixel (320, 240) becomes (0, 0) and
      // pixel (0, 0) becomes (-256, -224). Left and top edges are inside, right and bottom
      // outside, so adjoining rectangles share no pixel.
      const float cx = static_cast<float>(px) * 512.0f / bw - 256.0f, cy = static_cast<float>(py) * 448.0f / bh - 224.0f;
      if (cx >= x && cx < x + w && cy >= y && cy < y + h && test(picture.pixels[static_cast<std::size_t>(py) * bw + px])) ++n;
    }
  return n;
}

int count_in(const std::vector<std::uint32_t>& frame, float x, float y, float w, float h,
             const std::function<bool(std::uint32_t)>& test) {
  // Takes the current back buffer size, so the frame must have been read at that size.
  return count_in(Picture{frame, backbuffer_width(), backbuffer_height()}, x, y, w, h, test);
}

}  // namespace kvtest
