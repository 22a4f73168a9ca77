// The kick states 5 and 6, one handler for both.
//
// Sub-states 0, 2 and 3 set the kick up in one frame (gauge, kick kind,
// timers, entry speed) and hand over to 1, the run onto the ball, which
// leaves when someone else has the ball, the chase ends, the wait runs out
// or a kick motion is started (by the pass aim, the air kick or the ball
// meeting choice). Sub-states 16..91 are the kick motions: each frame the
// motion is played, the kick kind follows the presses, some motions steer
// onto the ball, the ball is released at the contact frame, the others are
// sent after it at the after-kick frame and the motion's own end rule runs.
// Sub-states 128..130 are the run on after a one-two kick; 144 is the
// team-mate of a pass-and-go running to the return point.
#include "match/core/match_shorthands.h"
#include "match/actions/kick/kick_states.h"

#include <algorithm>
#include <cmath>

#include "match/actions/shared/action_local.h"
#include "match/actions/kick/after_kick.h"
#include "match/actions/kick/kick_reach.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/contest/blocking.h"
#include "match/actions/kick/kick_path_search.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/kick/kick_release.h"
#include "match/actions/kick/kick_state_services.h"
#include "match/actions/receive/loose_ball_chase.h"
#include "match/actions/receive/meeting_choice.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/kick/first_time_pass.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/receive/receiver_local.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/actions/shared/squared_distance.h"
#include "match/actions/carry/stick_gestures.h"
#include "match/actions/shared/turn_motions.h"
#include "match/actions/off_ball/walking.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/motion/head_look.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"

using action_local::at_motion_frame;
using action_local::enter_state;
using action_local::fr;
using action_local::gap;
using action_local::is;
using action_local::key_frame_of;
using action_local::motion_frame_of;
using action_local::motion_of;
using action_local::pred_x;
using action_local::pred_y;
using action_local::pred_z;
using action_local::st;
using meeting_fields::ball_contact_mode;
using meeting_fields::power_gauge;

namespace {

constexpr std::uint16_t kRunSub = sub_code(KickRunStep::kRun);
constexpr std::uint16_t kFollowStart = sub_code(KickRunStep::kFollowStart);
constexpr std::uint16_t kFollowCapped = sub_code(KickRunStep::kFollowCapped);
constexpr std::uint16_t kFollowRun = sub_code(KickRunStep::kFollowRun);
constexpr std::uint16_t kReturnRun = sub_code(KickRunStep::kReturnRun);
constexpr std::uint8_t kActionKindRun = 4;
constexpr std::uint8_t kActionKindKicked = 3;
constexpr std::uint8_t kKindOneTwo = 2;
constexpr std::uint8_t kKindGauge = 8;
constexpr std::uint8_t kKindPassAndGo = 11;
// A full gauge is 16 steps: build_kick_gauge adds 8 to the gauge and 512 to the distance per call,
// and 16 times these give 128 and 8192. The step sizes and the limits have to change together.
constexpr std::int32_t kGaugeFull = 128;
constexpr std::int32_t kGaugeDistanceFull = 8192;
constexpr std::uint32_t kCallBits = 0x200 | 0x400;
constexpr std::uint16_t kStand = 0;
constexpr std::uint16_t kRunOnMotion = 692;
constexpr std::uint32_t kNearReturnPointSq = 16384;  // 128 squared

using action_local::fps;
using action_local::mp_of;
using match_shorthands::side_sign;
// Guards against acting on a state that is already gone: a finish or a chase may enter another
// action state within the same frame, and what comes after must then leave him alone.
bool still_kicking(const MatchPlayer* p) { return p->action_state == kActKickRun || p->action_state == kActKickRunOther; }
std::int32_t ability_pct(const MatchPlayer* p, int word, int bit, std::uint32_t base) {
  return static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*p), word, bit), base));
}
bool finished(MatchPlayer* p) { return action_local::motion_done(p); }
// The record holds the window end in halves, so 20 means frame 40; 0 stays 0, which sub-state 66
// takes as no window.
std::int32_t end_frame_of(std::uint16_t m) { return 2 * record_window_end_half(motion_record(m)); }
void play(MatchPlayer* p, std::uint16_t m, int from, int blend, std::uint16_t sub) {
  action_local::start_motion(p, m, from);
  if (blend) reblend(p, blend);
  p->sub_state = sub;
}

