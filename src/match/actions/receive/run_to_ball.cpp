// Action state 27: running to meet the ball.
//
// The player runs to the point where his run meets the ball's predicted
// path (the meeting point, kept in meet_x/meet_z) and hands over to the
// meeting choice, the on-ball action start or the receive start as soon as
// one of them plays the ball. Every frame: head look, the computer-like
// approach flag, meet_allowed := 1, stamina -300; then the sub-state; then
// keep_player_off_goal_frame. Sub-states:
//   0      entry: eligibility, initialisation, the requested sub-state
//   1      first approach toward a fresh meeting point
//   2, 8   the main run, re-targeted every frame (8: re-timed, runs as 2)
//   3      last steps to a fixed point
//   32-34  running onto a ball that comes across, lined up beside its path
//   40     running after a ball level with him or moving away
//   48, 49 following up a shot: out of its way, then the rebound
//   64     moving up after a shot or out of the line of a kick
//   96     at the meeting point, waiting for the ball
//   98     the last touches close to the ball
//   160    the sidestep motion
//
// The ball's target cursor is scratch shared by every figure: each step
// that searches a point puts back what the frame relies on.
//
// The steps of the contest-point, approach and locomotion choices that are
// not in place yet act as if they found nothing to do (see "Least forms").
#include "match/actions/receive/run_to_ball.h"
#include "match/actions/shared/touch_terms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/data/skeleton_post.h"
#include "match/actions/receive/receive_states.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/contest/ball_claim.h"
#include "match/actions/shared/ball_gates.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/contest/blocking.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/receive/contest_point.h"
#include "match/actions/contest/contest_tests.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/carry/on_ball_decision.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/receive/pass_receiving.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/receive/run_to_ball_decisions.h"
#include "match/actions/shared/squared_distance.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/receive/receiver_local.h"
#include "match/actions/off_ball/walking.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"
#include "match/keeper/keeper_services.h"

using namespace receiver_local;

namespace {

constexpr std::uint8_t kRunToBall = 27;
constexpr std::uint8_t kMoveToTarget = 7;
// Stands for a meeting height that is not known yet. In retarget_pending the same value is a
// request: keep_ball_meeting_target takes the next point it is offered and clears the request. The
// main run and the wait rule it out before they let a ball drop lower, since 32767 would pass for
// a very high meeting.
constexpr std::int32_t kNoHeight = 32767;
// Written as the requested entry when the update meets a sub-state it does not know. The entry and
// the sidestep both turn it into the main run.
constexpr std::uint8_t kNoEntry = 255;
// A starting value that no locomotion choice here returns. The entry clears approach_timer with
// it, so the first running frame picks a real mode.
constexpr std::int16_t kModeStart = 128;
// The box edge in forward coordinates (the goal line less the box depth).
constexpr float kBoxFront = kBoxLineX;
// Running within 1024 of the touch line.
constexpr float kTouchRunZ = kTouchLineZ - 1024.0f;
// Within 256 of the opposing goal line.
constexpr float kNearGoalLine = kGoalLineX - 256.0f;

// The run's names for its fields.
using receive_fields::ability_pct_a;
using receive_fields::ability_pct_b;
using receive_fields::kick_count;
using receive_fields::locomotion_param;
using receive_fields::meet_allowed;
using receive_fields::meet_angle;
using receive_fields::meet_choice_off;
using receive_fields::meet_kind;
using receive_fields::meet_run_speed;

// The frame's common values.
struct Frame {
  // False only for a player of control kind 1 while the skill setting is below 2; it is worked out
  // afresh in each update.
  bool cpu;  // the computer-like approach flag
};

// Turns x so that positive values lie toward the opposing goal for either side, which lets the box
// and half tests below be written once for both teams.
float fwd(const MatchPlayer* p, float x) { return side_sign_of(p) * x; }
bool in_own_box(const MatchPlayer* p) { return std::fabs(p->z) < kBoxHalfWidth && fwd(p, p->x) < -kBoxFront; }
bool in_opp_box(const MatchPlayer* p) { return std::fabs(p->z) < kBoxHalfWidth && fwd(p, p->x) > kBoxFront; }
std::int32_t scaled(const MatchPlayer* p, std::int32_t v) { return scale_by_ability(p, v); }
// The scaled height v (negative upward).
float scaled_height(const MatchPlayer* p, std::int32_t v) { return static_cast<float>(-scale_by_ability(p, v)); }
// The ball is above (higher than) the scaled height v in prediction frame i.
bool ball_above_scaled(const MatchPlayer* p, int i, std::int32_t v) { return pred_y(i) < scaled_height(p, v); }
// The speed that covers d in f frames.
std::int32_t covering_speed(std::int32_t d, std::int32_t f) {
  // A frame count below 1 counts as 1, which keeps the division sound for a ball that is already
  // there. 600 units in 20 frames give 30 a frame, times the rate factor.
  return static_cast<std::int32_t>(static_cast<float>(d) * sim_rate_factor() / static_cast<float>(std::max(f, 1)));
}
std::int32_t cursor_frames() { return g_ball.target_frame; }
std::int32_t cursor_dist(const MatchPlayer* p) { return trunc_dist(p->x, p->z, g_ball.sim.x, g_ball.sim.z); }
std::uint16_t cursor_angle(const MatchPlayer* p) { return angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z); }
void cursor_to(float x, float z) {
  g_ball.sim.x = x;
  g_ball.sim.z = z;
}
void cursor_to_meet(MatchPlayer* p) { cursor_to(static_cast<float>(meet_x(p)), static_cast<float>(meet_z(p))); }
void meet_from_cursor(MatchPlayer* p) {
  meet_x(p) = static_cast<std::int32_t>(g_ball.sim.x);
  meet_z(p) = static_cast<std::int32_t>(g_ball.sim.z);
}
void count_down_meeting(MatchPlayer* p) {
  if (meeting_frames(p) != 0) --meeting_frames(p);
}
bool still_running(const MatchPlayer* p) { return p->action_state == kRunToBall; }
// The claim is tested only while nobody owns the ball; with an owner update_ball_claim is not even
// called, and the answer is no.
bool loses_claim(MatchPlayer* p) { return g_ball_play.ball_owner == 0 && !update_ball_claim(p); }
MatchPlayer* opponent_active(const MatchPlayer* p) {
  const std::uint8_t id = g_active_player_pair[(p->side & 1) ^ 1].active;
  return is_player_id(id) ? &player_by_id(id) : nullptr;
}
std::uint32_t opp_active_dist_sq(const MatchPlayer* p) { return dist_sq_to_opposing_active(p); }
// Loads the player's view as the opposing active player sees it.
bool load_view_as_opponent(MatchPlayer* p) {
  // Without an opposing active player he serves as the viewer himself. The load writes the shared
  // target cursor, so the steps that still need their own point save it before this call and put
  // it back after.
  MatchPlayer* o = opponent_active(p);
  return load_player_ball_view(p, o ? o : p);
}
bool from_opponents(const MatchPlayer* p) { return g_ball_play.out_of_possession[p->team & 1] != 0; }
std::int32_t magnitude(std::int32_t v) { return v < 0 ? -v : v; }
void to_state(MatchPlayer* p, std::uint8_t state, std::uint16_t sub) { enter_state(p, state, sub); }
void to_move_to_target(MatchPlayer* p) {
  to_state(p, kMoveToTarget, 0);
  p->return_state = kNoActionState;
}
std::uint16_t side_direction(std::uint16_t dir, std::uint16_t ref) {
  // Gives the quarter turn off dir that leads away from ref. With ref 0, a dir of 0x2000 becomes
  // 0x6000 and one of 0xE000 becomes 0xA000. Called with the ball's direction and the bearing to
  // the ball, it points from the ball's line outward past the player.
  return static_cast<std::uint16_t>(((dir - ref) & 0xffffu) < 32769u ? dir + 0x4000 : dir - 0x4000);
}
void step_player(MatchPlayer* p, std::uint16_t dir, std::int32_t length) {
  // Shifts his position directly, apart from his running motion. Along side_direction a length of
  // 3 widens his gap to the ball's line and -3 narrows it.
  p->x += static_cast<float>(dir_step_x(dir, length));
  p->z += static_cast<float>(dir_step_z(dir, length));
}
void turn_on_spot_if_free(MatchPlayer* p, std::uint16_t a) {
  if (can_carry_ball(p)) turn_on_spot(p, a, 1);
}

// ---------------------------------------------------------------------------
// Least forms of the neighbouring steps. The tight locomotion test and the
// body push find nothing to do; the dribble touch unless viewed is the touch
// at the given height, left out while his view is fresh and he is more than
// 288 from the ball.
int try_body_push(MatchPlayer*, int) {
  note_neighbour_call("try_body_push");
  return 0;
}
void dribble_touch_unless_viewed(MatchPlayer* p, std::int32_t height) { replan_ball_meeting_at_height(p, height); }

}  // namespace

// Decides once a frame whether running beside the ball still pays. It returns 0 to go on and
// nonzero when another step has taken over, and sub_beside looks for the next active player only
// on 0. h is the angle he faces, A the one he runs along, r his speed, f the frames left, D the
// distance to the point and bd the distance to the ball.
int run_alongside_step(MatchPlayer* p, std::uint16_t h, std::uint16_t A, std::int32_t r, std::int32_t f,
                       std::int32_t D, std::uint32_t bd) {
  const auto retime = [p](std::uint16_t sub) {
    // Dropping the view makes the main run search a new meeting point on its next frame instead of
    // loading the old one.
    clear_player_ball_view(p);
    reach_height(p) = scaled(p, 240);
    // Two seconds of chase, held to what the byte can take: at 144 frames a second 288 would wrap
    // round to 32.
    p->chase_timer = static_cast<std::uint8_t>(std::min(2 * fps(), 255));
    contest_mode(p) = 0;
    p->sub_state = sub;
    return 1;
  };
  // 1. Too slow to stay with it.
  if ((bd >= 640 && r < pace_limit(p, 3328) && p->speed < pace_limit(p, 4352)) ||
      (f >= fr(40) && f <= fr(64) && r < pace_limit(p, 3840) && p->speed < pace_limit(p, 4864))) {
    // With the timer at 0 the main run chooses a locomotion mode at once instead of finishing the
    // current one.
    approach_timer(p) = 0;
    return retime(8);
  }
  // 2. He drops in behind the ball.
  if (ball_speed() < p->top_speed + 512 &&
      (r < pace_limit(p, 5376) || ball_above_scaled(p, 0, 384) || ball_above_scaled(p, st(8), 384))) {
    // Reached only when the ball is slower than his top speed plus 512 and he is either running
    // slowly or has a high ball. A ball 384 away or more, or a needed speed above cap 4352 not
    // being reached, is enough; otherwise his angles must be in line with the ball's path.
    const std::uint32_t fh = gap(p->facing, h);
    if (bd < 384 || r < pace_limit(p, 4352) ||
        (fh <= 48 && D < 896 && gap(h, ball_dir()) <= 48 && r < pace_limit(p, 5376)) ||
        (fh > 31 && D < 896 && gap(A, ball_dir()) <= 32 && r < pace_limit(p, 6400)))
      return meet_on_the_run(p);
  }
  // 3. Near the goal he attacks, a long run becomes a contest.
  if (p->goal_dist_sq < 4096u * 4096u && meeting_frames(p) > fr(80) && try_start_ball_contest(p, 0) == 1)
    return retime(8);
  // 4. A ball running away from his look.
  if (gap(h, ball_dir()) > 47 && ball_free_frames() > static_cast<float>(fr(48)) && approach_lane(p) == 0 &&
      meeting_frames(p) >= fr(64) && meet_point_height(p) < scaled(p, 384) && r < pace_limit(p, 5632))
    return retime(2);
  // 5. The run goes on.
  const bool inside = std::fabs(p->x) < kGoalLineX && std::fabs(p->z) < kTouchLineZ;
  // He stays beside the ball while he is inside the pitch, still has 80 or more to go and at least
  // one of the listed conditions holds. One is enough, so the run ends only when the whole group
  // fails.
  if (D >= 80 && inside &&
      (gap(h, ball_dir()) <= 95 || D >= 256 || ball_free_frames() <= static_cast<float>(st(24)) ||
       meet_point_height(p) >= scaled(p, 384) || meeting_frames(p) <= fr(40) || r >= pace_limit(p, 4352)))
    return 0;
  // 6.
  return retime(2);
}

