// Action states 15 and 67: the ball hunt.
//
// The hunter runs at the ball, or at the opponent who has it, to win it. One
// frame, in order:
//   1  stamina, head look
//   2  the sprint decision (pad: the sprint button or the control level;
//      computer: unless attacking the ball is not worth it)
//   3  on the ball: state 1, sub-state 18
//   7  start (any sub-state but 1): budget F(32), target ahead, sub-state 1
//   8  the ball's contact mode
//   9  the meeting point, moved goal-side when an opponent carries the ball
//      and the hunter is behind the play
//   10 claim and engagement; the target point of the hunt (words 3/4)
//   12 run: turn on the spot at the ball, else steer (mode 4) or approach
//   15 the action chain: the block or interception, the clearance, the
//      on-ball action (context 11, which also ends a spent hunt), the
//      meeting choice, the state-13 start, the run for a loose ball
//      (state 27) and the tackle
//   17 the budget: counted down, topped up while the hunt still pays
// The budget is a byte; a pad player holding the hunt button grows it
// without the usual cap, and it stops at 255 rather than wrapping to 0 (a
// wrap would end the hunt at once).
//
// The state-13 start is the interception run of the first-time plays; the
// pressing-pair choice near the ball, not in place yet, acts as if it found
// nothing to do.
#include "match/core/team_data.h"
#include "match/core/match_shorthands.h"
#include "match/actions/contest/ball_hunt.h"

#include "match/actions/carry/carry_states.h"
#include "match/actions/contest/contest_states.h"
#include "match/actions/contest/contest_fields.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/contest/ball_claim.h"
#include "match/actions/shared/ball_gates.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/contest/blocking.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/contest/challenge_start.h"
#include "match/actions/kick/first_time_plays.h"
#include "match/actions/receive/contest_point.h"
#include "match/actions/contest/contest_tests.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/receive/receiver_local.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/controller_rows.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/motion/head_look.h"
#include "match/motion/sectors_and_lanes.h"
#include "match/core/neighbour_calls.h"
#include "match/core/rule_event.h"

using namespace receiver_local;