// The finish (the motion's follow-up ends the state) and the chase.
void finish(MatchPlayer* p) { finish_motion_and_resume(p); }
void chase(MatchPlayer* p) {
  if (still_kicking(p) && player_can_play_ball(p)) start_ball_chase(p);
}
void finish_and_chase(MatchPlayer* p) {
  finish(p);
  chase(p);
}

// The rows of the kick-motion family: how the motion is updated, whether it
// steers onto the ball, its contact frame and its after-kick frame.
enum class Update : std::uint8_t { kFull, kStub };
constexpr std::int32_t kKeyFrame = -1;
struct KickRow {
  std::uint16_t sub;
  Update update;
  bool steer;
  std::int32_t contact;     // a motion frame, or kKeyFrame
  std::int32_t after;       // frames after the base rate, or kKeyFrame
};
// Sub-state 17 has its contact at frame 10 whatever its motion, while 16 takes the key frame of
// the motion. A sub-state without a row is still played and finished but gets no contact test, so
// a new kick needs a row here and, unless the plain finish will do, a case in end_rule.
constexpr KickRow kRows[] = {
    {16, Update::kFull, false, kKeyFrame, 10}, {32, Update::kFull, false, kKeyFrame, 10},
    {17, Update::kStub, true, 10, 10},         {19, Update::kStub, true, 10, 10},
    {33, Update::kStub, true, 10, 10},         {48, Update::kStub, false, kKeyFrame, 16},
    {49, Update::kStub, true, 16, 16},         {56, Update::kStub, true, 16, 16},
    {65, Update::kStub, true, 16, 16},         {64, Update::kStub, true, kKeyFrame, 16},
    {66, Update::kStub, false, 10, 10},        {80, Update::kFull, true, kKeyFrame, kKeyFrame},
    {82, Update::kFull, false, kKeyFrame, 10}, {88, Update::kStub, true, kKeyFrame, 16},
    {89, Update::kFull, false, kKeyFrame, 10}, {90, Update::kFull, false, kKeyFrame, kKeyFrame},
    {91, Update::kFull, false, kKeyFrame, 10},
};
const KickRow* row_of(std::uint16_t sub) {
  for (const KickRow& r : kRows)
    if (r.sub == sub) return &r;
  return nullptr;
}

// The one-two run on after a kind-2 kick of motion m (motion 0 or the run).
void start_follow_through(MatchPlayer* p, std::uint16_t m, int from, int blend) { play(p, m, from, blend, kFollowStart); }

