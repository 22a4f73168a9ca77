// The pieces the keeper's near-ball save test builds its saves from: how he
// should meet the ball (gather, block with the body, punch), whether he is
// running at his aim, whether his reaction allows a save yet, the motion of
// a gather, a stoop or a dive and the run that brings a motion's contact
// point (its frame 12) onto the ball's predicted path.
//
// Terms: n = the look-ahead frame (12 at 60 Hz); P(f) the predicted ball at
// frame f; G(k) = frames_for_sim_rate(k - ability_grade); b the keeper's pace
// penalty (every speed cap 4352 - 12 b and so on); heights negative upward;
// the wanted angle is the keeper's aim, his look angle his action direction.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The jump reach (a height, negative upward): -(H x 608/183) - (jumping
// rescaled above 50) / 8 - 32.
float keeper_jump_reach(const MatchPlayer* keeper);
// The keeper's aim (his wanted angle) for meeting the ball at frame f: his
// bearing to the ball's point there, or straight back along the ball's
// line when that point is at his feet.
void keeper_choose_aim(MatchPlayer* keeper, int f);
// keeper_motion's frame-12 contact point, with his aim and the mirror (the
// other mirror when that one fails), meets the ball at frame f: the hands
// within reach of the ball's height there, at a run he can make. On
// success the mirror that meets is his motion player's.
bool keeper_motion_meets_ball(MatchPlayer* keeper, int f, std::uint8_t mirror);
// The player on the ball is one of the keeper's team and he may go for
// the ball.
bool keeper_team_ball_test(const MatchPlayer* keeper);

// 0 gather normally, 1 block or trap with the body, 2 punch clear.
// d2: the squared distance from the keeper to the crossing point.
int keeper_meeting_kind(const MatchPlayer* keeper, std::uint32_t d2);
// The aim lies within 16 of his move angle and facing, the ball has been
// free long enough (or is his) and he runs fast for the squared distance q.
bool keeper_running_at_aim(const MatchPlayer* keeper, std::uint32_t q);
// His reaction allows the chosen motion (keeper_motion) yet.
bool keeper_reaction_time_ok(const MatchPlayer* keeper);
// One of the four active players of both sides (not he) runs or jumps
// within 256 units of him.
bool keeper_challenged(const MatchPlayer* keeper);
// The direction d turned an eighth toward the side flag's side points
// within 32 of his own goal.
bool dive_turns_toward_own_goal(const MatchPlayer* keeper, std::uint16_t d, bool side_flag);
// The dive whose frame-0 contact is nearest the height; each writes the
// keeper's turn step.
std::uint16_t pick_near_dive_motion(MatchPlayer* keeper, std::int32_t height);
std::uint16_t pick_far_dive_motion(MatchPlayer* keeper, std::int32_t height);
std::uint16_t pick_late_dive_motion(MatchPlayer* keeper, std::int32_t height);
// The gather motion (353, 948..962) whose frame-12 contact is nearest the
// ball's height at frame f; writes keeper_motion. Always 1.
int choose_gather_motion(MatchPlayer* keeper, int f, bool wide_allowed);
// A stoop (345..350, 500, 501) to the height h that he can run onto the ball
// point at frame f; writes keeper_motion and returns true, else false.
bool choose_stoop_motion(MatchPlayer* keeper, float h, int f);
// The run that brings keeper_motion's contact point onto the ball: the
// meeting frame, the mirror, his speed, move angle, turn step and the
// motion's start frame.
void prepare_meeting_run(MatchPlayer* keeper, int f);

// What the near-ball save test has worked out for its save starters: the
// crossing point C = (x, y, z) (height negative upward), the directions to C
// and to the ball one frame after the look-ahead and their gaps to the
// ball's direction (g_c, g_n) and the gap of the direction to the ball 18
// frames on (g_18), the squared distance d2 from the keeper to C, his
// squared body reach r2 and |x| of the ball one frame after the look-ahead.
struct SaveStarterValues {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  std::uint16_t a_c = 0, a_n = 0;
  std::uint32_t g_c = 0, g_n = 0, g_18 = 0;
  std::int64_t d2 = 0, r2 = 0;
  float next_abs_x = 0.0f;
};
// The dive set-up: side, aim across the ball's line, dive point, reaction
// delay.
void dive_set_up(MatchPlayer* k, const SaveStarterValues& v);
// The dive toward the crossing point: 138, or for a far point and a fast
// ball the high dive 142 (the jump 150 while the ball is fresh). 1 when a
// state was set.
bool try_keeper_dive_at_crossing(MatchPlayer* keeper, const SaveStarterValues& v);
// The sideways dive: 138, or the dive at middle height 141 for a far point
// and a fast ball. Also 1, with nothing changed, when the keeper already is
// in state 130 or 157 and only its final angle gate fails.
bool try_keeper_side_dive(MatchPlayer* keeper, const SaveStarterValues& v);
// The late gather: the meeting frame searched from the look-ahead down to
// half of it, the gather (or, running at his aim, the stoop) whose contact
// meets the ball there, state 135. Two ground balls he should rather play
// with his feet send him to state 65 instead (0 then).
bool try_keeper_gather_late(MatchPlayer* keeper, const SaveStarterValues& v);