namespace {

constexpr std::uint8_t kRunToBallState = 27;
using match_shorthands::kDashCommand;
constexpr std::uint32_t kHuntButton = 0x40000;
constexpr std::uint32_t kClearShot = 0x8000;
// Magnitude only: side_sign_of supplies the direction, so -kOwnGoalX * s is the goal the player
// defends and a smaller s * x is deeper in his own part of the pitch.
constexpr float kOwnGoalX = kGoalLineX;

using contest_fields::hold_frames;
using contest_fields::stay_frames;
using contest_fields::turn_lock_frames;
using contest_fields::target_x;
using contest_fields::target_z;
using contest_fields::view_block;

// Owner 0 means nobody holds the ball, so player ids have to be nonzero. The test is true for a
// holder of either side, the hunter included.
bool on_ball() { return g_ball_play.ball_owner != 0; }
std::uint16_t holder_goal_bearing() { return g_ball.ball_goal_angle; }
std::uint8_t pct(const MatchPlayer* p, int byte, int bit, int base) {
  return static_cast<std::uint8_t>(rescale_percent(ability(p, byte, bit), static_cast<std::uint32_t>(base)));
}
// Gives the active player of the opposite side, who need not be the one holding the ball. The hunt
// update measures itself against this player, while join_ball_hunt and ball_hunt_worthwhile look
// up ball_owner instead.
MatchPlayer& other_active(const MatchPlayer* p) {
  return player_by_id(g_active_player_pair[(p->side & 1) ^ 1].active);
}
bool is_side_active(const MatchPlayer* p) { return g_active_player_pair[p->side & 1].active == p->id; }
std::int32_t isqrt(std::uint32_t v) { return static_cast<std::int32_t>(std::sqrt(static_cast<double>(v))); }
bool motion_is(const MatchPlayer* p, std::initializer_list<std::uint16_t> ids) { return is(motion_of(p), ids); }

// Least forms of the neighbouring steps (see the file comment).
void body_contact_push(MatchPlayer*) { note_neighbour_call("body_contact_push"); }
bool open_run_flag(int side) { return g_rule_event.open_lane[side & 1] != 0; }

// Step 2: the sprint decision; K in the text.
bool sprint_decision(MatchPlayer* p, std::uint16_t look, std::uint32_t d0) {
  if (p->control_kind == 0) {
    if ((p->command_bits & kDashCommand) && (on_ball() || ball_free_frames() >= static_cast<float>(fr(48)))) {
      change_player_stamina(p, -200);
      return true;
    }
    const std::uint32_t g = gap(look, ball_dir());
    if (player_control_level(p) == 0) {
      // Holding back needs a held ball within 768 (589824 squared) and both angle gaps wide, plus
      // one of three: within 320, a look gap over 64, or a slow ball. At distance 500 with a look
      // gap of 50 only the ball speed decides: below 4096 he holds back, otherwise he sprints.
      const bool hold_back = on_ball() && d0 <= 589824 && g > 32 && gap(holder_goal_bearing(), look) > 48 &&
                             (d0 <= 102400 || g > 64 || ball_speed() < 4096);
      if (!hold_back) {
        change_player_stamina(p, -300);
        return true;
      }
    }
    return false;
  }
  if (match_level() == 0) return false;
  // On entry the target words have not been written for this hunt yet, since the start block runs
  // after this decision, so the movement direction stands in for the bearing to the target.
  const std::uint16_t a = p->sub_state == kSubEntry ? p->move_angle
                                            : angle_to_point(p->x, p->z, static_cast<float>(target_x(p)),
                                                             static_cast<float>(target_z(p)));
  const float s = side_sign_of(p);
  // With no holder this is false, so a computer player above level 0 always sprints for a loose
  // ball. Against a holder the distance limit grows toward the touchlines: a z of 2560 gives 20 +
  // 256 = 276, and inside that he sprints regardless of the other tests.
  const bool hold_back = !should_attack_ball(p, look, a, isqrt(d0)) && on_ball() &&
                         (!open_run_flag((p->side & 1) ^ 1) || s * p->x <= s * g_ball.m.x) &&
                         static_cast<std::int32_t>(p->ball_dist) >= std::abs(static_cast<std::int32_t>(p->z)) / 128 + 256;
  if (hold_back) return false;
  change_player_stamina(p, -200);
  return true;
}

// Step 9.2: moves the target cursor toward the own goal when the hunter is
// behind the play of a carrier; true when it moved.
bool goal_side_point(MatchPlayer* p, const MatchPlayer& o) {
  if (!(on_ball() && g_ball_play.out_of_possession[p->team & 1] == 1)) return false;
  if (!(isqrt(p->ball_dist_sq) > isqrt(o.ball_dist_sq) + 32)) return false;
  const float s = side_sign_of(p);
  const float gx = -kOwnGoalX * s;
  const std::uint16_t ap = angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  const std::uint16_t ag = angle_to_point(gx, 0.0f, g_ball.sim.x, g_ball.sim.z);
  const std::uint32_t q = gap(ap, ag);
  // The point stays only if both halves hold: the hunter is clear of the carrier's attacking line
  // and of the line back to goal, and he is either nearly in line between goal and ball or already
  // moving along that line.
  const bool unchanged =
      (p->ball_dist_sq <= o.ball_dist_sq ||
       (gap(ap, o.attack_angle) > 32 && gap(static_cast<std::uint16_t>(ag + 0x8000), ap) > 32)) &&
      (q <= static_cast<std::uint32_t>(std::abs(static_cast<std::int32_t>(p->z)) / 144 + 16) ||
       gap(p->move_angle, ag) <= 32);
  if (unchanged) return false;
  std::int32_t e = trunc_dist(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  // The shift grows with the angle q and joins up at 56, where (56 - 16) / 80 is one half. For
  // distance 1000, q = 36 gives 250 and then 175 after the 7/10 cut; q = 60 gives 500 and then
  // 350. A q below 16 turns negative through the cast and is lifted to the floor of 128.
  e = q >= 56 ? e / 2 : static_cast<std::int32_t>(q - 16) * e / 80;
  e = e * 7 / 10;
  if (e < 128) e = 128;
  // ag runs from the own goal to the ball, so adding half a turn points from the ball back to that
  // goal.
  const std::uint16_t back = static_cast<std::uint16_t>(ag + 0x8000);
  const float ox = g_ball.sim.x, oz = g_ball.sim.z;
  g_ball.sim.x += static_cast<float>(dir_step_x(back, e));
  g_ball.sim.z += static_cast<float>(dir_step_z(back, e));
  // If the shifted point lands within 256 of the hunter he would have almost nowhere to run, so
  // the cursor becomes the midpoint of the old and new points, pushed 128 along the ball's
  // direction. This is why ox and oz are kept from before the shift.
  if (dist_sq_int(p->x, p->z, g_ball.sim.x, g_ball.sim.z) <= 65536) {
    g_ball.sim.x = (ox + g_ball.sim.x) / 2.0f + static_cast<float>(dir_step_x(ball_dir(), 128));
    g_ball.sim.z = (oz + g_ball.sim.z) / 2.0f + static_cast<float>(dir_step_z(ball_dir(), 128));
  }
  p->wait_timer = static_cast<std::uint8_t>(st(8));
  return true;
}

}  // namespace

std::int32_t hunt_goal_side_shift(MatchPlayer* player, const MatchPlayer& carrier) {
  const float x = g_ball.sim.x, z = g_ball.sim.z;
  if (!goal_side_point(player, carrier)) return 0;
  return trunc_dist(x, z, g_ball.sim.x, g_ball.sim.z);
}

// Computer players only. A fast ball in the box of the other side index is cleared at once; after
// that a high or steeply moving ball and a low one have separate rules, and the high case returns
// without trying the low one.
bool should_clear_ball(MatchPlayer* p, float x, float z) {
  if (p->control_kind == 0) return false;
  if (in_penalty_box(p, (p->side & 1) ^ 1) && ball_speed() > 16384) return true;
  const float s = side_sign_of(p);
  if (pred_y(0) <= -160.0f || std::abs(static_cast<std::int32_t>(ball_vspeed())) >= 3760) {
    return s * p->x < -4488.3335f && std::abs(p->x - static_cast<float>(defensive_line_x(p))) <= 1024.0f &&
           !lane_is_clear(p, p->attack_angle, 48, 1638400);
  }
  // The low case wants a slow free ball in the own box, within 576 of the given point, with an
  // opponent near. The cheap tests come first because try_win_ball_from_holder gives one answer
  // per player update, and asking here fixes it for later callers.
  return in_own_box(p) && ball_speed() < 10240 && !on_ball() && dist_sq_int(p->x, p->z, x, z) < 331776 &&
         nearest_opponent_within(p, 2048.0f) && try_win_ball_from_holder(p) != 0 &&
         !opponent_between_player_and_ball(p);
}

// Decides whether a computer player's budget gets a frame back. Only the side's active player can
// pass, so other hunters run their budget down. Without a holder the extra tests on level,
// position and distance come first, and the common tests against the opposing active player still
// follow.
bool keep_chasing_holder(MatchPlayer* p, std::uint16_t look) {
  if (!is_side_active(p)) return false;
  const float s = side_sign_of(p);
  if (!on_ball()) {
    if (match_level() < 4 || s * g_ball.m.x < s * p->x) return false;
    const std::uint32_t r = pct(p, 108, 7, 40);
    if (play_midpoint_opp_half(p)) {
      // Compares squares, so the limit is four times (r + 384): r = 20 allows a distance of 1616.
      if (p->ball_dist_sq > (r + 384) * (r + 384) * 16) return false;
    } else if (p->ball_dist_sq > 2 * r + 1048576) {
      return false;
    }
  }
  const MatchPlayer& o = other_active(p);
  if (motion_is(&o, {111})) return false;
  if (player_zone_code(p->id) == 5) {
    const std::uint16_t to_o = angle_to_point(p->x, p->z, o.x + static_cast<float>(st(8)) * o.vx,
                                              o.z + static_cast<float>(st(8)) * o.vz);
    if (gap(o.facing, to_o) < 72) return false;
  }
  if (adist(o.bearings[player_slot(p->id)], p->move_angle) > 0x4000) return false;
  // Close range settles it: within 448 of the ball, or within 352 of the opponent while both face
  // much the same way.
  if (p->ball_dist_sq < 200704 ||
      (gap(p->facing, o.facing) <= 32 && p->dist_sq[player_slot(o.id)] < 123904))
    return true;
  if (player_zone_code(p->id) == 4 && match_level() > 3) {
    const std::uint16_t own_goal = angle_to_point(p->x, p->z, -kOwnGoalX * s, 0.0f);
    const std::uint32_t width = static_cast<std::uint32_t>(std::abs(static_cast<std::int32_t>(g_ball.m.z)) / 1024 + 24);
    if (count_players_in_cone(p, own_goal, width, 181306224u, 2) > 1 && turn_lock_frames(p) != 0 &&
        p->speed > pace_limit(p, 6400) && gap(look, holder_goal_bearing()) > 79 && p->ball_dist_sq < 1048576)
      return true;
  }
  return gap(look, holder_goal_bearing()) < 48 && gap(p->facing, ball_dir()) < 48;
}

// One frame of the hunt for states 15 and 67. The bearing and squared distance to the ball are
// read once at the top and used throughout, while g_ball.sim carries the aim point from step to
// step: the meeting point fills it, the claim test keeps or replaces it, and movement and the
// action chain read it. Reordering these steps changes which point the later ones see.
void player_state_15_update(MatchPlayer* p) {
  const std::uint16_t look = p->ball_angle;
  const std::uint32_t d0 = p->ball_dist_sq;
  change_player_stamina(p, -200);
  set_head_look_mode(p, 1);
  g_team_analysis.contest_ball_zone = static_cast<std::uint8_t>(ball_depth_zone(p));
  bool k = sprint_decision(p, look, d0);
  // Carries the sprint past the frame that chose it: while this count is nonzero the meeting point
  // is worked out at top speed and the approach runs as a sprint, even if sprint_decision now says
  // no.
  if (k) turn_lock_frames(p) = static_cast<std::uint8_t>(st(16));
  if (g_ball_play.ball_owner == p->id) {
    enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRunClear));
    return;
  }
  const MatchPlayer& o = other_active(p);
  const bool quick = motion_is(&o, {89, 100, 101, 102, 567});
  if (view_block(p) != 0) --view_block(p);
  // A pad player who is well placed sprints without pressing the button: within 1536 of the ball,
  // facing it, and not much farther off than the opponent. The margin of 36864 is on squared
  // distances, so it means less in plain distance the farther away both are.
  if (p->control_kind == 0 && is_active_or_near_ball_player(p) && d0 < 2359296 && d0 < o.ball_dist_sq + 36864 &&
      gap(p->facing, look) <= 32 && (on_ball() || ball_free_frames() >= static_cast<float>(st(24)))) {
    hold_frames(p) = static_cast<std::uint8_t>(st(32));
    k = true;
    turn_lock_frames(p) = static_cast<std::uint8_t>(st(16));
  }
  // Runs once per hunt and falls through, so the first frame already hunts. Clearing
  // turn_lock_frames here drops a value set just above, but k still holds for this frame.
  if (p->sub_state != sub_code(BallHuntStep::kHunting)) {
    p->return_state = kNoActionState;
    hold_frames(p) = static_cast<std::uint8_t>(st(32));
    view_block(p) = 0;
    p->y = 0.0f;
    p->wait_timer = 0;
    turn_lock_frames(p) = 0;
    // Holds the owner's id at the start of the hunt, not a frame count. join_ball_hunt compares it
    // with the present owner to see whether a joined player is still after the same man.
    stay_frames(p) = g_ball_play.ball_owner;
    // Gives the target words a point ahead on his own path, because a claim refused on the first
    // frame steers by them before any meeting point has been accepted.
    target_x(p) = static_cast<std::int32_t>(p->x + p->vx * static_cast<float>(st(16)));
    target_z(p) = static_cast<std::int32_t>(p->z + p->vz * static_cast<float>(st(16)));
    p->sub_state = sub_code(BallHuntStep::kHunting);
  }
  p->collision_class = (ball_speed() < 24576 && pred_y(0) > -160.0f &&
                     std::abs(static_cast<std::int32_t>(ball_vspeed())) < 3760 && gap(look, ball_dir()) <= 96)
                        ? 2
                        : 1;
  // The meeting point.
  const std::int32_t t = on_ball() ? 192 : turn_rate_for_angle_gap(p, gap(look, ball_dir()));
  const std::int32_t v = (k || turn_lock_frames(p) != 0) ? p->top_speed : pace_limit(p, 6400);
  const int r = still_reacting_to_touch(p);
  // A new meeting point is worked out only when no stored view loads and the block has run out;
  // otherwise the frame goes on with the cursor as it stands.
  if (!load_player_ball_view(p, p) && view_block(p) == 0) {
    player_ball_touch(p, v * 95 / 100, r, t, -384);
    goal_side_point(p, o);
    // Copied after the goal-side shift and before the contest start and the refresh, so the stored
    // view is the shifted point whatever those calls leave in the cursor.
    const float nx = g_ball.sim.x, ny = g_ball.sim.y, nz = g_ball.sim.z;
    const std::uint16_t nf = g_ball.target_frame;
    if (!on_ball() && try_start_ball_contest(p, 1)) view_block(p) = st(16);
    refresh_player_ball_view(p);
    set_player_ball_view(p, nx, ny, nz, nf);
  }
  // Claim and engagement.
  if (!update_ball_claim(p) || !ready_to_engage_holder(p)) {
    p->contact_timer = static_cast<std::uint8_t>(st(8));
    g_ball.sim.x = static_cast<float>(target_x(p));
    g_ball.sim.z = static_cast<float>(target_z(p));
    // Close to a holder, at speed and facing well away from the ball, he aims along his own path
    // instead, which spares him a sharp turn at full pace.
    if (on_ball() && d0 <= 262144 && p->speed > pace_limit(p, 5888) && gap(p->facing, look) >= 40) {
      g_ball.sim.x = p->x + p->vx * static_cast<float>(st(16));
      g_ball.sim.z = p->z + p->vz * static_cast<float>(st(16));
    }
    // A higher rescaled ability gives a shorter timer: 19 gives 80 / 10 + 8 = 16 and 59 gives 40 /
    // 10 + 8 = 12, each before fr is applied.
    p->contact_timer = static_cast<std::uint8_t>(fr((99 - pct(p, 84, 23, 20)) / 10 + 8));
  } else {
    if (start_loose_ball_run(p)) {
      turn_lock_frames(p) = static_cast<std::uint8_t>(st(16));
      k = true;
      hold_frames(p) = static_cast<std::uint8_t>(st(32));
    } else if (view_block(p) != 0 && p->control_kind != 0 && !on_ball() && gap(p->attack_angle, p->facing) <= 32 &&
               gap(p->attack_angle, angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z)) <= 32) {
      turn_lock_frames(p) = 0;
      k = false;
    }
    target_x(p) = static_cast<std::int32_t>(g_ball.sim.x);
    target_z(p) = static_cast<std::int32_t>(g_ball.sim.z);
  }
  // The early return already dealt with a hunter who owned the ball at the start, so this applies
  // only if a step since then gave it to him. He then aims at the ball's predicted place.
  if (g_ball_play.ball_owner == p->id) {
    g_ball.sim.x = pred_x(st(8));
    g_ball.sim.z = pred_z(st(8));
  }
  const std::int32_t d = trunc_dist(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  const std::uint16_t a = angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  set_target_clamped(p, g_ball.sim.x, g_ball.sim.z);
  // Contact and movement.
  const std::int32_t reach = (newest_toucher() == p->id && gap(a, ball_dir()) <= 32) ? 2 : 32;
  const bool c = (quick && gap(look, ball_dir()) >= 112 && d < 512) || ball_within_motion_reach(p, d, reach);
  // Against a holder the contact must also be under 64; a loose ball needs only the 512. If he
  // cannot carry the ball he neither turns nor takes a movement step in this frame.
  if (d < 512 && c && (d < 64 || !on_ball())) {
    if (can_carry_ball(p)) turn_on_spot(p, look, 1);
  } else {
    // The faster he runs, the smaller the angle that calls for steering: at speed 8192 the limit
    // is 48 - 16 = 32, at 4096 it is 40. Setting approach_timer as well keeps the block below from
    // choosing a mode again at once.
    if (gap(a, p->attack_angle) <= 32 && d < 320 && on_ball() &&
        static_cast<std::int32_t>(gap(a, p->run_base_angle)) >= 48 - p->speed / 512) {
      locomotion_mode(p) = 4;
      approach_timer(p) = static_cast<std::uint8_t>(st(32));
    }
    if (approach_timer(p) == 0) {
      approach_timer(p) = static_cast<std::uint8_t>(st(8));
      locomotion_mode(p) = (d < 256 && (gap(a, ball_dir()) >= 64 || gap(a, look) >= 48)) ? 4 : 0;
    }
    const bool pad_without_controller = p->control_kind == 0 && find_controller_of_player(p) == kNoPlayer;
    // Not tied to approach_timer: near a holder a wide angle forces steering even while an earlier
    // mode is being held. A sprinting hunter skips this unless he is a pad player with no
    // controller attached.
    if (on_ball() && (pad_without_controller || !k)) {
      const std::uint32_t gh = gap(look, holder_goal_bearing());
      if ((gh >= 96 && d < 512) || (locomotion_mode(p) == 4 && gh >= 80 && d < 640) ||
          (gap(p->run_base_angle, a) >= 48 && gap(look, a) <= 48))
        locomotion_mode(p) = 4;
    }
    const std::int32_t cap = pace_limit(p, 6400);
    if (locomotion_mode(p) == 4) {
      // The pressure step has first say; the ordinary steering runs only when it returns false.
      if (!carrier_speed_under_pressure(p, a, cap)) steer_player_motion(p, a, look, cap, d);
    } else if (locomotion_mode(p) == 5) {
      dribble_locomotion(p, a, look, cap, d);
    } else {
      if (turn_lock_frames(p) != 0) k = true;
      approach_ball_step(p, p->top_speed, k ? 1 : 0, 0);
    }
  }
  // The action chain.
  if (!try_start_receive_action(p, look)) {
    // The clearance is expressed as a button press, put in place before start_ball_action runs. It
    // replaces the whole command word, which cannot wipe a pad player's input because
    // should_clear_ball refuses pad players.
    if (should_clear_ball(p, g_ball.sim.x, g_ball.sim.z)) {
      p->command_bits = kClearShot;
      p->new_press_bits = static_cast<std::int32_t>(kClearShot);
    }
    p->wanted_angle = p->facing;
    if (!start_ball_action(p, 11) && !ball_meeting_choice(p) && !choose_intercept_run(p)) {
      // Loads his own view again before target_frame is compared below, since the attempts just
      // made work with the same shared ball cursor.
      load_player_ball_view(p, p);
      const MatchPlayer& first_presser = player_by_id(g_team_positions.pressing_pair[p->side & 1][0]);
      // Only the first presser in state 15 may switch to the run for a high loose ball, and only
      // if he meets it before the opponent does. A joined hunter in state 67 goes on to the
      // challenge instead.
      if (!on_ball() && pred_y(0) < -256.0f && first_presser.id == p->id && p->action_state == kActBallHunt &&
          gap(p->facing, p->move_angle) <= 32 && g_ball.target_frame < opponent_meeting_frame(p) &&
          gap(a, p->facing) <= 32 && gap(p->facing, ball_dir()) <= 32) {
        enter_state(p, kRunToBallState, kSubEntry);
        p->work_byte_d = 255;  // state 27's entry request: none
      } else {
        try_start_challenge(p);
      }
    }
  }
  if (turn_lock_frames(p) != 0) --turn_lock_frames(p);
  body_contact_push(p);
  // The budget.
  if (p->action_state == kActBallHunt || p->action_state == kActBallHuntJoined) {
    if (hold_frames(p) != 0) --hold_frames(p);
    if (g_ball_play.ball_owner == p->id) hold_frames(p) = static_cast<std::uint8_t>(st(32));
    if (p->control_kind == 0) {
      if (p->command_bits & kHuntButton) {
        // Makes up for the countdown above: 10 drops to 9 and returns to 10, and 0 becomes 1. The
        // early return also skips the cap, so a held button keeps a large budget.
        if (hold_frames(p) < 255) ++hold_frames(p);
        return;
      }
      // Without the button anything above st(4) is cut to it, including the larger budget given at
      // the start or by a good position, so a pad player's hunt runs out soon after release.
      if (hold_frames(p) > st(4)) hold_frames(p) = static_cast<std::uint8_t>(st(4));
    } else {
      // The countdown has already run, so a true answer holds the budget level and a false one
      // lets it shrink by one.
      if (keep_chasing_holder(p, look) && hold_frames(p) < 255) ++hold_frames(p);
      if (hold_frames(p) > st(32)) hold_frames(p) = static_cast<std::uint8_t>(st(32));
    }
  }
  // Leaving state 67 would clear the player's control-switch delay, which
  // the switching code does not keep yet.
}