// The end rule of each kick motion, run after the release and the
// after-kick frame of the frame.
void end_rule(MatchPlayer* p, std::uint16_t sub, std::int32_t key) {
  const bool one_two = p->kick_kind == kKindOneTwo;
  const std::uint16_t m = motion_of(p);
  const float f = motion_frame_of(p);
  switch (sub) {
    case 16: case 32:
      if (one_two && at_motion_frame(p, 24)) start_follow_through(p, kStand, 0, 10);
      finish_and_chase(p);
      break;
    case 17: case 19: case 33: {
      // For a one-two, sub-state 17 in motion 210 moves on to 285 from frame 20; in another motion
      // it goes to 692 after frame 25. Sub-states 19 and 33 go to 285 either way, only sooner from
      // motion 211. A one-two skips finish and chase here, so neither can end the state before the
      // run on starts.
      const std::uint16_t early = sub == 17 ? 210 : 211;
      const std::uint16_t late = sub == 17 ? kRunOnMotion : 285;
      if (one_two) {
        if (m == early && f >= 20.0f) start_follow_through(p, 285, 0, 10);
        else if (f > 25.0f) start_follow_through(p, late, 0, 10);
        break;
      }
      finish(p);
      chase(p);
      break;
    }
    case 48:
      if (one_two && f >= static_cast<float>(end_frame_of(m))) start_follow_through(p, kStand, 0, 0);
      finish_and_chase(p);
      break;
    case 49:
      if (one_two && f > 28.0f) {
        start_follow_through(p, kRunOnMotion, 0, 10);
        break;
      }
      finish_and_chase(p);
      break;
    case 56: case 65: case 88:
      finish_and_chase(p);
      break;
    case 64:
      // No rule of its own; a finished motion still hands the player back.
      if (finished(p)) finish(p);
      break;
    case 66: {
      const std::int32_t e = end_frame_of(m);
      // Without the test for 0, a record with no window end would start the run on as soon as the
      // motion passed frame 0.
      if (one_two && e != 0 && f > static_cast<float>(e))
        start_follow_through(p, record_follow_motion(motion_record(m)) == 0 ? kStand : kRunOnMotion, 0, 8);
      chase(p);
      if (finished(p) && still_kicking(p) && p->sub_state == sub) finish(p);
      break;
    }
    case 80: {
      chase(p);
      finish(p);
      // The frame at which a one-two runs on depends on the motion: 34 by default, while a motion
      // 548 that is 60 frames long gives 51. It is tested after chase and finish, hence the check
      // that he is still kicking.
      std::int32_t ff = 34;
      if (m == 37) ff = end_frame_of(m);
      else if (m == 236) ff = motion_length(m) - 4;
      else if (m == 548) ff = motion_length(m) - 9;
      else if (m == 584) ff = 46;
      if (one_two && still_kicking(p) && at_motion_frame(p, ff)) {
        p->facing = player_play_facing(p);
        if (m == 37 || m == 232) start_follow_through(p, kStand, 0, 8);
        else start_follow_through(p, kRunOnMotion, 30, 8);
      }
      break;
    }
    case 82:
      if (finished(p)) {
        // The follow-up motion is started here and not through finish, which lets a one-two keep
        // the action state: kFollowStart begins the run on in the next frame, and the other kinds
        // leave for the ease-off state.
        if (MotionPlayer* mp = mp_of(p)) play_next_motion_blended(mp);
        if (one_two) p->sub_state = kFollowStart;
        else enter_state(p, kActEaseOff, kSubEntry);
      }
      break;
    case 89: case 91:
      if (one_two && at_motion_frame(p, 24)) start_follow_through(p, kStand, 0, 10);
      finish(p);
      break;
    case 90:
      if (f > static_cast<float>(key)) refresh_active_pair_after_kick(p);
      chase(p);
      if (finished(p) && still_kicking(p) && p->sub_state == sub) finish(p);
      break;
    default:
      finish(p);
      break;
  }
}

