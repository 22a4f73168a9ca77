// The goal (situation 7): from the goal being counted to the kick-off.
// Level 2 of the game-state stack steps through:
//   0 set-up     the scene records cleared and filled (the celebration
//                kind, its bank and props, the group formation, the
//                target), the HUD off, the goal camera, the whistle; step 1
//                runs in the same frame
//   1 whistle    half a second of the crowd's goal stream; then the play
//                input is cleared
//   2 scene      every free figure goes into the celebration (state 51);
//                the scene ends on a skip press, for an own goal after half
//                the time limit, otherwise when the scorer is back within
//                768 of the halfway line or at the time limit (15 s)
//   3 fade out   bounded: two seconds, then on
//   4 end        once the loads are idle (bounded likewise): the figures
//                reset, then the replay is asked for; with none the side
//                that conceded kicks off
// scene_frames (SceneFlags) counts every frame from the set-up.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The handler of situation 7.
void situation_7_update();

void goal_scene_setup();
void goal_scene_frame();
void goal_scene_cues();
bool goal_scene_over();
void goal_scene_reset();
// Draws the celebration kind and sets the scene's kind, bank and props.
void choose_goal_celebration();
void choose_celebration_target();
void mark_scoring_team();
// A keeper on the ground, his save motion in its ball window, facing his
// own goal: he fetches the ball out of the net.
bool keeper_fetches_ball(const MatchPlayer* keeper);
// The player's motion is in its ball-contact window (a save or a getting-up
// motion near its end, a composite of pack kind 60 at frame 20).
bool motion_in_ball_window(const MatchPlayer* player);
// The scorer's personal celebration kind, kNoCelebration for none.
std::uint8_t personal_celebration();
// The kind a personal celebration code (1..73) maps to; `draw` picks among
// the kinds of codes 2 and 45 (match_random_below(3) or (2)).
std::uint8_t personal_celebration_kind(int code, int draw);
// Motion bank file number of a kind (160 none).
std::uint32_t celebration_bank(int kind);
int celebration_prop_set_of(int kind, int group);
// The figure's match statistic 10 (his goals in the match).
int player_stat_10(const MatchPlayer* player);

// The side (0 or 1) that kicks off after the goal just credited.
int kick_off_side_after_goal();
