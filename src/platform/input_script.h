// Scripted keyboard for unattended runs of the whole game (the end-to-end
// test and the tools that take pictures of it).
//
// When the environment variable KV_INPUT_SCRIPT names a readable file, the
// keyboard reads the keys that file presses on top of the real keyboard,
// and the game may read a few run options from it. When the variable is
// unset nothing here changes anything: every query answers "not scripted".
//
// The script is one command a line, run in order; `#` starts a comment.
// Commands that wait hold the script there until they are done. The stage
// is a number the main loop hands over once a frame (its top-level mode).
//
//   stage N                       wait until the stage is N
//   frames N                      wait N frames
//   press KEY [HELD]              hold KEY for HELD frames (default 2), then
//                                 one frame up
//   tap KEY EVERY until N         press KEY (held 2) every EVERY frames until
//                                 the stage is N; KEY may be a list
//                                 ("D,Space", up to four), its keys pressed
//                                 in turn, one a tap
//   tap KEY EVERY until N at S KEY2
//                                 the same, but while the stage is S the
//                                 taps press KEY2 instead (a list too); S
//                                 may be a list of stages ("87,88")
//   capture PATH                  take the picture of the next frame shown
//                                 and write it to PATH (the game takes it:
//                                 input_script_take_capture); does not wait
//
// KEY is the SDL key name ("Return", "Right", "Escape" ...). Any other line
// `NAME VALUE...` is a run option the game reads by name (option()).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace plat {

// Loads the script named by KV_INPUT_SCRIPT once; true when one is running.
bool input_script_active();
// One frame of the script at the given stage. Call once a frame before the
// keyboard is read.
void input_script_frame(std::uint32_t stage);
// Whether the script holds the DirectInput key down this frame.
bool input_script_key_down(std::uint8_t dik);
// The value text of run option `name` (the rest of its line), if present.
std::optional<std::string> input_script_option(const std::string& name);
// The path of a capture the script asked for since the last call, once.
std::optional<std::string> input_script_take_capture();
// Whether every command has run (the script has nothing left to press).
bool input_script_finished();

// Test support: runs the given script text as if it had been read from the
// file (empty text stops scripting).
void set_input_script_text(const std::string& text);

}  // namespace plat