bool carrier_lane_clear() { return g_team_analysis.carrier_lane != 0; }

// Joining the hunt. The frames of play since the restart, the carrier's
// clear-lane flag, the team's press setting and the support-run test are
// kept by the tactics code, which does not keep them yet: play reads as long
// under way, the lane as not clear, the press setting as the ordinary one
// and the player as not free to support.
namespace {

constexpr std::uint32_t kJoinHuntButton = 0x80000;
constexpr std::uint8_t kManMarkingJob = 39;

std::uint8_t play_frame_count() {
  note_neighbour_call("play_frame_count");
  return 255;
}

// A player's squared distance to an id from his geometry; his own entry,
// which the geometry update never writes, reads 0.
using match_shorthands::dist_sq_to;

// Works as start and as renewal. A newcomer enters at kSubEntry, which makes the update run its
// start block; a joined player gets one frame of budget instead, because entering again would
// reset his target and timers.
bool enter_hunt(MatchPlayer* p) {
  if (p->action_state == kActBallHuntJoined) {
    if (hold_frames(p) < 255) ++hold_frames(p);
  } else {
    enter_state(p, kActBallHuntJoined, kSubEntry);
  }
  return true;
}

// Looks at every controller of the player's team, not one tied to him: join_ball_hunt has already
// turned away players under live pad control, so the request comes from whoever is playing for
// that side.
bool pad_asks_for_hunt(const MatchPlayer* p) {
  for (const ControllerSlot& row : g_controller_slots.rows) {
    if (row.controller_index > 7 || row.team_index != p->team) continue;
    if (controller_pad_bits(row.controller_index) & kJoinHuntButton) return true;
  }
  return false;
}

}  // namespace

