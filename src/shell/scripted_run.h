// Unattended runs of the whole game, driven by the platform's input script
// (KV_INPUT_SCRIPT; see platform/input_script.h). With no script every call
// here does nothing.
//
// The stage the script waits on is the top-level mode times ten, plus in
// the front end the step of the road to a match: 30 the title, 40 the main
// menu and side select, 41 the team selection, 44 the kits, 45 the match
// settings, 50 the match set-up, 90 the scenes before the match, 80 the
// match; after the final whistle 81 the result menu, 82 the statistics
// pages, 83 the ratings, 84 the rematch, 85 a message on a player's
// condition; 86 while play stops for a goal (the scorer's celebration), 87
// while a replay runs, 88 while the highlights programme shows its clips
// (at the end of a period), 89 while the pause menu is open.
//
// The script's run options the game reads:
//   seed N                  the game's random streams start from N instead
//                           of the frame count at start-up
//   unpaced                 frames follow each other without waiting for the
//                           60 Hz grid: the limiter's sleeps move the clock
//                           on instead (the frames themselves are unchanged)
//   report-frames N...      at these match frames print the match state hash,
//                           the memory-area check, the level of the sound
//                           mixed since the last report and where play stands
//   capture-frame N PATH    at this match frame write the drawn frame to PATH
//                           (binary PPM) and print the two shirt colours
//                           and where the referee stands on it
//   quit-frame N [M]        after this match frame close the game; with M,
//                           after N frames of play of the M-th match of the
//                           run (counted on through the match counter's
//                           restarts at stoppages)
//   period-seconds N        every period of a match is cut to N seconds of
//                           play when it begins (the clock keeps its pace,
//                           so each half ends at an early minute)
//   camera-view N           the user's camera view (0..12) in the options,
//                           as the pause menu's camera settings store it
//   measure                 print the frame costs of the title (when it is
//                           left) and of the match (at each report frame)
//   report-options          each time the main menu is ready for input,
//                           print the stored volumes and the window mode
//
// Output lines (stdout), for the scripts that read them:
//   kickvale: match frame N hash XXXXXXXXXXXXXXXX
//   kickvale: memory areas within their sizes        (or "... area N over")
//   kickvale: sound peak P rms R over S s             (P and R 0..1; S seconds
//             of output mixed)
//   kickvale: play situation S ball at X Z           (the match situation, 0
//             the kick-off and 1 open play; the ball in pitch units)
//   kickvale: controlled players made P passes and S shots in open play
//             (at each report frame and once more when the match's play
//             ends at the final whistle: the passes and shots so far of the
//             players the controllers drove when they made them)
//   kickvale: match M playing from frame N: T0 NAME0 v T1 NAME1  (each match of the run,
//             when its frames begin to run, with its two teams)
//   kickvale: frame captured PATH
//   kickvale: shirt colours RRGGBB RRGGBB
//   kickvale: referee on screen head X Y   (with the captured frame: the
//             pixel over his head the drawn figure hangs its marker from;
//             "referee not on screen" when he is culled or behind the camera)
//   kickvale: options volumes M E C window W stored S   (the music, effects
//             and commentary volumes 0..15 of the sound options; W the
//             window as it is, S as "settings.dat" keeps it: 1 windowed,
//             0 full screen)
//   kickvale: result WHAT: [set.part] text ...    (what a result screen shows,
//             each time it changes; see presentation/result/result_screens.h)
//   kickvale: measured title|match: N frames, logic N ns a frame (N% of
//             1/60 s), draw N ms a frame, N frames a second, peak memory N MB
#pragma once

#include <cstdint>
#include <optional>

// The seed the script gives, if any.
// A figure at a loose ball: in open play, nobody holding the ball (nor a
// keeper in his hands), within 2 m of it. A figure there slower than
// kLooseBallStandSpeed stands at it; the scripted run and the match observer
// count such stands.
struct MatchPlayer;
inline constexpr std::int32_t kLooseBallStandSpeed = 1024;
bool at_loose_ball(const MatchPlayer& p);

std::optional<std::uint32_t> scripted_seed();
// After the systems start: an unpaced run counts the frame limiter's sleeps
// as slept instead of sleeping.
void scripted_run_start();
// Before the frame's logic: the script's keys for this frame.
void scripted_frame_start();
// Between the frame's logic and its drawing.
void scripted_logic_done();
// After the frame is drawn: reports, capture and the closing request.
void scripted_frame_end();