void kick_motion_step(MatchPlayer* p) {
  const KickRow* row = row_of(p->sub_state);
  // Kept from the start of the frame, so that row, contact and end rule belong to the same
  // sub-state even if a call below changes p->sub_state.
  const std::uint16_t sub = p->sub_state;
  if (row && row->update == Update::kStub) player_motion_update_stub(p);
  else player_motion_update(p);
  update_kick_kind_from_presses(p);
  if (!row) {
    end_rule(p, sub, 0);
    return;
  }
  const std::uint16_t m = motion_of(p);
  const std::int32_t key = key_frame_of(m);
  if (row->steer) steer_to_ball_before_key_frame(p);
  const std::int32_t contact = row->contact == kKeyFrame ? key : row->contact;
  // The contact belongs to the kick motion. When the kick has played out,
  // the motion advance chains in its follow-up (447, the stand), which has
  // no contact frame (key frame 0) and is at frame 0 in its first frame: it
  // is no kick, so it gets no contact test (a miss there would take the
  // ball off its kicker, a hit would kick it a second time).
  const bool kick_motion = row->contact != kKeyFrame || key > 0;
  if (kick_motion && at_motion_frame(p, contact)) {
    if (ball_contact_this_frame(p, 1)) {
      kick_release(p);
      // Must follow kick_release: only then is the ball's direction that of the flight he has just
      // given it, and not the one it came with.
      if (sub == 48 || sub == 80 || (sub == 91 && m == 838)) p->aim_angle_b = g_ball.m.direction;
      if (sub == 91 && m == 838) set_turn_rate_for_motion(p, g_ball.m.direction);
    }
    // Marked as kicked whether or not the ball was met.
    ball_contact_mode(p) = kActionKindKicked;
  }
  const float base = g_motion_table.base_rate;
  // The base rate moves this past the contact frame in rows where both columns are equal: with a
  // base rate of 2, sub-state 17 has its contact at 10 and its bookkeeping at 12. A fraction is
  // cut off.
  const auto after = static_cast<std::int32_t>(base + static_cast<float>(row->after == kKeyFrame ? key : row->after));
  if (at_motion_frame(p, after)) after_kick_bookkeeping(p);
  end_rule(p, sub, key);
}

// Sub-state 1: the run onto the ball.
void run_onto_ball(MatchPlayer* p) {
  ball_contact_mode(p) = kActionKindRun;
  const std::uint16_t bdir = g_ball.m.direction;
  // Both cases set the wait again in each frame they hold, so it cannot run out meanwhile. A fast
  // ball moving against his facing gives three seconds; the next test comes later and wins,
  // setting one second when the ball's direction is close to ball_angle and the ball is within 384
  // (147456 is 384 squared).
  if (gap(p->facing, bdir) >= 0x60 && g_ball.m.speed > 8192) p->wait_timer = static_cast<std::uint8_t>(3 * fps());
  if (gap(p->ball_angle, bdir) <= 16 &&
      squared_distance(p->x, p->z, pred_x(0), pred_z(0)) < 147456u)
    p->wait_timer = static_cast<std::uint8_t>(fps());
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (owner != 0 && owner != p->id) {
    enter_state(p, kActRunWithBall, kSubEntry);
    return;
  }
  if (ball_chase_ends(p)) {
    enter_state(p, kActEaseOff, kSubEntry);
    return;
  }
  const std::int32_t a = reach_field(p);
  // The height limits scale with his reach: a reach of 35 makes h1 64 and h2 further down 96, a
  // reach of 0 makes h1 51. Multiplying has to come before dividing, or the integer division would
  // throw most of the value away.
  const std::int32_t h1 = (148 + a) * 64 / 183;
  // Heights are negative upward, so this asks for a ball below h1. While the ball is higher, an
  // expired wait does not end the run.
  if (p->wait_timer == 0 && g_ball.m.y > static_cast<float>(-h1)) {
    if (is_ball_owner(p)) {
      enter_state(p, kActRunWithBall, kSubEntry);
    } else {
      enter_state(p, kActRunToBall, kSubEntry);
    }
    return;
  }
  if (chase_ball_step(p, 1)) return;
  if (g_ball_play.ball_controller == p->id) kick_ball_ahead(p);
  if (get_game_state(1) == kSituationOpenPlay && (p->command_bits & 0xA00) == 0xA00) {
    enter_state(p, kActRunWithBall, kSubEntry);
    return;
  }
  if (p->kick_kind == kKindGauge) {
    // While the gauge is held and still filling he stops here, before any aiming. Once it is let
    // go, or is full, the frame goes on to the pass aim below.
    if (kick_gauge_value(p, 1) && build_kick_gauge(p)) return;
  } else if (start_kick_at_receiver(p)) {
    // A ball still in the air is met by the jump or the volley as soon as
    // one of them reaches it.
    return;
  } else if (p->command_bits & (0x1000 | 0x4000)) {
    // Stops at 255 because a wrap to 0 would reopen the meeting choice below. At 60 frames a
    // second that choice is open for counts up to 15, and it needs the marker at least 256 away
    // from the predicted ball point (65536 is 256 squared).
    if (p->press_counter < 255) ++p->press_counter;
    const std::int32_t h2 = (148 + a) * 96 / 183;
    const std::int32_t s6 = st(6);
    if (p->control_kind == 0 && (is_ball_owner(p) || gap(p->ball_angle, bdir) <= 16) &&
        marker_dist_sq(p, pred_x(s6), pred_z(s6)) >= 65536u && p->press_counter <= fps() / 4 &&
        g_ball.m.y < static_cast<float>(-h2)) {
      choose_ball_meeting_motion(p, p->ball_angle, 1);
      return;
    }
  }
  if (ball_reachable_within(p, 16)) {
    update_pass_aim(p);
  } else if (owner == 0 && active_player_of_side(p->side & 1) == p->id && gap(p->ball_angle, bdir) <= 64) {
    update_active_pair(p);
  }
  receiver_local::active_player_ball_check(p, 0);
  // The calls above can change the state or sub-state; a reception may start here only from a run
  // that is still going on.
  if (still_kicking(p) && p->sub_state == kRunSub) try_start_receive_action(p, p->ball_angle);
}