// Returns true when the player is hunting in state 67 after the call. After the common refusals
// there are three routes: a player who is not the side's second joins only near a held ball, a pad
// side's second joins on the button, and a computer second must pass the position, chance and
// situation tests below.
bool join_ball_hunt(MatchPlayer* p) {
  if (!ball_in_play() || keeper_possession()) return false;
  if (motion_of(p) == 36 || p->action_state == kActBallHunt || p->action_state == kRunToBallState ||
      is_pad_controlled_live(p))
    return false;
  if (!on_ball() && ball_state() != 1) return false;
  if (!last_touch_not_own_side(p)) return false;
  if (player_is_engaged(p) && p->action_state != kActBallHuntJoined) return false;
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  if (pair.second != p->id) {
    if (!on_ball() || !is_near_ball_player(p)) return false;
    if (p->action_state != kActBallHuntJoined) enter_state(p, kActBallHuntJoined, kSubEntry);
    return true;
  }
  if (p->control_kind == 0) return pad_asks_for_hunt(p) && enter_hunt(p);
  if (play_frame_count() < st(8) || p->chase_timer != 0) return false;
  const MatchPlayer& a = player_by_id(pair.active);
  // A second player behind the active one on much the same line adds little, so he stays out when
  // farther than 512 from the ball or when it is moving along his line of sight.
  if (gap(p->ball_angle, a.ball_angle) <= 32 && p->ball_dist_sq > a.ball_dist_sq) {
    if (p->ball_dist_sq > 0x40000 || gap(p->ball_angle, ball_dir()) <= 32) return false;
  }
  if (side_chasing_game(p) && (match_level() >= 3 || pct(p, 84, 23, 20) > 90)) return enter_hunt(p);
  // Builds the chance of joining. With a rescaled ability of 30 the ordinary press setting gives
  // 40; level 4 makes it 90, while level 2 cuts it to 2. A role of 9 or less divides again, so 90
  // becomes 4 and 2 becomes 0.
  std::uint8_t e;
  const std::uint8_t press = team_press_setting(p->team);
  if (press == 0) e = static_cast<std::uint8_t>(pct(p, 108, 7, 40) + 50);
  else if (press == 2) e = 5;
  else e = static_cast<std::uint8_t>(pct(p, 108, 7, 40) + 10);
  if (match_level() >= 4) e = static_cast<std::uint8_t>(e + 50);
  if (match_level() <= 2) e = static_cast<std::uint8_t>(e / 20);
  if (p->role <= 9) e = static_cast<std::uint8_t>(e / 20);
  // The draw is made before the state is checked, so a joined player uses one too, though a failed
  // draw does not remove him.
  if (!match_random_chance(e) && p->action_state != kActBallHuntJoined) return false;
  if (!on_ball()) return false;
  const MatchPlayer& o = player_by_id(g_ball_play.ball_owner);
  bool k = false;
  // A player on this job gets no reason to start from the situation tests; he can only carry on a
  // hunt he has already joined, through the owner check below.
  if (p->job != kManMarkingJob) {
    k = o.contact_mark != 0;
    const std::uint16_t o_to_a = o.bearings[player_slot(a.id)];
    const std::uint16_t o_to_p = o.bearings[player_slot(p->id)];
    if (play_midpoint_own_half(p) && player_zone_code(p->id) == 5 && o.speed > pace_limit(p, 6400) &&
        gap(o_to_a, holder_goal_bearing()) > 32 && gap(o_to_p, holder_goal_bearing()) < 16 && gap(o_to_p, o.facing) < 32)
      k = true;
    if (match_level() >= 4 && dist_sq_to(p, o.id) < 0x400000) {
      if (adist(o.facing, o_to_p) < 0x2000 && adist(p->facing, p->bearings[player_slot(o.id)]) < 0x6000) {
        k = true;
      } else if (player_zone_code(p->id) == 4 && std::abs(static_cast<std::int32_t>(o.z)) > static_cast<std::int32_t>(kBoxHalfWidth) &&
                 dist_sq_to(&o, p->id) < dist_sq_to(&o, a.id) && gap(o.goal_angle, o_to_p) < 28) {
        k = true;
      }
    }
    if (adist(p->move_angle, o_to_p) < 0x4000 && match_level() >= 4 && carrier_lane_clear() &&
        std::abs(static_cast<std::int32_t>(g_ball.m.z)) > static_cast<std::int32_t>(kBoxHalfWidth))
      k = true;
  }
  if (p->action_state == kActBallHuntJoined) {
    if (stay_frames(p) == g_ball_play.ball_owner) k = true;
    // Has to come after the owner check, since it overrides every reason found so far: once he
    // faces within an eighth of a turn of the holder's direction, the joined hunt is not renewed.
    if (adist(o.facing, p->facing) < 0x2000) k = false;
  }
  // 0x790000 is 2816 squared, the farthest a holder may be for the hunt to start or be renewed.
  if (player_free_to_support(p) || !k || dist_sq_to(p, o.id) >= 0x790000) return false;
  return enter_hunt(p);
}

