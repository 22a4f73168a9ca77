// The game's shell run frame by frame on a hidden window with a generated
// installation and a scripted keyboard, for tests that follow the start-up
// modes. The frame limiter does not pace the frames. A stopped run ends the
// game session and resets its records, so the next run in the same process
// starts as the first did.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/input_scripted.h"

namespace kvtest {

// A picture read back from the screen, 0xRRGGBB row by row.
struct Picture {
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
};

class ShellRun {
 public:
  // The first turn of the main state machine (the shell's initialisation);
  // false when it could not open its window.
  bool start();
  void frames(int n);
  // Runs until the top-level mode is `mode`; false after `limit` frames.
  bool run_to_mode(std::uint32_t mode, int limit);
  // Holds a DirectInput key down for `held` frames, then lets it go for one.
  void press_key(int dik, int held);
  // Runs the game until it presents its next frame (a few turns at most)
  // and returns that picture; empty when none was presented.
  Picture presented_frame();
  void stop();

  plat::ScriptedInput input;
  // Run on the installation folder before the game starts (a test that
  // changes its data set).
  std::function<void(const std::string& install)> before_start;
  // The installation folder, with a trailing "/".
  std::string install;
  // Frames run since start (the first turn not counted).
  int frames_run = 0;
  // Set before start: the game runs on a clock of its own that moves only
  // as the frame limiter waits, one frame per turn, and every file read
  // settles in the frame that asked for it. The limiter then never finds a
  // frame late, so no frame is skipped and no load lands a frame later on a
  // busy machine: what the run shows is the same however slow the machine.
  bool steady_clock = false;

 private:
  bool started_ = false;
};

// Stops the shell when the test's scope ends, whether its assertions held
// or not.
struct ShellRunStop {
  ShellRun& shell;
  ~ShellRunStop() { shell.stop(); }
};

// Starts the shell, runs it to the title and from there straight into a
// match between teams `home` and `away` in `play_mode` (0: an ordinary
// match); false when a step does not arrive in its time. The in-match mode
// has begun its load when it returns.
bool run_to_generated_match(ShellRun& shell, std::uint16_t home, std::uint16_t away, std::uint8_t play_mode = 0);

// Runs run_to_generated_match for clubs 64 and 65, then the match through its
// kick-off into open play and on for `settle` frames. Returns the side (0 or
// 1) whose players no pad drives, or -1 when play never ran or pads drive
// both sides.
int run_generated_match_into_play(ShellRun& shell, int settle = 60);

// Frames the start-up pictures spend showing picture group `group` (0 or
// 1), from the frame that builds it to the frame that moves on; runs the
// shell until the group has been shown.
int startup_picture_frames(ShellRun& shell, int group);

// The 2D layers drawn into the back buffer cleared to `background` (D3D
// colour) and read back, as 0xRRGGBB row by row (a presented frame's buffer
// is not kept).
std::vector<std::uint32_t> draw_2d_screen(std::uint32_t background = 0xff000000u);

// Pixels of a frame read back by draw_2d_screen inside a console rectangle
// (x, y, w, h; origin at the centre of the 512 x 448 screen) that pass `test`.
int count_in(const std::vector<std::uint32_t>& frame, float x, float y, float w, float h,
             const std::function<bool(std::uint32_t)>& test);
int count_in(const Picture& picture, float x, float y, float w, float h,
             const std::function<bool(std::uint32_t)>& test);

// Tests of a read-back pixel (0xRRGGBB) for the generated menus' colours.
inline int red(std::uint32_t p) { return (p >> 16) & 255; }
inline int green(std::uint32_t p) { return (p >> 8) & 255; }
inline int blue(std::uint32_t p) { return p & 255; }
inline bool gold(std::uint32_t p) { return red(p) > 170 && green(p) > 120 && blue(p) < 110 && red(p) > blue(p) + 90; }
inline bool white(std::uint32_t p) { return red(p) > 200 && green(p) > 200 && blue(p) > 200; }
inline bool bright(std::uint32_t p) { return red(p) > 150 && green(p) > 150 && blue(p) > 150; }
inline bool navy(std::uint32_t p) { return blue(p) > red(p) + 10 && blue(p) > 25 && red(p) < 60; }
// A caption's pixel: white, grey or the gold of a row under the cursor.
inline bool caption_lit(std::uint32_t p) { return red(p) > 150 && green(p) > 150; }

}  // namespace kvtest