void point_ahead(MatchPlayer* p, std::uint16_t dir, std::int32_t length) {
  const float tx = p->x + static_cast<float>(dir_step_x(dir, length));
  const float tz = p->z + static_cast<float>(dir_step_z(dir, length));
  g_ball.sim.x = tx;
  g_ball.sim.z = tz;
  set_target_clamped(p, tx, tz);
}

// Sub-states 128..130: the run on after a one-two kick.
void follow_through(MatchPlayer* p) {
  // Multiplying x by the side's sign lets one set of limits serve both directions of play: x
  // -11000 with sign -1 counts as 11000 and is past 10649.
  const float s = side_sign(p);
  const std::int32_t c = ability_pct(p, 6, 7, 40);
  if (p->sub_state == kFollowStart) {
    if (motion_of(p) != kRunOnMotion) action_local::start_motion(p, kRunOnMotion, 2);
    const std::int32_t b = ability_pct(p, 2, 0, 50);
    p->wait_timer = static_cast<std::uint8_t>(std::clamp(fr(match_random_below(b / 3) + 32), 0, 255));
    const std::uint16_t own_goal = static_cast<std::uint16_t>(p->attack_angle + 0x8000);
    if (p->own_goal_run_flag == 1) {
      p->wanted_angle = own_goal;
    } else if (p->x * s > 10649.0f || match_random_chance(c / 2) || gap(p->aim_angle_c, p->ball_angle) <= 16) {
      p->wanted_angle = angle_to_point(p->x, p->z, kGoalLineX * s, 0.0f);
    } else {
      p->wanted_angle = p->aim_angle_c;
    }
    p->sub_state = kFollowCapped;
  }
  point_ahead(p, p->wanted_angle, 2048);
  if (p->sub_state == kFollowCapped) {
    // A higher speed_cap makes this stage slower: a cap of 100 gives 4944, a cap of 200 gives
    // 3744.
    approach_ball_step(p, (512 - p->speed_cap) * 12, 0, 1);
    if (p->wait_timer == 0) {
      p->wait_timer = static_cast<std::uint8_t>(std::min(255, 4 * fps()));
      p->sub_state = kFollowRun;
    }
    return;
  }
  approach_ball_step(p, p->top_speed, 1, 1);
  // Until he has turned to his direction none of the stop rules below is looked at, not even the
  // expired wait.
  if (gap(p->facing, p->wanted_angle) > 16) return;
  const bool toucher = g_ball_play.touch_ids[0] == p->id || g_ball_play.touch_ids[1] == p->id ||
                       g_ball_play.touch_ids[2] == p->id;
  const TeamLines lines = team_lines_of_side((p->side & 1) ^ 1);
  const int level = g_team_positions.attack_level[p->team & 1];
  const std::int32_t patience = 2 * (fps() + 10 * (2 - level - player_position_line_ex(p, 0))) - c;
  bool stop = !toucher || (p->own_goal_run_flag != 1 && p->x * s > 13337.0f) ||
              p->x * s > lines.offside_line_x * s || (std::fabs(p->z) >= 2344.0f && p->x * s > 12057.0f) ||
              g_ball.state == kBallDeflected || g_ball.state == kBallOutOfPlay || p->wait_timer < patience;
  if (!stop) {
    if (const MatchPlayer* o = player_if_any(g_ball_play.ball_owner); o && g_ball_play.ball_owner != 0) {
      // The angle runs from the ball's owner to the runner. The run ends when the owner is turned
      // more than 0x60 away from him and touch_frames[0] is over one second.
      const std::uint16_t to_him = angle_to_point(o->x, o->z, p->x, p->z);
      stop = action_local::gap(o->facing, to_him) > 0x60 && g_ball_play.touch_frames[0] > fps();
    }
  }
  stop = stop || last_touch_not_own_side(p) || get_game_state(1) != kSituationOpenPlay || p->wait_timer == 0;
  if (stop) enter_state(p, kActEaseOff, kSubEntry);
}