// Answers whether to hunt without changing the player. Held and loose balls have their own early
// answers and then share the last two tests, with the limit chosen by the branch taken.
bool ball_hunt_worthwhile(MatchPlayer* p) {
  if (player_free_to_support(p)) return false;
  const MatchPlayer& a = player_by_id(g_active_player_pair[p->side & 1].active);
  auto d = [p](int k) { return dist_sq_int(p->x, p->z, pred_x(st(k)), pred_z(st(k))); };
  float limit;
  if (on_ball()) {
    const MatchPlayer& o = player_by_id(g_ball_play.ball_owner);
    if (g_ball_play.ball_owner != p->id && !last_touch_not_own_side(p)) return false;
    if (!keeper_possession() && p->id != a.id && p->ball_dist_sq < a.ball_dist_sq && p->ball_dist_sq < o.ball_dist_sq)
      return true;
    // Within 384 of the ball's predicted place the hunt pays whatever the angles say; the shared
    // test further down allows 512, but only after the angle and cover refusals.
    if (d(10) < 0x24000) return true;
    if (gap(o.bearings[player_slot(p->id)], p->move_angle) > 64) return false;
    if (p->action_state == kActCover && gap(p->ball_angle, holder_goal_bearing()) <= 80) return false;
    limit = -kBoxLineX;
  } else {
    if (!(ball_free_frames() > static_cast<float>(st(16)))) return false;
    if (p->id != a.id && a.ball_dist <= 512) return false;
    if (dist_sq_to(p, a.id) <= 0x40000) return false;
    limit = -9497.0f;
  }
  if (d(10) < 0x40000) return true;
  // Last resort for a distant player: he still goes when the ball is predicted to be deep in front
  // of his own goal, beyond the limit and less than 3624 from the middle line of the pitch's
  // length.
  return side_sign_of(p) * pred_x(st(16)) < limit && std::abs(static_cast<std::int32_t>(pred_z(st(16)))) < 3624;
}