std::int16_t choose_locomotion_mode_near(MatchPlayer* p, std::int32_t D, std::int32_t r, std::uint16_t h,
                                         std::uint16_t A, std::uint32_t fq, std::int32_t f, int computer_like) {
  // The ball's speed at the end of its flight, which tells whether it will still outrun him once
  // it is down; the present speed would mislead for a long high ball.
  const std::int32_t late_speed = pred_speed(ball_flight_frames_left());
  const std::uint32_t body_gap = gap(ball_dir(), body_direction(p));
  if (contest_mode(p) == 0 && r > pace_limit(p, 6400) && body_gap <= 24 && late_speed > 12288) {
    meet_kind(p) = 1;
    return 0;
  }
  if (D > 2048) {
    meet_kind(p) = 1;
    return 0;
  }
  if (approach_lane(p) == 3 && r > pace_limit(p, 6400)) return 0;
  if (r > pace_limit(p, 6912) || D > 1408 || (r > pace_limit(p, 6400) && D > 512)) {
    if (r >= p->top_speed || D > 1152 || (body_gap <= 32 && late_speed > pace_limit(p, 6400))) {
      // fq is a full 16-bit angle, so 0x1000 is a sixteenth of a turn, or 16 in gap units. Mode 2
      // is left for a slower man in a lane who stands that far or more off the line of a ball
      // slower than his top speed.
      if (r >= pace_limit(p, 6400) || fq < 0x1000 || approach_lane(p) == 0 || ball_speed() >= p->top_speed) return 0;
      return 2;
    }
  }
  // Only a slow run with no lane chosen goes to the general choice. Once a lane is set he stays in
  // plain locomotion here, so his mode does not change while he is lining himself up.
  if (r <= pace_limit(p, 4608) && approach_lane(p) == 0)
    return static_cast<std::int16_t>(choose_locomotion_mode(p, D, r, h, A, f, computer_like));
  return 2;
}

namespace {

// The first predicted frame in line with the ball's direction that he can
// reach; the cursor's x and z are set to its point.
std::int32_t first_reachable_path_frame(MatchPlayer* p) {
  // Returns the first frame at which the ball lies within 40 of its own direction as he sees it
  // and is either below his reach height or has a vertical speed under 1. It moves x and z of the
  // cursor but leaves its height and frame count alone, so callers save the cursor or keep the
  // point.
  const int n = std::min<int>(fr(224), prediction_length());
  for (int i = 0; i < n; ++i) {
    const std::uint16_t a = angle_to_point(p->x, p->z, pred_x(i), pred_z(i));
    if (gap(a, ball_dir()) < 40 &&
        (g_ball.prediction.vertical_speed[prediction_frame(i)] < 1.0f ||
         pred_y(i) > static_cast<float>(-reach_height(p)))) {
      cursor_to(pred_x(i), pred_z(i));
      return i;
    }
  }
  // No frame suited, so the end of the prediction is used; the lower bound keeps the index at 0
  // when the prediction is empty.
  const int last = std::max(n - 1, 0);
  cursor_to(pred_x(last), pred_z(last));
  return last;
}

// The run's meeting-point search of every frame: 0 when his own view still
// stands, 1 when a new point was searched into the cursor and his view.
int retarget_ball_meeting_point(MatchPlayer* p, std::int32_t speed, int kind, std::int32_t turn_rate) {
  if (load_player_ball_view(p, p)) {
    // A loaded view brings the point back, but the height that counts is the one the run has
    // settled on, so that is put in again.
    g_ball.target_height = meet_point_height(p);
    apply_pad_point_shift(p);
    return 0;
  }
  // Kept for the comparison below, because the search overwrites the cursor.
  const TargetCursor old = save_target_cursor();
  player_ball_touch(p, speed, kind, turn_rate, -reach_height(p));
  if (meet_point_height(p) != kNoHeight && static_cast<float>(reach_height(p)) > -old.y) {
    const std::uint16_t to_new = cursor_angle(p);
    const std::uint16_t to_old = angle_to_point(p->x, p->z, old.x, old.z);
    // Goes back to the old point when the new one would pull him more than 31 aside, lies farther
    // from him than the old one and is 2048 or more away from it. This spares him a long swing to
    // the far end of the ball's path when a nearer point was good enough.
    if (gap(to_new, to_old) > 31 && gap(p->ball_angle, ball_dir()) > 79 &&
        squared_distance(p->x, p->z, old.x, old.z) < squared_distance(p->x, p->z, g_ball.sim.x, g_ball.sim.z) &&
        squared_distance(old.x, old.z, g_ball.sim.x, g_ball.sim.z) > 4194303u)
      restore_target_cursor(old);
  }
  g_ball.sim.x = std::clamp(g_ball.sim.x, -kGoalLineX, kGoalLineX);
  g_ball.sim.z = std::clamp(g_ball.sim.z, -kTouchLineZ, kTouchLineZ);
  // Taken before the contest step, so his view stores the point that was searched, whatever that
  // step leaves in the cursor.
  const TargetCursor m = save_target_cursor();
  if (try_start_ball_contest(p, 1) == 1) {
    // Makes the next test of the target accept the new point without weighing it against the old
    // one.
    retarget_pending(p) = kNoHeight;
    refine_contest_point(p);
  }
  refresh_player_ball_view(p);
  set_player_ball_view(p, m.x, m.y, m.z, m.frame);
  g_ball.target_height = static_cast<std::int32_t>(m.y);
  apply_pad_point_shift(p);
  // Modes 0 and 3 play out their st(8) frames; with other modes a new point also brings a new
  // choice of mode in the same frame.
  if (locomotion_mode(p) != 0 && locomotion_mode(p) != 3) approach_timer(p) = 0;
  return 1;
}

// ---------------------------------------------------------------------------

// The run of the chosen locomotion mode toward a (facing h, speed v,
// distance d); modes 2, 3, 4 and the default give way to the pressure limit.
void run_by_mode(MatchPlayer* p, const Frame& fm, std::uint16_t a, std::uint16_t h, std::int32_t v, std::int32_t d,
                 int approach_flag) {
  const std::int16_t mode = locomotion_mode(p);
  // With 255 no movement step runs at all in this frame.
  if (mode == 255) return;
  if (mode == 0) {
    approach_ball_step(p, v, fm.cpu ? 1 : 0, approach_flag);
    return;
  }
  if (mode == 5) {
    dribble_locomotion(p, a, h, v, d);
    return;
  }
  if (mode == 6) {
    walk_toward_point(p, a);
    return;
  }
  // A nonzero answer means that the step under pressure has dealt with this frame's movement, so
  // none of the modes below may run on top of it.
  if (carrier_speed_under_pressure(p, a, v)) return;
  switch (mode) {
    case 2: update_locomotion(p, a, h, v, d); break;
    case 3: sprint_toward_angle(p, a, h, v, d); break;
    case 4: steer_player_motion(p, a, h, v, d); break;
    default: update_locomotion_turning(p, a, h, v, d); break;
  }
}

// Sub-state 0: the entry.
void sub_entry(MatchPlayer* p) {
  p->collision_class = 2;
  p->ball_claim = 0;
  ability_pct_a(p) = static_cast<std::uint8_t>(rescale_percent(ability(p, 86, 0), 20));
  ability_pct_b(p) = static_cast<std::uint8_t>(rescale_percent(ability(p, 88, 0), 50));
  // This must come before the general test below: a keeper who is allowed to claim but has no part
  // in the play goes back to his positioning, where the general test would send him off toward a
  // target.
  if (p->role == kKeeperRole && ball_claim_allowed(p, 0) && !is_near_ball_player(p) && !is_active_or_controlled(p)) {
    p->walk_step = 0;
    to_state(p, kActKeeperPosition, 0);
    return;
  }
  if (!is_near_ball_player(p) && !in_active_pair(p)) {
    to_move_to_target(p);
    return;
  }
  if (try_body_challenge(p) || try_start_receive_action(p, p->ball_angle)) return;
  move_toward_target_point(p);
  // Without a claim he stays in the entry, so these tests run again on the next frame until he may
  // claim the ball, a receiving action starts or he is sent away. The fields below are not set up
  // before then.
  if (loses_claim(p)) {
    dribble_touch_unless_viewed(p, -768);
    active_player_ball_check(p, 1);
    if (ball_free_frames() >= 1.0f && try_start_receive_action(p, p->ball_angle)) return;
    if (ball_free_frames() > static_cast<float>(st(8)) && run_to_ball_entry(p) != 32 && update_active_pair(p))
      to_move_to_target(p);
    return;
  }
  meeting_frames(p) = 0;
  pad_shift_x(p) = pad_shift_z(p) = 0;
  meet_x(p) = static_cast<std::int32_t>(p->target_x);
  meet_z(p) = static_cast<std::int32_t>(p->target_z);
  meet_point_height(p) = kNoHeight;
  // Together with the unknown height this makes the first frame of the main run take the point it
  // finds, so nothing is compared with the provisional target copied into meet_x and meet_z.
  retarget_pending(p) = kNoHeight;
  approach_lane(p) = 0;
  kick_count(p) = 0;
  meet_kind(p) = 0;
  meet_choice_off(p) = 0;
  meet_near(p) = 0;
  locomotion_mode(p) = motion_in_turn_class(p) ? 4 : kModeStart;
  approach_timer(p) = 0;
  locomotion_param(p) = 0;
  power_gauge(p) = 0;
  p->wait_timer = 0;
  p->contact_timer = static_cast<std::uint8_t>(st(4));
  meet_allowed(p) = 0;
  if (start_ball_action(p, 17) || ball_meeting_choice(p)) return;
  if (load_player_ball_view(p, p)) {
    // The view is in the cursor; it is read once and then cleared.
  }
  clear_player_ball_view(p);
  const std::uint8_t e = run_to_ball_entry(p);
  // Only these five sub-states may be asked for from outside; any other request, kNoEntry
  // included, becomes the main run.
  p->sub_state = (e == 1 || e == 2 || e == 32 || e == 40 || e == 48) ? e : 2;
  // His own box counts whatever the ball does, the opposing one only while the ball is not a
  // deflected one. Inside he may reach for a ball up to a scaled 544 instead of 448.
  const bool box = std::fabs(p->z) < kBoxHalfWidth &&
                   (fwd(p, p->x) < -kBoxFront || (g_ball.state != kBallDeflected && fwd(p, p->x) > kBoxFront));
  reach_height(p) = scaled(p, box ? 544 : 448);
  // Contest mode 1 is for play near either goal: he must be within the width of the box, and he or
  // the ball st(10) frames ahead must be beyond its front edge. Elsewhere a pass, throw or
  // clearance from his own side gives mode 0 and the rest mode 2.
  if ((std::fabs(pred_x(st(10))) > kBoxFront || std::fabs(p->x) > kBoxFront) && std::fabs(p->z) < kBoxHalfWidth)
    contest_mode(p) = 1;
  else if (!from_opponents(p) && (g_ball.state == kBallPassed || g_ball.state == kBallThrownIn || g_ball.state == kBallCleared))
    contest_mode(p) = 0;
  else
    contest_mode(p) = 2;
}

// The meet kind of sub-state 1.
int first_approach_kind(MatchPlayer* p, std::uint32_t bgap) {
  switch (contest_mode(p)) {
    case 0: case 3: return 5;
    case 1:
      // The order decides here: a ball running within 32 of his line of sight is leaving him and
      // gets kind 0 before its state is looked at. Only then come deflections, and after them a
      // known landing point with the ball coming nearly straight at him.
      if (bgap <= 32) return 0;
      if (g_ball.state == kBallDeflected || g_ball.state == kBallOutOfPlay) return 7;
      if (g_ball_play.frozen_landing_x != kNoPoint && bgap > 112) return 1;
      if (g_ball_play.landing_point_x == kNoPoint && fwd(p, p->x) <= 0.0f) return 4;
      return 7;
    default: return 0;
  }
}

// Searches a fresh meeting point into the cursor unless his view loads;
// offers the contest and keeps the point in his view.
void search_meeting_point(MatchPlayer* p, std::int32_t speed, int kind, std::int32_t rate, std::int32_t height) {
  // A fresh view ends the search before it begins, leaving its point in the cursor.
  if (load_player_ball_view(p, p)) return;
  player_ball_touch(p, speed, kind, rate, height);
  const TargetCursor saved = save_target_cursor();
  if (try_start_ball_contest(p, 1)) refine_contest_point(p);
  // Read after the contest step, so the frame count includes what that step found, while the view
  // and the cursor go back to the point of the search itself.
  meeting_frames(p) = static_cast<std::uint8_t>(std::min(cursor_frames(), 255));
  refresh_player_ball_view(p);
  set_player_ball_view(p, saved.x, saved.y, saved.z, saved.frame);
  restore_target_cursor(saved);
}

// Sub-state 1: the first approach.
void sub_first_approach(MatchPlayer* p, const Frame& fm) {
  const std::uint32_t bgap = gap(p->ball_angle, ball_dir());
  p->collision_class = ((in_own_box(p) || ball_free_frames() <= static_cast<float>(st(24)) || ball_speed() > 16384) &&
                     bgap >= 80)
                        ? 1
                        : 2;
  update_approach_zone(p);
  const int k = first_approach_kind(p, bgap);
  if (!load_player_ball_view(p, p)) {
    // Searches at 95 percent of his top speed, 6650 for 7000, so the point leaves him a little in
    // hand when he then runs flat out.
    player_ball_touch(p, p->top_speed * 95 / 100, k, turn_rate_for_angle_gap(p, gap(p->move_angle, ball_dir())), -256);
    const TargetCursor saved = save_target_cursor();
    try_start_ball_contest(p, 1);
    meeting_frames(p) = static_cast<std::uint8_t>(std::min(cursor_frames(), 255));
    refresh_player_ball_view(p);
    set_player_ball_view(p, saved.x, saved.y, saved.z, saved.frame);
    restore_target_cursor(saved);
    meet_point_height(p) = magnitude(g_ball.target_height);
  }
  // The opponent's view replaces the cursor for the ball action test only; his own point comes
  // back before anything steers by it.
  const TargetCursor mine = save_target_cursor();
  load_view_as_opponent(p);
  if (start_ball_action(p, 17)) return;
  restore_target_cursor(mine);
  if (loses_claim(p)) {
    move_toward_target_point(p);
    return;
  }
  const std::uint16_t bs = g_ball.state;
  // A ball at 384 or higher, or one rising or falling faster than 6016, belongs to the main run,
  // with more reach. The change counts from the next frame: the rest of this step still moves him
  // now.
  if (bs != 1 && bs != 15 && bs != 6 && still_running(p) && (pred_y(0) <= -384.0f || std::fabs(ball_vspeed()) > 6016.0f)) {
    reach_height(p) = scaled(p, 384);
    p->sub_state = sub_code(RunToBallStep::kMainRun);
  }
  active_player_ball_check(p, 1);
  std::int32_t d = cursor_dist(p);
  // He is as good as there, so the place where he stands becomes the meeting point and he turns to
  // the ball and waits. Without this he would go on making small steps round a point he can
  // already reach.
  if (d < 160 && ball_within_motion_reach(p, d, 80)) {
    meet_x(p) = static_cast<std::int32_t>(p->x);
    meet_z(p) = static_cast<std::int32_t>(p->z);
    reach_height(p) = meet_point_height(p);
    p->wanted_angle = p->ball_angle;
    if (still_running(p)) p->sub_state = sub_code(RunToBallStep::kWaiting);
    return;
  }
  const std::int32_t f = cursor_frames();
  const std::int32_t F = opponent_meeting_frame(p);
  std::int32_t v;
  // He times his run to arrive with the ball when he beats the opponent to it with kind 1, or with
  // kind 7 in the opposing half. In other cases he runs at top speed and in mode 0.
  if ((f < F && k == 1) || (k == 7 && fwd(p, p->x) > 0.0f)) {
    v = covering_speed(d, f);
    if (approach_timer(p) == 0) {
      approach_timer(p) = static_cast<std::uint8_t>(st(8));
      // Far and fast gives the approach, slow with more than st(8) frames in hand over the
      // opponent gives steering, and anything between gives plain locomotion. It is chosen again
      // only when the timer has run out, so he does not flicker between modes.
      locomotion_mode(p) = (d > 512 && v > pace_limit(p, 6400)) ? 0 : (v < pace_limit(p, 4352) && f + st(8) < F) ? 4 : 2;
    }
  } else {
    v = p->top_speed;
    approach_timer(p) = static_cast<std::uint8_t>(st(8));
    locomotion_mode(p) = 0;
  }
  const bool run_through = can_run_through_ball(p, p->ball_angle);
  if (run_through) {
    const std::int32_t bsp = ball_speed();
    // Running through, he matches the ball by its distance. For a ball at 5000 he takes 4750
    // within 160 units, 5500 within 224 and 6000 beyond, so he catches up from afar and eases off
    // as he gets there.
    v = p->ball_dist_sq <= 25600 ? bsp * 95 / 100 : p->ball_dist_sq <= 50176 ? bsp * 110 / 100 : bsp * 120 / 100;
    if (locomotion_mode(p) == 0 && v <= pace_limit(p, 6400)) locomotion_mode(p) = 2;
  }
  const MatchPlayer* o = opponent_active(p);
  // A fast ball coming almost straight at him, with him nearer and earlier than the opponent and
  // under 320 to go, is better steered for than charged at.
  if (locomotion_mode(p) == 0 && g_ball_play.ball_owner == 0 && bgap > 103 && ball_speed() > 8192 &&
      p->ball_dist_sq < 262144 && (!o || p->ball_dist_sq < o->ball_dist_sq) && f < F && d < 320)
    locomotion_mode(p) = 4;
  const std::uint16_t a = cursor_angle(p);
  if (use_tight_locomotion(p, a, p->ball_angle, d)) {
    locomotion_mode(p) = 5;
    approach_timer(p) = static_cast<std::uint8_t>(st(8));
  }
  switch (locomotion_mode(p)) {
    case 0: approach_ball_step(p, v, fm.cpu ? 1 : 0, 0); break;
    case 4:
      if (!carrier_speed_under_pressure(p, a, v)) steer_player_motion(p, a, p->ball_angle, v, d);
      break;
    case 5: dribble_locomotion(p, a, p->ball_angle, v, d); break;
    default: {
      const std::int32_t w = std::max(v, pace_limit(p, 5120));
      if (!carrier_speed_under_pressure(p, a, w)) update_locomotion(p, a, p->ball_angle, w, d);
      break;
    }
  }
  // Left out when one of the calls above has already moved him on to the last steps, which make
  // their own choice on the next frame.
  if (p->sub_state != sub_code(RunToBallStep::kLastSteps)) {
    p->wanted_angle = p->facing;
    const bool started = (run_through && gap(pad_direction(p), p->facing) > 32) ? choose_on_ball_action(p) != 0
                                                                               : ball_meeting_choice(p) != 0;
    if (started) return;
  }
  try_start_receive_action(p, p->ball_angle);
}

}  // namespace