// Sub-state 144: the team-mate of a pass-and-go runs to the return point.
void run_to_return_point(MatchPlayer* p) {
  const auto tx = static_cast<float>(g_pass_aim_point.aim_point_x);
  const auto tz = static_cast<float>(g_pass_aim_point.aim_point_z);
  g_ball.sim.x = tx;
  g_ball.sim.z = tz;
  set_target_clamped(p, tx, tz);
  approach_ball_step(p, p->top_speed, 0, 1);
  // The two must name each other: he keeps running only while his receiver exists and has him as
  // receiver in turn. An id that names nobody leaves a null pointer, which has to be tested before
  // the receiver field is read.
  const MatchPlayer* waited_for = names_a_receiver(p->receiver) ? player_if_any(p->receiver) : nullptr;
  bool stop = (g_ball_play.ball_owner == 0 && g_ball.state != kBallSetPieceKick && p->wait_timer <= fr(64)) ||
              squared_distance(p->x, p->z, tx, tz) <= kNearReturnPointSq || !waited_for ||
              waited_for->receiver != p->id;
  if (!stop && gap(p->facing, p->wanted_angle) <= 16) {
    stop = p->x * side_sign(p) > 13337.0f || g_ball_play.out_of_possession[p->team & 1] == 0 || p->wait_timer == 0 ||
           get_game_state(1) != kSituationOpenPlay;
  }
  if (stop) {
    p->speed = 0;
    p->move_speed = 0;
    enter_state(p, kActEaseOff, kSubEntry);
  }
}

// Sub-state 3: the timers and marks of the run.
void set_up_run(MatchPlayer* p) {
  p->wait_timer = static_cast<std::uint8_t>(is_ball_owner(p) || p->control_kind != 0 ? 2 * fps() : fps());
  const std::uint8_t last = g_ball_play.touch_ids[0];
  // Only bit 0 is rewritten: 0x06 becomes 0x07 after another player's touch and stays 0x06 after
  // his own.
  p->kick_state_byte = static_cast<std::uint8_t>((p->kick_state_byte & ~1u) | (last != p->id ? 1u : 0u));
  p->own_goal_run_flag = 0;
  clear_player_ball_view(p);
  p->entry_speed = static_cast<std::uint16_t>(std::clamp(std::min(p->speed, p->top_speed), 0, 0xffff));
  p->sub_state = kRunSub;
}

}  // namespace

void init_kick_kind(MatchPlayer* p) {
  p->kick_aim_angle = p->facing;
  p->kick_distance = 0;
  if (p->control_kind != 0) {
    // With control_kind set, the kind and receiver already in the record are kept unless the gauge
    // is in use. With control_kind 0 both are chosen afresh.
    if (kick_gauge_value(p, 1)) {
      p->receiver = kNoPlayer;
      p->kick_kind = kKindGauge;
      p->kick_aim_angle = p->stick_angle;
    }
    return;
  }
  p->receiver = kNoPlayer;
  const bool call = (p->command_bits & 0x400) != 0;
  if (player_ball_approach_state(p) == 6) {
    p->kick_kind = call ? 3 : 1;
  } else if (kick_gauge_value(p, 1)) {
    p->kick_kind = kKindGauge;
    p->kick_aim_angle = p->stick_angle;
  } else {
    p->kick_kind = call ? kKindOneTwo : 0;
  }
}

void update_kick_kind_from_presses(MatchPlayer* p) {
  // Kinds above 8 and the one-two are final here: a kick turned into kind 11 by a press returns at
  // this test in the next frame and stays 11.
  if (p->control_kind != 0 || p->kick_kind > kKindGauge || p->kick_kind == kKindOneTwo) return;
  if (static_cast<std::uint32_t>(p->new_press_bits) & kCallBits) {
    p->kick_kind = kKindPassAndGo;
    return;
  }
  if (is_pad_controlled(p)) return;
  const MatchPlayer* first = player_if_any(g_active_player_pair[p->side & 1].active);
  if (first && first->action_state == kActReceivePass && (static_cast<std::uint32_t>(first->new_press_bits) & kCallBits))
    p->kick_kind = kKindOneTwo;
}

bool build_kick_gauge(MatchPlayer* p) {
  if (!kick_gauge_value(p, 1)) return false;
  // From 0, sixteen calls return true and bring the distance to 8192; the seventeenth returns
  // false, which lets run_onto_ball go on to the aim although the gauge is still held.
  if (p->kick_distance < kGaugeDistanceFull) {
    p->kick_distance += 512;
    power_gauge(p) = static_cast<std::uint8_t>(power_gauge(p) + 8);
    return true;
  }
  p->kick_distance = kGaugeDistanceFull;
  power_gauge(p) = kGaugeFull;
  return false;
}

void kick_state_handler(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  change_player_stamina(p, -400);
  // The three entries differ in what they keep: 0 clears the gauge and the press counter, 2 keeps
  // those but chooses the kind again, 3 keeps the kind as well. All three make the first run step
  // in the same frame.
  switch (p->sub_state) {
    case 0:
      power_gauge(p) = 0;
      p->press_counter = 0;
      [[fallthrough]];
    case 2:
      init_kick_kind(p);
      [[fallthrough]];
    case 3:
      set_up_run(p);
      run_onto_ball(p);
      break;
    case kRunSub: run_onto_ball(p); break;
    case kFollowStart: case kFollowCapped: case kFollowRun: follow_through(p); break;
    case kReturnRun: run_to_return_point(p); break;
    default: kick_motion_step(p); break;
  }
  // From here on the steps run whatever the sub-state did, even if it has put him into another
  // action state.
  receiver_local::dribble_touch_default(p);
  keep_player_off_goal_frame(p);
  const bool gauge_shown = p->kick_kind == kKindGauge
                               ? p->control_kind == 0 && p->controller_index < 8
                               : (get_game_state(1) == kSituationFreeKick || get_game_state(1) == kSituationCorner);
  if (gauge_shown) receiver_local::show_kick_gauge(p, power_gauge(p));
  // The limit keeps the sum inside the byte: 300 is stored as 255, where a plain cast would leave
  // 44.
  if (g_ball_play.out_of_possession[p->team & 1] != 0 && p->role != kKeeperRole)
    p->interception_frame = static_cast<std::uint8_t>(std::min<std::int32_t>(g_ball.arrival_frames + st(16), 255));
}