// The speed the main run searches its meeting point with: his running speed
// for the turn onto the ball's line, or his top speed once the ball has been
// free for a while.
std::int32_t main_run_search_speed(const MatchPlayer* p, std::uint32_t ball_gap) {
  // For the first st(32) free frames the search allows for the slower run of a man who must still
  // turn; after that there is time enough to reach top speed.
  return ball_free_frames() > static_cast<float>(st(32)) ? p->top_speed : speed_for_ball_gap(p, ball_gap);
}

int keep_ball_meeting_target(std::uint32_t ball_gap, MatchPlayer* p, std::uint32_t move_gap, std::uint32_t dist_sq,
                             int kind) {
  // The answer is 1 to take the new point from the cursor and 0 to stay with meet_x and meet_z.
  // The tests are in order of weight, and the first that applies decides.
  if (meet_point_height(p) == kNoHeight || kind == 7) return 1;
  if (retarget_pending(p) == kNoHeight) {
    retarget_pending(p) = 0;
    return 1;
  }
  // The new point lies higher than he can reach: a target height of -500 against a reach of 448
  // keeps the old one.
  if (reach_height(p) < -g_ball.target_height) return 0;
  const std::uint16_t to_new = cursor_angle(p);
  // The ball is within 512 and the new point lies a quarter turn or more off it and over 192 from
  // the old one, so the old point no longer fits the play.
  if (p->ball_dist_sq < 262144 && gap(to_new, p->ball_angle) >= 64 && dist_sq > 36864) return 1;
  // Close to the touch, or with a shift of less than 128, the target is held still so that his
  // last steps do not waver. Only a point that the player has shifted with the pad is still
  // followed.
  if (ball_arrives_at_upper_body(p) || (meeting_frames(p) < st(16) && ball_gap > 96) || dist_sq < 16384 ||
      (p->ball_dist_sq <= 262144 && ball_gap > 64))
    return (pad_shift_x(p) != 0 || pad_shift_z(p) != 0) ? 1 : 0;
  const bool young = ball_free_frames() < static_cast<float>(fr(48));
  // While the ball has not been free for long he prefers the point whose height suits his reach
  // better. With a reach of 448, an old height of 400 is 48 off and a new one of 300 is 148 off,
  // so the old point stays.
  if (young && ball_gap >= 96 &&
      std::abs(reach_height(p) - meet_point_height(p)) <= std::abs(reach_height(p) + g_ball.target_height))
    return 0;
  if (young || move_gap < 32 || move_gap > 96) return 1;
  if (dist_sq >= 65536 && (move_gap < 64 || meeting_frames(p) > fr(40) || ball_speed() <= 6144)) return 1;
  // With 20 frames left, a new point at 25 is taken and one at 15 is not.
  return meeting_frames(p) <= cursor_frames() ? 1 : 0;
}

namespace {

// Meet kind of the main run.
int main_run_kind(MatchPlayer* p, std::uint32_t bgap) {
  int k;
  switch (contest_mode(p)) {
    case 1:
      // Within 4608 of either goal the kind is 7, for which each new point is accepted without
      // further tests.
      if (p->own_goal_dist_sq < 21233664u || p->goal_dist_sq < 21233664u) k = 7;
      else k = (bgap <= 32 || p->ball_dist_sq < 1048576u) ? 0 : 1;
      break;
    case 0: case 3: k = 1; break;
    case 4: case 5: k = 0; break;
    default: k = bgap > 80 ? 1 : 0; break;
  }
  if (still_reacting_to_touch(p)) k = 1;
  // Kind 1 holds only for a reach below the scaled 528. The 544 given in the boxes by the entry
  // turns it into 0, while the 448 given elsewhere leaves it.
  if (k == 1) k = reach_height(p) < scaled(p, 528) ? 1 : 0;
  return k;
}

// Sub-states 2 and 8: the main run.
void sub_main_run(MatchPlayer* p, const Frame& fm) {
  update_approach_zone(p);
  const std::uint32_t bgap = gap(p->ball_angle, ball_dir());
  const int k = main_run_kind(p, bgap);
  // Stored because the waiting sub-state goes on searching with the same kind.
  meet_kind(p) = static_cast<std::uint16_t>(k);
  const std::int32_t s0 = main_run_search_speed(p, bgap);
  const std::int32_t rate = turn_rate_for_angle_gap(p, bgap);
  // Counted down before the search, so the old and the new point are compared by the frames that
  // are left from now.
  count_down_meeting(p);
  retarget_ball_meeting_point(p, s0, k, rate);
  // Measures how far the search has moved the target since the last frame; the cursor holds the
  // new point and meet_x and meet_z still hold the old one.
  const std::uint32_t dsq = squared_distance(static_cast<float>(meet_x(p)), static_cast<float>(meet_z(p)), g_ball.sim.x,
                                             g_ball.sim.z);
  if (keep_ball_meeting_target(bgap, p, gap(p->move_angle, ball_dir()), dsq, k)) {
    meeting_frames(p) = static_cast<std::uint8_t>(std::min(cursor_frames(), 255));
    meet_from_cursor(p);
    meet_point_height(p) = magnitude(g_ball.target_height);
  } else {
    cursor_to_meet(p);
  }
  const float px = static_cast<float>(meet_x(p)), pz = static_cast<float>(meet_z(p));
  // The reach-height review.
  MatchPlayer* o = opponent_active(p);
  if (meeting_frames(p) > fr(64) || nearest_opponent_dist_sq(p) < 4194304u || reach_height(p) <= scaled(p, 384)) {
    // With a long run ahead, an opponent within 2048 or a reach that is low already, his reach
    // comes down to the height of the meeting, but not below 64, provided he is nearer to the ball
    // than the opposing active player. Otherwise it is set to the scaled 384.
    if ((!o || p->ball_dist_sq < o->ball_dist_sq) && meet_point_height(p) < reach_height(p))
      reach_height(p) = std::max(meet_point_height(p), 64);
  } else {
    reach_height(p) = scaled(p, 384);
  }
  std::int32_t g = meeting_frames(p);
  const TargetCursor held = save_target_cursor();
  load_view_as_opponent(p);
  restore_target_cursor(held);
  if (nearest_opponent_dist_sq(p) >= 262144u &&
      std::fabs(g_ball.sim.z + static_cast<float>(dir_step_z(p->move_angle, 512))) > kTouchLineZ) {
    // The point lies so near the touch line that 512 more along his run would carry him out. With
    // no opponent within 512 he lets the ball come down and allows himself st(8) more frames,
    // which slows the run.
    reach_height(p) = 64;
    g += st(8);
  }
  g = std::max(g, 1);
  cursor_to(px, pz);
  if (avoid_running_into_opponent(p)) return;
  if (!still_running(p) || loses_claim(p)) {
    move_toward_target_point(p);
    start_ball_action(p, 17);
    return;
  }
  const PlayerBallView* view = player_ball_view(p);
  if (view && view->alert == 1) {
    reach_height(p) = std::min(reach_height(p), scaled(p, 544));
    if (gap(ball_dir(), p->move_angle) <= 32 && scaled(p, 320) < reach_height(p) && p->speed > pace_limit(p, 4352) &&
        meet_run_speed(p) > pace_limit(p, 6400) && gap(p->facing, p->ball_angle) > 95)
      reach_height(p) = scaled(p, 320);
  }
  float qx = px, qz = pz;
  std::uint16_t a = angle_to_point(p->x, p->z, qx, qz);
  if (ball_above_scaled(p, 0, 384) && gap(ball_dir(), p->facing) <= 48 && gap(ball_dir(), p->ball_angle) <= 48 &&
      gap(ball_dir(), a) <= 48) {
    // A high ball travelling his way is met short of the point, by 128 or, when the ball is within
    // 128, by half its distance: 100 away gives 50.
    const std::int32_t t = p->ball_dist <= 128 ? static_cast<std::int32_t>(p->ball_dist) / 2 : 128;
    qx -= static_cast<float>(dir_step_x(a, t));
    qz -= static_cast<float>(dir_step_z(a, t));
    // Taken again because a point closer than the step back now lies behind him.
    a = angle_to_point(p->x, p->z, qx, qz);
  }
  cursor_to(qx, qz);
  const std::int32_t d = cursor_dist(p);
  if (p->speed < pace_limit(p, 6400) && reach_height(p) < scaled(p, 448) && gap(a, p->ball_angle) > 95 && d > 768)
    reach_height(p) = scaled(p, 512);
  meet_angle(p) = static_cast<std::int16_t>(a);
  meet_x(p) = static_cast<std::int32_t>(qx);
  meet_z(p) = static_cast<std::int32_t>(qz);
  set_target_clamped(p, qx, qz);
  p->collision_class = 1;
  if (d < 512 && (g_ball.prediction.vertical_speed[prediction_frame(st(4))] > 0.0f || p->ball_dist_sq <= 2359296u))
    meet_near(p) = 1;
  // A run at goal: the point is within 48 of the goal's bearing and 5120 of its centre, the ball
  // comes across him, and he need not turn far from it.
  const bool straight = gap(a, p->goal_angle) <= 48 && bgap >= 48 &&
                        squared_distance(qx, qz, side_sign_of(p) * kGoalLineX, 0.0f) < 26214400u &&
                        gap(a, p->ball_angle) <= 80;
  // Other runs aim to be there st(12) frames before the ball, so that he can settle; a run at goal
  // arrives with it, and so does one almost in line with the ball's path.
  if (!straight && bgap > 15) g = g > st(12) ? g - st(12) : 1;
  std::int32_t s = covering_speed(d, g);
  if (s > pace_limit(p, 6400) && g >= fr(48)) s = p->top_speed;
  if (straight && g > st(32) && g <= fr(96))
    s = s * 8 / 10;
  else
    s = speed_for_meet_distance(p, d, s);
  // In contest mode 5 he keeps to at least nine tenths of the opponent's speed, however early he
  // would arrive.
  if (contest_mode(p) == 5 && o) s = std::max(s, o->speed * 90 / 100);
  meet_run_speed(p) = s;
  if (approach_timer(p) == 0) {
    approach_timer(p) = static_cast<std::uint8_t>(st(8));
    locomotion_mode(p) =
        static_cast<std::int16_t>(choose_locomotion_mode(p, d, s, p->ball_angle, a, g, fm.cpu ? 1 : 0));
    if (straight && s > pace_limit(p, 4352) && g > st(8) && locomotion_mode(p) == 4) locomotion_mode(p) = 2;
  }
  std::int32_t r = std::max(s, 2560);
  // A low ball coming straight at the face of a man who is near it is met at no more than cap
  // 5376, since the two speeds add up at the touch.
  if (bgap >= 112 && gap(p->facing, p->ball_angle) <= 32 && !ball_above_scaled(p, fr(10), 384) &&
      (d < 512 || squared_distance(p->x, p->z, pred_x(fr(10)), pred_z(fr(10))) < 1048576u))
    r = std::min(r, pace_limit(p, 5376));
  std::uint16_t h = p->ball_angle;
  // A high, slow ball close to him is dropping almost from above, so its bearing swings about. He
  // faces the way it travels instead, or the way the opponent faces when that man is within 256.
  if (d < 256 && ball_above_scaled(p, 0, 384) && ball_speed() < 2048)
    h = (o && opp_active_dist_sq(p) < 65536u) ? o->facing : ball_dir();
  if (!straight && use_tight_locomotion(p, a, h, d)) {
    locomotion_mode(p) = 5;
    approach_timer(p) = static_cast<std::uint8_t>(st(8));
  }
  run_by_mode(p, fm, a, h, r, d, 1);
  if (start_ball_action(p, 17)) return;
  meet_allowed(p) = 1;
  const std::uint16_t rs = p->return_state;
  if (rs != 36 && rs != 37 && rs != 38 && rs != 40 && gap(h, ball_dir()) >= 124 && meet_point_height(p) != kNoHeight &&
      meet_point_height(p) - 48 < reach_height(p) && d < 192 &&
      g_ball.prediction.vertical_speed[prediction_frame(meeting_frames(p))] > 0.0f && !in_opp_box(p) &&
      nearest_opponent_dist_sq(p) >= 1048576u) {
    // With no opponent within 1024 and the ball falling straight toward him, he lets it drop
    // further: the meeting is held back for this frame and his reach goes 48 under the meeting
    // height, 400 to 352, but not below 72.
    meet_allowed(p) = 0;
    reach_height(p) = std::max(meet_point_height(p) - 48, 72);
  }
  if (nearest_opponent_dist_sq(p) < 262144u && reach_height(p) < scaled(p, 384)) reach_height(p) = scaled(p, 384);
  // The movement and the tests above may have used the shared cursor, so the target goes back in
  // before the next active player is looked for.
  cursor_to(qx, qz);
  active_player_ball_check(p, 1);
  adjust_reach_height(p, h, d);
  if (try_start_receive_action(p, h) || try_hop_alongside_ball(p, h)) return;
  // Asked for again because the calls above may have changed the sub-state, and the exit test is
  // meant for the run alone.
  if (p->sub_state == sub_code(RunToBallStep::kMainRun) || p->sub_state == sub_code(RunToBallStep::kMainRunRetimed)) {
    p->wanted_angle = p->facing;
    if (state_27_run_exit_check(p, a, h, r, d, p->ball_dist_sq)) return;
  }
  if (meet_choice_off(p) == 0) ball_meeting_choice(p);
}

// Sub-state 3: the last steps to the kept point.
void sub_last_steps(MatchPlayer* p) {
  p->collision_class = 1;
  if (player_control_level(p) != 0) {
    to_state(p, kActRunWithBall, 0);
    return;
  }
  const float mx = static_cast<float>(meet_x(p)), mz = static_cast<float>(meet_z(p));
  const std::uint16_t a = angle_to_point(p->x, p->z, mx, mz);
  const std::int32_t d = trunc_dist(p->x, p->z, mx, mz);
  const std::int32_t f = std::max<std::int32_t>(meeting_frames(p), 1);
  // The speed that would cover the whole distance in a single frame; it falls as he nears the
  // point.
  const std::int32_t v = static_cast<std::int32_t>(static_cast<float>(d) * sim_rate_factor());
  // With the opponent within 224 he keeps to the short dribbling steps. Otherwise he turns on the
  // spot once the point is in reach, the ball is about to arrive from the front or he has already
  // run past, and steers on if none of these holds.
  if (opp_active_dist_sq(p) < 50176u) {
    dribble_locomotion(p, a, p->ball_angle, v, d);
  } else if (ball_within_motion_reach(p, d, 80) || (f <= st(16) && gap(ball_dir(), p->ball_angle) >= 112) ||
             (p->speed > 512 && gap(a, p->move_angle) >= 64)) {
    turn_on_spot_if_free(p, p->ball_angle);
  } else {
    steer_player_motion(p, a, p->ball_angle, v, d);
  }
  const TargetCursor held = save_target_cursor();
  load_view_as_opponent(p);
  restore_target_cursor(held);
  if (try_start_receive_action(p, p->ball_angle)) return;
  const std::uint16_t to_cursor = cursor_angle(p);
  // The kept point has lost its use when somebody owns the ball, when he was the last to touch it
  // and it is low, or when it is running away from him 320 or more off. He goes back to the main
  // run, which searches again.
  if (g_ball_play.ball_owner != 0 || (newest_toucher() == p->id && !ball_above_scaled(p, 0, 432)) ||
      (gap(ball_dir(), to_cursor) <= 32 && squared_distance(p->x, p->z, g_ball.sim.x, g_ball.sim.z) > 102399u &&
       gap(p->ball_angle, to_cursor) <= 32)) {
    reach_height(p) = scaled(p, 384);
    p->sub_state = sub_code(RunToBallStep::kMainRun);
    return;
  }
  active_player_ball_check(p, 1);
  adjust_reach_height(p, p->ball_angle, d);
  restore_target_cursor(held);
  if (!start_ball_action(p, 17)) {
    p->wanted_angle = p->facing;
    ball_meeting_choice(p);
  }
}

// Sub-state 96: at the meeting point, waiting for the ball.
void sub_waiting(MatchPlayer* p) {
  retarget_pending(p) = 0;
  p->collision_class = 1;
  const PlayerBallView* view = player_ball_view(p);
  const bool alert = view && view->alert == 1;
  if (alert && opp_active_dist_sq(p) > 1638400u) reach_height(p) = std::min(reach_height(p), scaled(p, 544));
  const std::int32_t rate = turn_rate_for_angle_gap(p, gap(p->move_angle, ball_dir()));
  retarget_ball_meeting_point(p, p->top_speed * 95 / 100, meet_kind(p), rate);
  if (!still_running(p) || loses_claim(p)) {
    move_toward_target_point(p);
    start_ball_action(p, 17);
    return;
  }
  float qx = static_cast<float>(meet_x(p)), qz = static_cast<float>(meet_z(p));
  const int e10 = prediction_frame(st(10));
  // At st(10) frames ahead the ball moves faster up or down than along the ground, so it comes
  // steeply. For a high meeting close to the old point he moves the spot 192 further along the
  // ball's way.
  if (static_cast<float>(g_ball.prediction.speed[e10]) < std::fabs(g_ball.prediction.vertical_speed[e10]) &&
      meet_point_height(p) > 320 && gap(p->ball_angle, ball_dir()) > 111 &&
      squared_distance(qx, qz, g_ball.sim.x, g_ball.sim.z) < 65536u) {
    qx += static_cast<float>(dir_step_x(ball_dir(), 192));
    qz += static_cast<float>(dir_step_z(ball_dir(), 192));
    cursor_to(qx, qz);
  }
  const float vmf = g_ball.prediction.vertical_speed[prediction_frame(meeting_frames(p))];
  const std::uint32_t qc = squared_distance(qx, qz, g_ball.sim.x, g_ball.sim.z);
  // He changes places for a shift of more than 96, or for 32 and more when st(32) frames are still
  // left; smaller corrections would only make him shuffle while he waits.
  if (vmf >= -1503.0f && alert && (qc < 102400u || reach_height(p) < meet_point_height(p)) &&
      ((meeting_frames(p) >= st(32) && qc > 1023u) || qc > 9216u)) {
    qx = g_ball.sim.x;
    qz = g_ball.sim.z;
    meet_from_cursor(p);
    meet_point_height(p) = magnitude(g_ball.target_height);
  }
  if (try_start_receive_action(p, p->ball_angle)) return;
  count_down_meeting(p);
  const std::int32_t z = std::max<std::int32_t>(meeting_frames(p), 1);
  cursor_to(qx, qz);
  const std::int32_t D = cursor_dist(p);
  const std::uint16_t A = cursor_angle(p);
  const std::int32_t F = opponent_meeting_frame(p);
  if (gap(p->ball_angle, ball_dir()) > 111 && meeting_frames(p) < F && nearest_opponent_dist_sq(p) >= 409600u &&
      meet_point_height(p) != kNoHeight && meet_point_height(p) > 192 && meet_point_height(p) - 48 < reach_height(p) &&
      D < 192 && g_ball.prediction.vertical_speed[prediction_frame(meeting_frames(p))] > 0.0f && !in_opp_box(p)) {
    reach_height(p) = meet_point_height(p) - 48;
    const TargetCursor held = save_target_cursor();
    // Works out the path again for the lowered height, 400 becoming -352, and stores it in his
    // view. The cursor is kept apart, as the rest of the frame still steers by the present point.
    predict_ball_path(static_cast<float>(48 - meet_point_height(p)), 0);
    refresh_player_ball_view(p);
    restore_target_cursor(held);
    reach_height(p) = std::max(reach_height(p), 72);
  }
  int c;
  // c holds the reason for going back to the run, and below it matters only whether it is 0. When
  // the point lies along the ball's way and toward the ball, a low meeting is reason enough;
  // otherwise he must be slow, with time and distance left or a low ball beside him.
  if (gap(A, ball_dir()) > 32 || gap(A, p->ball_angle) > 32) {
    if (p->speed > 1023) c = 0;
    else if (st(32) < z && D > 192) c = 2;
    else if (pred_y(0) > -384.0f) c = ball_speed() <= 2047 ? 3 : (gap(p->ball_angle, ball_dir()) <= 32 ? 4 : 0);
    else c = 0;
  } else {
    c = scaled(p, 320) >= meet_point_height(p) ? 1 : 0;
  }
  std::uint16_t h = p->ball_angle;
  bool back_to_run = false;
  // A slow ball dropping on him from above overrules c: running off now would take him out from
  // under it.
  if (D < 256 && ball_above_scaled(p, 0, 384) && ball_speed() < 2048) {
    if (gap(ball_dir(), p->ball_angle) <= 64) h = ball_dir();
  } else if (c != 0) {
    back_to_run = true;
  }
  if (gap(h, ball_dir()) <= 64 && ball_free_frames() >= static_cast<float>(fr(56)) &&
      (meeting_frames(p) <= st(2) || D > 384))
    back_to_run = true;
  if (back_to_run) {
    locomotion_mode(p) = 4;
    // With the timer full, the main run keeps to steering for its first frames instead of choosing
    // a mode at once.
    approach_timer(p) = static_cast<std::uint8_t>(st(8));
    meet_from_cursor(p);
    p->sub_state = sub_code(RunToBallStep::kMainRun);
    // The speed for a single frame's distance would be far too high from afar, so it is held to
    // 3584 and he starts off gently.
    steer_player_motion(p, A, h, std::min(static_cast<std::int32_t>(static_cast<float>(D) * sim_rate_factor()), 3584), D);
    start_ball_action(p, 17);
    return;
  }
  std::int32_t r = covering_speed(D, fr(z));
  if (ball_free_frames() <= static_cast<float>(fr(56))) r = std::min(r, pace_limit(p, 4352));
  if (dodge_opponent_step(p, h)) {
    reach_height(p) = std::max(reach_height(p), 384);
  } else if (opp_active_dist_sq(p) > 65536u) {
    locomotion_mode(p) = 4;
    const std::int32_t w = (gap(ball_dir(), h) <= 112 && meet_point_height(p) < 256) ? 40 : 80;
    if (D < 384 && (ball_within_motion_reach(p, D, w) || (p->speed > 512 && gap(p->move_angle, A) >= 64)))
      turn_on_spot_if_free(p, h);
    else
      steer_player_motion(p, A, h, r, D);
  } else {
    locomotion_mode(p) = 5;
    reach_height(p) = std::max(reach_height(p), 384);
    dribble_locomotion(p, A, h, r, D);
  }
  active_player_ball_check(p, 1);
  const TargetCursor held = save_target_cursor();
  load_view_as_opponent(p);
  restore_target_cursor(held);
  adjust_reach_height(p, h, D);
  if (!try_body_push(p, 40) && !start_ball_action(p, 17)) ball_meeting_choice(p);
}

// Sub-state 98: the last touches close to the ball.
void sub_close(MatchPlayer* p) {
  p->collision_class = gap(p->facing, ball_dir()) <= 80 ? 2 : 1;
  // He has the ball already, so the carrying starts and nothing more is searched.
  if (g_ball_play.ball_controller == p->id) {
    start_carrying_ball(p, 1);
    start_ball_action(p, 20);
    return;
  }
  if (loses_claim(p)) {
    move_toward_target_point(p);
    start_ball_action(p, 20);
    return;
  }
  const PlayerBallView* view = player_ball_view(p);
  const bool loaded = load_player_ball_view(p, p) && view && p->ball_dist > 287;
  if (!loaded) {
    search_meeting_point(p, p->top_speed * 95 / 100, 0, turn_rate_for_angle_gap(p, gap(p->move_angle, ball_dir())),
                         -scaled(p, 420));
  }
  const TargetCursor kept = save_target_cursor();
  meet_from_cursor(p);
  const std::uint16_t L = cursor_angle(p);
  const std::int32_t D = cursor_dist(p);
  if (still_running(p)) {
    const bool low = pred_y(0) > -384.0f;
    // The margin handed to the reach test. It is smallest for a low ball that runs away from him
    // or is his own, and largest when the ball comes from elsewhere.
    const std::int32_t w = ((gap(L, ball_dir()) <= 48 || g_ball_play.ball_owner == p->id) && low)    ? 2
                           : (gap(L, ball_dir()) <= 32 && pred_y(0) < -384.0f)                      ? 8
                                                                                                    : 32;
    const std::int32_t v = static_cast<std::int32_t>(static_cast<float>(D) * sim_rate_factor());
    if (ball_within_motion_reach(p, D, w)) {
      if (opp_active_dist_sq(p) < 147456u)
        dribble_locomotion(p, L, p->ball_angle, v, D);
      else
        turn_on_spot_if_free(p, p->ball_angle);
    } else {
      if (approach_timer(p) == 0) {
        approach_timer(p) = static_cast<std::uint8_t>(st(8));
        if (use_tight_locomotion(p, L, p->ball_angle, D)) {
          locomotion_mode(p) = 5;
          // The tight steps are kept twice as long as the other modes before the choice is made
          // again.
          approach_timer(p) = static_cast<std::uint8_t>(2 * st(8));
        } else if (ball_arrives_at_upper_body(p) || D < 128 || (D < 512 && gap(L, p->ball_angle) > 23)) {
          locomotion_mode(p) = 4;
        } else {
          locomotion_mode(p) = 0;
        }
      }
      switch (locomotion_mode(p)) {
        case 4: steer_player_motion(p, L, p->ball_angle, v, D); break;
        case 5: dribble_locomotion(p, L, p->ball_angle, pace_limit(p, 6400), D); break;
        default: approach_ball_step(p, p->top_speed, 1, 0); break;
      }
    }
  }
  if (start_ball_action(p, 20)) return;
  const bool pad_ahead = meeting_fields::pad_held() && gap(pad_direction(p), p->facing) <= 48;
  // With the stick held ahead he may run on to a ball that is still some way off: at a ball speed
  // of 6400 it must be more than 6400 / 32 + 224 = 424 away.
  const bool skip_knock = pad_ahead &&
                          squared_distance(p->x, p->z, pred_x(st(18)), pred_z(st(18))) > 65536u &&
                          static_cast<std::int32_t>(p->ball_dist) > ball_speed() / 32 + 224;
  if (p->wait_timer == 0 && opp_active_dist_sq(p) > 147456u && ball_speed() > 6143 &&
      gap(p->ball_angle, ball_dir()) > 121 && !skip_knock) {
    player_ball_touch(p, pace_limit(p, 4352), 1, 128, -scaled(p, 420));
    refresh_player_ball_view(p);
    // This branch needs the timer at 0, so setting it here keeps him from being sent back to the
    // wait as soon as he returns to this sub-state.
    p->wait_timer = static_cast<std::uint8_t>(st(16));
    p->sub_state = sub_code(RunToBallStep::kWaiting);
    return;
  }
  if (!ball_meeting_choice(p) && p->role != kKeeperRole) {
    if (g_ball_play.ball_owner != 0 && from_opponents(p)) {
      to_state(p, kActRunWithBall, 0);
    } else if (pred_y(0) < -256.0f && p->chase_timer == 0 && gap(ball_dir(), p->facing) <= 32 &&
               gap(ball_dir(), L) <= 16) {
      // The ball is running away above his reach, so the chase starts afresh: the old view goes,
      // and the main run searches with the lower reach set here.
      clear_player_ball_view(p);
      contest_mode(p) = 2;
      reach_height(p) = scaled(p, 320);
      meet_choice_off(p) = 0;
      p->sub_state = sub_code(RunToBallStep::kMainRun);
    } else {
      // Puts back the point found at the start of the step, because the tests since then may have
      // moved the cursor.
      restore_target_cursor(kept);
      if (update_active_pair(p)) to_state(p, kActRunWithBall, 0);
    }
    active_player_ball_check(p, 1);
  }
}

// Sub-state 160: the sidestep motion.
void sub_sidestep(MatchPlayer* p) {
  player_motion_step(p);
  MotionPlayer* mp = motion_player_of(*p);
  // A player without a motion player counts as finished; he would otherwise stay in the sidestep
  // for good.
  if (!mp || motion_finished(mp)) {
    if (mp) play_next_motion_blended(mp);
    dribble_touch_unless_far(p);
    refresh_player_ball_view(p);
    p->collision_class = 1;
    const std::uint8_t back = run_to_ball_entry(p);
    // A request for the sidestep itself would start the same step again without end, so it becomes
    // the main run, as a missing request does.
    p->sub_state = (back == 160 || back == kNoEntry) ? 2 : back;
  }
  if (!start_ball_action(p, 22)) ball_meeting_choice(p);
}

// The player's distance from the line along which the ball arrives.
std::int32_t lateral_offset(const MatchPlayer* p) {
  // Compares the bearing to the ball with the way back along its final direction and takes the
  // crosswise part of his distance. In line with the path it gives 0; with the ball 400 away and a
  // twelfth of a turn between the two, it gives 200.
  const std::uint16_t back = static_cast<std::uint16_t>(pred_dir(ball_flight_frames_left()) + 0x8000);
  return magnitude(dir_step_z(adist(p->ball_angle, back), static_cast<std::int32_t>(p->ball_dist)));
}
std::uint16_t last_flight_dir() { return pred_dir(ball_flight_frames_left()); }

// Sub-states 32-34: running onto the ball beside its path.
void sub_beside(MatchPlayer* p, const Frame& fm) {
  // A pass from his own side is not to be met on the way: the update has just allowed the meeting,
  // so this must be set again in each frame.
  meet_allowed(p) = (!from_opponents(p) && g_ball.state == kBallPassed) ? 0 : 1;
  p->collision_class =
      (p->speed > pace_limit(p, 6400) || (ball_speed() >= pace_limit(p, 6400) && gap(p->ball_angle, ball_dir()) <= 64))
          ? 2
          : 1;
  if (loses_claim(p)) {
    move_toward_target_point(p);
    start_ball_action(p, 17);
    return;
  }
  p->wanted_angle = p->facing;
  // Shows how far his run is from crossing the ball's path squarely: 0 at a quarter turn, 64 when
  // he runs along it or against it. The reach follows from it, a scaled 240 for a square crossing
  // and 496 along the path.
  const std::int32_t s = std::abs(64 - static_cast<std::int32_t>(gap(p->move_angle, ball_dir())));
  std::int32_t contact;
  if (gap(p->ball_angle, ball_dir()) <= 48 && p->ball_dist_sq < 409600u && ball_low_for_control(p)) {
    contact = -44;
    reach_height(p) = 64;
  } else {
    const std::int32_t v = scaled(p, -(s + 60) * 4);
    contact = v;
    // A change of 32 or less is ignored and the old reach is used for the search, so small turns
    // do not keep moving the contact height.
    if (std::abs(-v - reach_height(p)) < 33)
      contact = -reach_height(p);
    else
      reach_height(p) = -v;
  }
  g_bone_world_position.y = static_cast<float>(contact);
  if (!load_player_ball_view(p, p)) {
    const TargetCursor before = save_target_cursor();
    player_ball_touch(p, p->top_speed, approach_lane(p) != 0 ? 32 : 6, 192, contact);
    const std::int32_t nf = cursor_frames();
    // The search found a slightly earlier point, by less than st(8) frames; with plenty of time
    // left he stays with the one he had.
    if (ball_free_frames() >= 24.0f && before.frame > nf && before.frame < nf + st(8)) restore_target_cursor(before);
    const float mx = static_cast<float>(meet_x(p)), mz = static_cast<float>(meet_z(p));
    const std::uint32_t kept_sq = squared_distance(mx, mz, g_ball.sim.x, g_ball.sim.z);
    // Also holds the kept point while it lies ahead of the ball and has moved by less than 128, or
    // by less than 384 when the new point is nearer to the ball than to the old one.
    if (gap(angle_to_point(g_ball.m.x, g_ball.m.z, mx, mz), ball_dir()) <= 48 &&
        (kept_sq < 16384u ||
         (kept_sq < 147456u && squared_distance(g_ball.m.x, g_ball.m.z, g_ball.sim.x, g_ball.sim.z) < kept_sq)))
      cursor_to(mx, mz);
    meet_point_height(p) = magnitude(static_cast<std::int32_t>(g_ball.sim.y));
    meeting_frames(p) = static_cast<std::uint8_t>(std::min(cursor_frames(), 255));
    set_target_clamped(p, g_ball.sim.x, g_ball.sim.z);
    refresh_player_ball_view(p);
  } else {
    cursor_to_meet(p);
  }
  count_down_meeting(p);
  std::int32_t f = meeting_frames(p);
  const std::uint32_t u = adist(cursor_angle(p), ball_dir());
  // With the opponent more than 640 away he allows himself extra frames for a point off the ball's
  // line: one for each 4 angle units past 16, up to st(8).
  if (opp_active_dist_sq(p) > 409600u && u > 15) f += std::min<std::int32_t>(st(8), (static_cast<std::int32_t>(u) - 16) / 4);
  f = std::max(f, 1);
  g_ball.target_frame = static_cast<std::uint8_t>(std::min(f, 255));
  if (fwd(p, p->x) < 2048.0f && meet_run_speed(p) < pace_limit(p, 6144) &&
      gap(cursor_angle(p), body_direction(p)) > 39 && try_start_ball_contest(p, 1) && cursor_frames() < f) {
    refresh_player_ball_view(p);
    // The contest step found an earlier meeting for a slow run that points elsewhere, so the main
    // run takes over from the next frame; this frame is still finished here with the new count.
    p->sub_state = sub_code(RunToBallStep::kMainRunRetimed);
    f = cursor_frames();
    meeting_frames(p) = static_cast<std::uint8_t>(f);
  }
  // Kept now because A is bent and the cursor moved below; the touch line test at the end needs
  // the direction of the real meeting point.
  const std::uint16_t E = cursor_angle(p);
  meet_from_cursor(p);
  if (start_ball_action(p, 17) || try_start_receive_action(p, p->ball_angle) || ball_meeting_choice(p)) return;
  std::uint16_t A = cursor_angle(p);
  const std::int32_t t = lateral_offset(p);
  if (t < 128 && try_hop_alongside_ball(p, p->ball_angle)) return;
  // Ground speed against vertical speed, with 256 for equal parts: 4000 over 3999 + 1 gives 256.
  // The added 1 keeps a rolling ball from dividing by zero. Values from 192 to 512 mark a ball
  // that comes down at a middling slope.
  const std::int32_t q = ball_speed() * 256 / (static_cast<std::int32_t>(std::fabs(ball_vspeed())) + 1);
  std::int32_t D = cursor_dist(p);
  const int mf = prediction_frame(meeting_frames(p));
  // A slow ball dropping steeply is met 160 short, so that it comes down in front of him; the
  // first test keeps the distance above 0.
  if (D > 160 && g_ball.prediction.speed[mf] <= 4096 && g_ball.prediction.vertical_speed[mf] >= 3009.0f) D -= 160;
  const std::uint32_t fq = adist(A, ball_dir());
  const std::uint32_t frr = adist(p->ball_angle, p->move_angle);
  // These are 16-bit angles, so 6144 is 24 in gap units. So far off the ball's final line, running
  // beside it is given up for lane 3, which goes straight for the point.
  if (adist(A, last_flight_dir()) >= 6144) {
    meet_kind(p) = 0;
    approach_lane(p) = 3;
  } else if (fq >= 1024 && q >= 192 && q <= 512) {
    approach_lane(p) = 3;
  }
  meet_run_speed(p) = covering_speed(D, f) + t / 10;
  std::uint16_t h = p->ball_angle;
  const float ox = p->x, oz = p->z;
  if (approach_lane(p) != 3 &&
      (approach_lane(p) != 0 || (gap(last_flight_dir(), p->wanted_angle) <= 24 && gap(last_flight_dir(), A) <= 24 &&
                                 meet_run_speed(p) > pace_limit(p, 4608) && ball_speed() > 4096 && fq <= 8192))) {
    // The lane goes from 0 to 1 on the first frame and after that follows the angle between his
    // movement and the bearing to the ball. Lane 3 ends the lining up: the condition above leaves
    // it out, and nothing in this step sets it back.
    if (approach_lane(p) == 0) approach_lane(p) = 1;
    else if (frr <= 6144) approach_lane(p) = 3;
    else if (frr <= 10240) approach_lane(p) = 2;
    const std::int16_t lane = approach_lane(p);
    const bool parallel =
        (static_cast<std::int32_t>(frr / 256) + 320 >= t || (t < 384 && frr > 18432)) && lane != 3 &&
        (lane != 2 || (t <= 224 && ball_speed() >= p->speed)) &&
        (lane == 1 || frr > 14336 || p->speed >= ball_speed()) && (lane == 1 || fq > 12288 || frr > 6144) &&
        p->wait_timer == 0;
    if (parallel) {
      A = pred_dir(2);
      const TargetCursor held = save_target_cursor();
      const std::int32_t F = first_reachable_path_frame(p);
      // Only a later frame than the planned one is taken, so he does not aim ahead of where he can
      // get to the ball.
      if (F > f) {
        D = cursor_dist(p);
        meet_run_speed(p) = covering_speed(D, F) + t / 10;
        f = F;
      }
      restore_target_cursor(held);
      // When he runs well aside from the ball he keeps to four fifths of its speed, 8000 for
      // 10000, so that it draws ahead and he can close in behind it.
      if (frr > 10240) meet_run_speed(p) = std::min(meet_run_speed(p), ball_speed() * 80 / 100);
    } else {
      // Ends the parallel run for st(32) frames, since that needs the timer at 0; he would
      // otherwise change between the two ways of running from frame to frame.
      if (p->wait_timer == 0) p->wait_timer = static_cast<std::uint8_t>(st(32));
      if (t <= 512 && ball_speed() > pace_limit(p, 6400) && (fq > 16383 || frr > 12287 || p->ball_dist < 512))
        A = turn_to(A, pred_dir(2), static_cast<std::uint32_t>(t + 2048));
    }
    cursor_to(ox + static_cast<float>(dir_step_x(A, D)), oz + static_cast<float>(dir_step_z(A, D)));
    meet_angle(p) = static_cast<std::int16_t>(A);
    const std::uint16_t N = side_direction(ball_dir(), p->ball_angle);
    // Close to the path and slower than the ball, he is moved 3 units outward so that it can pass.
    // Too far out, or in a lane that closes in, he is moved 3 units inward.
    if (t < 240 && p->speed < ball_speed() && gap(A, p->ball_angle) > 40) {
      step_player(p, N, 3);
    } else if (t > 272 || (approach_lane(p) == 3 && t > 8) ||
               (fq > 4095 && ball_speed() < p->top_speed + 2048 && gap(p->ball_angle, p->move_angle) <= 40) ||
               (fq > 128 && gap(p->ball_angle, N) <= 32)) {
      step_player(p, N, -3);
    }
    if (p->speed < ball_speed() && meet_run_speed(p) > pace_limit(p, 6144)) h = turn_to(p->ball_angle, A, 6144);
  }
  std::int32_t r;
  if (gap(h, p->facing) <= 32 && gap(h, ball_dir()) <= 32 && (D > 1024 || (pred_y(0) > -160.0f && std::fabs(ball_vspeed()) < 3760.0f)))
    r = p->top_speed;
  else
    r = speed_for_meet_distance(p, D, meet_run_speed(p));
  if (p->ball_dist < 288 && ball_above_scaled(p, 10, 96) && gap(A, p->ball_angle) >= 48 && gap(h, ball_dir()) <= 16)
    r = ball_speed() * 105 / 100;
  // A ball running away along his view would make him slow down at a short distance, so the steps
  // below are given at least 384.
  if (gap(h, ball_dir()) <= 16 && D < 384) D = 384;
  const float cx = g_ball.sim.x, cz = g_ball.sim.z;
  if (approach_timer(p) == 0) {
    approach_timer(p) = static_cast<std::uint8_t>(st(8));
    locomotion_mode(p) = choose_locomotion_mode_near(p, D, r, h, A, fq, f, fm.cpu ? 1 : 0);
  }
  const std::int32_t rr = std::max(r, 2048);
  if (D > 119 || !ball_within_motion_reach(p, D, 80)) {
    const std::int16_t mode = locomotion_mode(p);
    if (mode == 0) {
      approach_ball_step(p, r, 1, 4);
    } else if (!carrier_speed_under_pressure(p, A, r)) {
      switch (mode) {
        case 1: update_locomotion_turning(p, A, h, rr, D); break;
        case 3: sprint_toward_angle(p, A, h, rr, D); break;
        case 4:
          // Steering is for moderate speeds; above cap 6912 with more than 512 to go he takes the
          // plain run even in mode 4.
          if (p->speed > pace_limit(p, 6912) && D > 512) update_locomotion(p, A, h, rr, D);
          else steer_player_motion(p, A, h, rr, D);
          break;
        default: update_locomotion(p, A, turn_to(h, A, 12288), rr, D); break;
      }
    }
  } else {
    turn_on_spot_if_free(p, h);
  }
  // Restores the target that the movement steps may have changed, because the touch line test
  // below reads cz and the later calls read the cursor.
  cursor_to(cx, cz);
  // He is within 1024 of the touch line, and 768 more in the direction of the meeting point would
  // carry him over it. The main run, which keeps its points inside the pitch, takes over.
  if (std::fabs(p->z) > kTouchRunZ && std::fabs(cz + static_cast<float>(dir_step_z(E, 768))) >= kTouchLineZ) {
    p->chase_timer = static_cast<std::uint8_t>(fps());
    p->sub_state = sub_code(RunToBallStep::kMainRunRetimed);
    return;
  }
  (void)fm;
  if (!run_alongside_step(p, h, A, r, f, D, p->ball_dist)) active_player_ball_check(p, 1);
}

bool motion_in_list(const MatchPlayer* p, std::initializer_list<std::uint16_t> ids) { return is(motion_of(p), ids); }

// Sub-state 40: running after a ball level with him or moving away.
void sub_after(MatchPlayer* p) {
  meet_allowed(p) = (!from_opponents(p) && g_ball.state == kBallPassed) ? 0 : 1;
  p->collision_class = 6;
  reach_height(p) = scaled(p, opp_active_dist_sq(p) < 1048576u ? 384 : 288);
  std::int32_t f = first_reachable_path_frame(p);
  meeting_frames(p) = static_cast<std::uint8_t>(std::min(f, 255));
  // The real point on the path is kept here, because the cursor is shifted below to give him a
  // running line and must come back afterwards.
  const float c0x = g_ball.sim.x, c0z = g_ball.sim.z;
  const bool fast = g_ball.prediction.speed[prediction_frame(f)] > 6144;
  if (!fast) {
    const std::int32_t dist = cursor_dist(p);
    std::uint16_t along = static_cast<std::uint16_t>(p->ball_angle + 0x8000);
    const MatchPlayer* o = opponent_active(p);
    if (p->speed < pace_limit(p, 4352) && o && opp_active_dist_sq(p) < 4194304u)
      along = angle_to_point(o->x, o->z, p->x, p->z);
    // For a slow ball he aims a quarter of the distance short, at most 128, on his own side of it:
    // 400 away gives 100. When he is slow and an opponent is within 2048, the shift goes away from
    // that opponent instead. The extra st(12) frames give him time to gather it.
    const std::int32_t back = std::min(dist / 4, 128);
    cursor_to(g_ball.sim.x + static_cast<float>(dir_step_x(along, back)),
              g_ball.sim.z + static_cast<float>(dir_step_z(along, back)));
    f += st(12);
  }
  std::int32_t u = cursor_dist(p);
  // Plans to arrive st(8) frames before the ball; with no more than that left he takes the speed
  // for a single frame.
  std::int32_t o = f > st(8) ? covering_speed(u, f - st(8)) : static_cast<std::int32_t>(static_cast<float>(u) * sim_rate_factor());
  count_down_meeting(p);
  p->wanted_angle = p->facing;
  std::uint16_t m = cursor_angle(p);
  const std::uint32_t aT = adist(m, ball_dir());
  const std::uint32_t bF = gap(p->ball_angle, ball_dir());
  std::int32_t t = lateral_offset(p);
  if (motion_in_list(p, {276, 284, 286, 287, 421})) {
    if (pred_y(st(8)) > -384.0f && p->ball_dist < 288) t += 192;
  } else if (!ball_above_scaled(p, st(8), 96) && gap(m, p->ball_angle) <= 48 && ball_speed() < p->top_speed) {
    t += 48;
  }
  if (fast || p->speed > pace_limit(p, 4352)) {
    if (aT <= 4096 && ball_vspeed() > 0.0f && !ball_above_scaled(p, 0, 336)) {
      // Turns his run two thirds of the way into the ball's direction, an angle of 3000 by 2000,
      // so that he falls in with it gradually and does not cut across its path.
      m = turn_to(m, ball_dir(), aT * 2 / 3);
      approach_lane(p) = 2;
    } else if (static_cast<std::uint32_t>(t) < gap(p->ball_angle, p->move_angle) + 320) {
      if (t > 256 || (!ball_above_scaled(p, st(8), 64) && bF < 41))
        m = turn_to(m, ball_dir(), 2048);
      else
        m = pred_dir(2);
    }
  }
  cursor_to(c0x, c0z);
  if (fast) {
    // A fast ball is given more time to slow down: at 9000 it adds 9000 / 2048 = 4 frames, and
    // never more than st(8).
    meeting_frames(p) = static_cast<std::uint8_t>(std::min<std::int32_t>(meeting_frames(p) + std::min(ball_speed() / 2048, st(8)), 255));
    u = cursor_dist(p);
    o = covering_speed(u, meeting_frames(p)) + t / 10;
  }
  if (approach_timer(p) == 0) {
    approach_timer(p) = static_cast<std::uint8_t>(st(8));
    if (o > pace_limit(p, 6912) && u > 512) locomotion_mode(p) = 0;
    else if (o < 1536 || (o < 2048 && locomotion_mode(p) == 6)) locomotion_mode(p) = 6;
    else if (o >= pace_limit(p, 6400) || ball_above_scaled(p, st(16), 160) || p->return_state == kNoActionState)
      locomotion_mode(p) = 2;
    else locomotion_mode(p) = 4;
    if (o < pace_limit(p, 4352) && use_tight_locomotion(p, m, p->ball_angle, u)) {
      locomotion_mode(p) = 5;
      approach_timer(p) = static_cast<std::uint8_t>(2 * st(8));
    }
  }
  // The target is set 1024 ahead along his running line instead of at the meeting point, so the
  // steps below follow the direction m and do not brake for a point close by.
  const float tx = p->x + static_cast<float>(dir_step_x(m, 1024)), tz = p->z + static_cast<float>(dir_step_z(m, 1024));
  cursor_to(tx, tz);
  set_target_clamped(p, tx, tz);
  // Unless the ball runs straight away from him, he goes at most a tenth faster than it, which
  // keeps him from overrunning it.
  if (bF >= 32) o = std::min(o, ball_speed() * 110 / 100);
  const std::uint16_t g = turn_to(p->ball_angle, m, 8192);
  if (o < pace_limit(p, 4352) && u < 64 && ball_within_motion_reach(p, u, 40)) {
    turn_on_spot_if_free(p, p->ball_angle);
  } else if (locomotion_mode(p) == 0 || !carrier_speed_under_pressure(p, m, o)) {
    switch (locomotion_mode(p)) {
      case 0: approach_ball_step(p, drop_point_speed(p), 1, 4); break;
      case 4: steer_player_motion(p, m, p->ball_angle, o, u); break;
      case 5: dribble_locomotion(p, m, p->ball_angle, o, u); break;
      case 6:
        walk_toward_point(p, m);
        if (pred_y(0) >= -256.0f && gap(p->facing, g) <= 32) p->sub_state = sub_code(RunToBallStep::kClose);
        break;
      default: update_locomotion(p, m, g, o, u); break;
    }
  }
  if (!still_running(p) || try_hop_alongside_ball(p, g)) return;
  if (bF < 17 || (t > 127 && ball_speed() < pace_limit(p, 7424) && p->speed < pace_limit(p, 6400) && bF <= 48))
    approach_lane(p) = 1;
  const std::uint16_t N = side_direction(ball_dir(), g);
  if (t <= 192 && approach_lane(p) == 0) {
    // Nearer than 160 to the path he is moved outward, and beyond 175, or with a low ball, inward.
    // The space between the two limits keeps him from being pushed to and fro.
    if (p->speed > 2048 && t < 160) {
      step_player(p, N, 3);
    } else if ((t > 175 || !ball_above_scaled(p, st(4), 96)) && aT > 144 && p->speed > 2048 &&
               !ball_above_scaled(p, 0, 232) && !ball_above_scaled(p, st(10), 232) &&
               !ball_above_scaled(p, st(20), 232) && gap(g, p->wanted_angle) <= 32) {
      step_player(p, N, -3);
      approach_lane(p) = 1;
    }
  } else if (p->speed > 2048 && bF > 7) {
    step_player(p, N, -3);
  }
  if (start_ball_action(p, 17) || ball_meeting_choice(p) || try_start_receive_action(p, g)) return;
  const std::int32_t bs = ball_speed();
  // 1 stands for a ball below 4096 and 2 for one slower than he is and below cap 6400; 0 means
  // that it is still running too well for the close touches.
  const int c = bs <= 4095 ? 1 : bs >= pace_limit(p, 6400) ? 0 : (bs < p->speed ? 2 : 0);
  active_player_ball_check(p, 1);
  if (p->speed > pace_limit(p, 6400) || gap(g, p->move_angle) > 24) return;
  // A slow ball on the ground, or one he would have to turn sharply for, goes to the close
  // sub-state, with a second on the chase timer.
  if ((c == 1 && pred_y(0) > -160.0f && std::fabs(ball_vspeed()) < 3760.0f) ||
      ((c == 1 || c == 2) && gap(g, m) >= 80)) {
    p->chase_timer = static_cast<std::uint8_t>(fps());
    p->sub_state = sub_code(RunToBallStep::kClose);
  } else if (p->ball_dist_sq < 262144u && motion_of(p) != 51 && gap(p->ball_angle, ball_dir()) <= 32 &&
             pred_y(0) > -256.0f && pred_y(st(10)) > -256.0f && pred_y(st(20)) > -256.0f) {
    if (fwd(p, p->x) > 4096.0f) g_ball_play.out_of_possession[p->team & 1] = 0;
    // The ball is low now and at the later frames tested, and he is right behind it, so he takes
    // it on: back to the state that asked for this run, or into running with the ball when none
    // did.
    if (p->return_state == kNoActionState)
      to_state(p, kActRunWithBall, 18);
    else
      enter_return_state(p);
  }
}

// Sub-state 48: following up a shot, out of its way first.
void sub_follow_up(MatchPlayer* p) {
  p->return_state = kNoActionState;
  power_gauge(p) = 0;
  meet_choice_off(p) = 0;
  p->wait_timer = static_cast<std::uint8_t>(std::min(2 * fps(), 255));
  // After a shot by the other side there is nothing to get out of the way of, so he goes for the
  // rebound from the next frame.
  if (from_opponents(p)) {
    p->collision_class = 1;
    p->sub_state = sub_code(RunToBallStep::kRebound);
    return;
  }
  dribble_touch_unless_viewed(p, -544);
  const std::uint32_t bgap = gap(p->ball_angle, ball_dir());
  if (g_ball.state == kBallShot && gap(ball_dir(), body_direction(p)) <= 64 && ball_free_frames() <= static_cast<float>(fr(48)) &&
      (bgap >= 96 || std::fabs(g_ball.sim.x) < std::fabs(p->x) + 1024.0f)) {
    p->collision_class = 3;
    if (bgap >= 96) {
      // The shot comes toward him, so he leaves its line by the shorter way. With the bearing to
      // the ball 0x8800 past its direction he stands on the plus side of the line and moves a
      // quarter turn to that side, still facing the ball.
      const std::uint16_t N = ((p->ball_angle - ball_dir()) & 0xffffu) > 32768u
                                  ? static_cast<std::uint16_t>(ball_dir() + 0x4000)
                                  : static_cast<std::uint16_t>(ball_dir() - 0x4000);
      steer_player_motion(p, N, static_cast<std::uint16_t>(ball_dir() + 0x8000), pace_limit(p, 6400), 1024);
    } else if (can_carry_ball(p)) {
      turn_on_spot(p, p->ball_angle, 1);
    }
    // Makes his own place the target that is set below. The sub-state stays as it is, so he goes
    // on making way in the next frame if the shot is still on.
    cursor_to(p->x, p->z);
    const std::int32_t base = static_cast<std::int32_t>(rescale_percent(ability(p, 92, 0), 50));
    // With a base of 60 and a draw of 35 this is 2 * (3 + 4) + 26, so F(40) frames; the shortest
    // is F(34).
    p->wait_timer = static_cast<std::uint8_t>(std::min(fr(2 * (match_random_below(base) / 10 + 4) + 26), 255));
  } else {
    p->sub_state = sub_code(RunToBallStep::kRebound);
    p->collision_class = 2;
    p->target_x = p->x;
    p->target_z = p->z;
  }
  set_target_clamped(p, g_ball.sim.x, g_ball.sim.z);
  start_ball_action(p, 18);
}

// The run step of sub-state 49 toward the cursor.
void claim_run_step(MatchPlayer* p, const Frame& fm, std::int32_t d) {
  // The threat check is left to players with the computer-like flag; for others the approach is
  // told that there is none.
  const int threat = fm.cpu ? opponent_threat_check(p) : 0;
  if (ball_within_motion_reach(p, d, 80)) {
    if (can_carry_ball(p)) turn_on_spot(p, p->ball_angle, 1);
  } else {
    approach_ball_step(p, p->top_speed, threat, 0);
  }
}

// Sub-state 49: claiming the rebound or the loose ball.
void sub_claim(MatchPlayer* p, const Frame& fm) {
  p->collision_class = 2;
  if (loses_claim(p)) {
    dribble_touch_default(p);
    move_toward_target_point(p);
    if (!start_ball_action(p, 18) && fwd(p, p->x) > kNearGoalLine) to_state(p, kActRunWithBall, 0);
    return;
  }
  const std::uint8_t active_id = g_active_player_pair[p->side & 1].active;
  MatchPlayer* A = is_player_id(active_id) ? &player_by_id(active_id) : nullptr;
  // In the opposing half he may take over from the active player or give way to him; in his own
  // half he simply goes for the ball, with no thought for who is active.
  if (fwd(p, pred_x(0)) > 0.0f) {
    if (!load_player_ball_view(p, p)) {
      dribble_touch(p, -544, 1);
      meeting_frames(p) = static_cast<std::uint8_t>(std::min(cursor_frames(), 255));
      const TargetCursor saved = save_target_cursor();
      if (try_start_ball_contest(p, 1)) refine_contest_point(p);
      refresh_player_ball_view(p);
      set_player_ball_view(p, saved.x, saved.y, saved.z, saved.frame);
      restore_target_cursor(saved);
    }
    count_down_meeting(p);
    apply_pad_point_shift(p);
    set_target_clamped(p, g_ball.sim.x, g_ball.sim.z);
    claim_run_step(p, fm, cursor_dist(p));
    // He becomes the active man when the ball stays free for st(32) frames, he is near it or the
    // point, and he is nearer to it than the present active player, who must not be in one of the
    // listed states.
    if (A && ball_free_frames() >= static_cast<float>(st(32)) &&
        (squared_distance(p->x, p->z, g_ball.sim.x, g_ball.sim.z) <= 1048576u || p->ball_dist_sq < 262144u) &&
        p->ball_dist_sq <= 2359296u && g_ball_play.frozen_landing_x == kNoPoint &&
        (A == p || p->ball_dist_sq < A->ball_dist_sq) &&
        !one_of(A->action_state, {0, 1, 15, 22, 27})) {
      update_controlled_players(p, 5);
      // The former active man is told to ease off so that two do not run for the same ball; one
      // under pad control, or one already engaged or busy, is left as he is.
      if (A != p && !player_is_engaged(A) && A->control_kind != 0 && A->action_state != kActEaseOff &&
          !player_is_busy(A))
        to_state(A, kActEaseOff, 0);
    }
    // The opposite case: when his wait is over and he is not facing the ball, he gives way to an
    // active team-mate whose meeting point is closer to that man than his own point is to him.
    if (A && A != p && p->wait_timer == 0 && gap(p->ball_angle, p->facing) > 31) {
      const TargetCursor held = save_target_cursor();
      // This load puts the team-mate's point into the cursor, which is why both ways out of the
      // block restore it.
      if (load_player_ball_view(A, p) && !one_of(A->action_state, {0, 1, 16, 18, 24, 34, 39}) && player_can_act(A) &&
          squared_distance(A->x, A->z, g_ball.sim.x, g_ball.sim.z) < squared_distance(p->x, p->z, g_ball.sim.x, g_ball.sim.z)) {
        restore_target_cursor(held);
        to_state(p, kActEaseOff, 0);
        return;
      }
      restore_target_cursor(held);
    }
  } else {
    if (!load_player_ball_view(p, p)) {
      const std::int32_t F = opponent_meeting_frame(p);
      player_ball_touch(p, p->speed, 1, 256, -544);
      // The search at his present speed stands only when he gets to a fast ball within 2048 before
      // the opponent while it comes toward him. Otherwise the dribble's search replaces it.
      if (!(cursor_frames() < F && ball_speed() > 12288 && p->ball_dist_sq < 4194304u &&
            gap(ball_dir(), p->ball_angle) > 95))
        dribble_touch(p, -544, 1);
      meeting_frames(p) = static_cast<std::uint8_t>(std::min(cursor_frames(), 255));
      const TargetCursor saved = save_target_cursor();
      refresh_player_ball_view(p);
      if (try_start_ball_contest(p, 1)) refine_contest_point(p);
      set_player_ball_view(p, saved.x, saved.y, saved.z, saved.frame);
      restore_target_cursor(saved);
    }
    count_down_meeting(p);
    const std::uint32_t before = squared_distance(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
    claim_run_step(p, fm, cursor_dist(p));
    set_target_clamped(p, g_ball.sim.x, g_ball.sim.z);
    if (try_start_receive_action(p, p->ball_angle)) return;
    if (before > 65536u && squared_distance(p->x, p->z, g_ball.sim.x, g_ball.sim.z) <= 6400u && still_running(p)) {
      meet_from_cursor(p);
      contest_mode(p) = 0;
      p->wanted_angle = p->ball_angle;
      p->sub_state = sub_code(RunToBallStep::kLastSteps);
    }
  }
  if (!still_running(p)) return;
  // The ball action test and the opponent's view both work on the cursor; his own point is put
  // back after each.
  const TargetCursor kept = save_target_cursor();
  if (start_ball_action(p, 18)) return;
  restore_target_cursor(kept);
  active_player_ball_check(p, 1);
  load_view_as_opponent(p);
  restore_target_cursor(kept);
  if (update_active_pair(p)) {
    // He has lost his place in the active pair. With the ball deep in his own end he goes on to
    // hunt it; farther up the pitch he eases off.
    to_state(p, fwd(p, g_ball.m.x) > -6732.5f ? kActEaseOff : kActBallHunt, 0);
    return;
  }
  p->wanted_angle = p->facing;
  // Within 256 of the opposing goal line there is no room left to run on to the ball, so he
  // changes to running with it when no touch could be started.
  if (!ball_meeting_choice(p) && fwd(p, p->x) > kNearGoalLine) to_state(p, kActRunWithBall, 0);
}

}  // namespace

void player_state_27_update(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  const Frame fm{!(p->control_kind == 1 && g_computer_players.skill_setting < 2)};
  // Set afresh in each update, so a sub-state that wants to hold the meeting back has to clear it
  // in each frame, as the main run and the runs beside and after the ball do.
  meet_allowed(p) = 1;
  change_player_stamina(p, -300);
  switch (p->sub_state) {
    case 1: sub_first_approach(p, fm); break;
    case 2: case 8: sub_main_run(p, fm); break;
    case 3: sub_last_steps(p); break;
    case 32: case 33: case 34: sub_beside(p, fm); break;
    case 40: sub_after(p); break;
    case 48: sub_follow_up(p); break;
    case 49: sub_claim(p, fm); break;
    case 64:
      dribble_touch_unless_far(p);
      state_27_settle_step(p, p->ball_angle);
      break;
    case 96: sub_waiting(p); break;
    case 98: sub_close(p); break;
    case 160: sub_sidestep(p); break;
    default:
      // An unknown sub-state drops the request that came with it and starts from the entry, which
      // then chooses the main run. A proper entry with sub-state 0 keeps its request.
      if (p->sub_state != kSubEntry) run_to_ball_entry(p) = kNoEntry;
      p->sub_state = kSubEntry;
      sub_entry(p);
      break;
  }
  // Comes after the sub-state because it corrects the position that the movement has just
  // produced; it also runs when he has changed to another action state in this frame.
  keep_player_off_goal_frame(p);
}
