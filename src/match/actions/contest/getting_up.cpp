/*
 * Steps a fallen player from lying still to standing, with sub_state choosing what each frame
 * does. Sub-state 0 either hands over to a quick recovery or starts the wait of sub-state 10; when
 * wait_timer runs out, start_getting_up picks a motion and the sub-state that plays it. The later
 * sub-states advance that motion, let a keeper react to the ball, and end through a ball chase or
 * finish_state_17. Motion choice and sub-state are set together, so a motion put in without its
 * matching number would be played by the wrong branch of player_state_17_update.
 */
#include "match/actions/contest/getting_up.h"

#include "match/actions/contest/contest_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/kick/kick_power.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/controlled_players.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_step.h"
#include "match/actions/kick/kick_figures.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_services.h"

using namespace action_local;

namespace {

constexpr std::int32_t kStaminaCost = -300;
constexpr std::uint32_t kSpringUpCommand = 0x10000;

// Get-up and recovery motions.
constexpr std::uint16_t kLyingMotion = 901;
constexpr std::uint16_t kUpFacingBall = 670;
constexpr std::uint16_t kUpBackNear = 671;
constexpr std::uint16_t kUpSideNear = 672;
constexpr std::uint16_t kUpFacingBallFar = 673;
constexpr std::uint16_t kUpBackFar = 674;
constexpr std::uint16_t kUpSideFar = 675;
constexpr std::uint16_t kKeeperLyingOn = 676;
constexpr std::uint16_t kUpSlowly = 677;
constexpr std::uint16_t kFallSlide = 645;
constexpr std::uint16_t kFallSlideOn = 646;
constexpr std::uint16_t kQuickRollUp = 508;
constexpr std::uint16_t kQuickSpringUp = 509;
constexpr std::uint16_t kQuickTurnUp = 512;
constexpr std::uint16_t kStanding = 447;

// Angles are 16-bit with 65536 to the full turn, so this is about 51 degrees.
constexpr std::uint32_t kFrontClass = 9216;  // angular distance below: get up facing the ball
// 112.5 degrees.
constexpr std::uint32_t kSideClass = 20480;  // below: get up with a side turn
constexpr std::uint32_t kFarFromBall = 409600;          // 640 units, squared
constexpr std::uint32_t kKeeperNearBall = 2359296;      // 1536 units, squared
constexpr std::uint32_t kChaseReach = 1638400;          // 1280 units, squared
constexpr std::uint32_t kFarFromTarget = 0x40000;       // 512 units, squared

bool is_keeper(const MatchPlayer* p) { return p->role == kKeeperRole; }
float base_motion_rate() { return g_motion_table.base_rate; }

// Play stopped for a set piece: free kick, throw-in, corner or goal kick.
bool restart_under_way() {
  const std::uint8_t s = get_game_state(1);
  return s == kSituationFreeKick || s == kSituationThrowIn || s == kSituationCorner || s == kSituationGoalKick;
}

// The progress (1/10000) of motion 670 when it plays, else 0.
int facing_up_progress(MatchPlayer* p) {
  const MotionPlayer* mp = mp_of(p);
  return mp && mp->motion_id == kUpFacingBall ? motion_progress(mp) : 0;
}

void motion_at_progress(MatchPlayer* p, std::uint16_t id, int progress) {
  if (MotionPlayer* mp = mp_of(p)) set_motion_at_ratio(mp, id, progress);
}

void set_mirror(MatchPlayer* p, bool on) {
  if (MotionPlayer* mp = mp_of(p)) mp->mirror = on ? 1 : 0;
}

// Spreads the turn over the motion's length less two frames, so it is done just before the motion
// ends: 18432 over 38 frames gives 18432 / 36 = 512 a frame. A two-frame motion would make the
// divisor 0, hence safe_divisor.
std::uint16_t turn_step_over(std::uint16_t motion, std::uint32_t distance) {
  return static_cast<std::uint16_t>(distance / static_cast<std::uint32_t>(safe_divisor(motion_length(motion) - 2)));
}

// The 646 slide that goes on at half rate while the ball is dead.
void slide_on_at_half_rate(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  // Carrying the progress over keeps the slide at the same point of the movement instead of
  // starting it again.
  set_motion_at_ratio(mp, kFallSlideOn, motion_progress(mp));
  mp->rate = base_motion_rate() / 2.0f;
  reblend(p, 6);
  enter_state(p, kActDown, sub_code(DownStep::kSlideOn));
}

// "Motion step, then finish": a ball chase when the motion allows it, else
// leave once the motion has ended.
void finish(MatchPlayer* p) {
  if (!try_chase_after_getting_up(p)) finish_state_17(p);
}

void turn_toward_wanted(MatchPlayer* p) {
  p->facing = static_cast<std::uint16_t>(turn_angle_toward(p->wanted_angle, p->facing, p->turn_step));
}

}  // namespace

void enter_state_17_wait(MatchPlayer* p) {
  // A nonzero result means motion and sub-state are already chosen, and going on would overwrite
  // them with the lying wait.
  if (chain_fall_recovery(p)) return;
  MotionPlayer* mp = mp_of(p);
  if (mp && mp->motion_id != kLyingMotion) {
    set_motion(mp, kLyingMotion, 0);
    reblend(p, 4);
  }
  p->speed = 0;
  p->y = 0.0f;
  p->move_angle = p->facing;
  // Taking this draw out would shift the results of the random draws that come after it.
  match_random_below(7);  // drawn and discarded
  const std::int32_t r = match_random_below(7);
  // With r from 0 to 6 and st(6) equal to 6 the wait is 6, 8 and so on up to 18 frames.
  p->wait_timer = static_cast<std::uint8_t>(st(6) + 2 * r);
  enter_state(p, kActDown, sub_code(DownStep::kWaitToGetUp));
}

// Decides by the fall motion and by keeper_may_handle_ball, which is asked for outfield players
// too. Once the motion has ended its follow-up counts; before that only the first frame of motion
// 645 or 509 does, so the recovery is not chosen again on later frames. With a live ball the code
// goes on to pick one of the three quick motions below.
int chain_fall_recovery(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  if (!mp) return 0;
  const bool live = keeper_may_handle_ball(p);
  if (motion_finished(mp)) {
    const std::uint16_t next = record_follow_motion(motion_record(mp->motion_id));
    if (next == kFallSlide && !live) {
      play_next_motion(mp);
      slide_on_at_half_rate(p);
      return 1;
    }
    if (!((next == kFallSlide || next == kQuickSpringUp) && live)) return 0;
  } else {
    const bool first_frame = motion_at_frame(mp, 0);
    if (mp->motion_id == kFallSlide && first_frame && !live) {
      slide_on_at_half_rate(p);
      return 0;
    }
    if (!(mp->motion_id == kQuickSpringUp && first_frame && live)) return 0;
  }
  // A quick recovery toward the ball or the target point.
  p->y = 0.0f;
  enter_state(p, kActDown, kSubEntry);
  // The ball is taken where it will be in st(10) frames, so he rises toward its path and not
  // toward its present place.
  const std::uint16_t a = angle_to_point(p->x, p->z, pred_x(st(10)), pred_z(st(10)));
  const std::uint16_t b = angle_to_point(p->x, p->z, p->target_x, p->target_z);
  const std::uint32_t g = gap(a, b);
  const std::uint32_t d = dist_sq_int(p->x, p->z, p->target_x, p->target_z);
  const bool facing_ball = gap(p->facing, a) <= 32;
  // He faces the ball but his target lies well off that line: roll up. This branch returns before
  // the rate change at the end, so the roll keeps the rate it was set with.
  if (g >= 80 && facing_ball) {
    set_motion(mp, kQuickRollUp, 0);
    reblend(p, 4);
    p->sub_state = sub_code(DownStep::kChainRecovery);
    return 1;
  }
  if (g <= 24 && facing_ball) {
    // The random draw happens only when the target is nearer than 512 units; reordering the tests
    // would change how many numbers are drawn.
    const bool spring = d >= kFarFromTarget || match_random_chance(p->sharpness) || (p->command_bits & kSpringUpCommand);
    set_motion(mp, spring ? kQuickSpringUp : kQuickRollUp, 0);
    p->sub_state = spring ? 12 : 13;
  } else {
    set_motion(mp, kQuickTurnUp, 0);
    // Limits the turn to 0x5800, about 124 degrees: facing 0 with the ball at 0x7000, he ends at
    // 0x5800.
    p->wanted_angle = static_cast<std::uint16_t>(turn_angle_toward(a, p->facing, 0x5800));
    p->turn_step = turn_step_over(kQuickTurnUp, angle_distance(p->facing, p->wanted_angle));
    mp->mirror = ((a - p->facing) & 0xffffu) <= 0x8000u ? 1 : 0;
    p->sub_state = sub_code(DownStep::kChainRecoveryTurning);
  }
  reblend(p, 4);
  // The ability adds a little to a base of 1.2: r = 10 gives (20 + 1200) / 1000 = 1.22 times the
  // base rate.
  const std::uint32_t r = rescale_percent(squad_ability(squad_player_of(*p), 0, 23), 20);
  mp->rate = static_cast<float>(2 * r + 1200) / 1000.0f * base_motion_rate();
  return 1;
}

void start_getting_up(MatchPlayer* p) {
  p->sub_state = kSubEntry;
  // Read before a new motion is set, because the progress is lost once motion 670 is replaced.
  const int progress = facing_up_progress(p);
  if (keeper_may_handle_ball(p)) {
    start_get_up_toward_ball(p);
  } else if (!is_keeper(p) || match_random_below(4) != 0) {
    motion_at_progress(p, kUpSlowly, progress);
    p->sub_state = sub_code(DownStep::kGetUp);
  } else {
    // A keeper lies on a while before he gets up.
    motion_at_progress(p, kKeeperLyingOn, 0);
    p->sub_state = sub_code(DownStep::kGetUpOther);
  }
  reblend(p, 8);
}

void start_get_up_toward_ball(MatchPlayer* p) {
  const float tx = pred_x(st(10)), tz = pred_z(st(10));
  const std::uint16_t a = angle_to_point(p->x, p->z, tx, tz);
  p->wanted_angle = a;
  const std::uint32_t d = angle_distance(p->facing, a);
  match_random_below(16);  // drawn and discarded
  p->wait_timer = static_cast<std::uint8_t>(st(8) + match_random_below(16));
  const std::uint32_t q = dist_sq_int(p->x, p->z, tx, tz);
  const int progress = facing_up_progress(p);
  // Column 0 is the ball in front, 1 to the side, 2 behind; a distance of 12288 falls in column 1.
  const int column = d < kFrontClass ? 0 : d < kSideClass ? 1 : 2;
  // The rows mean different things for the two roles. A keeper uses the first only with the ball
  // in front and within 1536 units; an outfield player uses it when the ball is at least 640 units
  // away, so he gets the motions named Far when the ball is near.
  const bool first_row = is_keeper(p) ? column == 0 && q <= kKeeperNearBall : q >= kFarFromBall;
  MotionPlayer* mp = mp_of(p);
  struct Choice {
    std::uint16_t motion;
    std::uint16_t sub_state;
    // Whether the new motion starts at the progress reached in motion 670 or from its beginning.
    bool at_progress;
  };
  // The second number is the sub-state that player_state_17_update switches on, so table and
  // switch must change together.
  static constexpr Choice kRows[2][3] = {
      {{kUpFacingBall, 6, false}, {kUpSideNear, 7, true}, {kUpBackNear, 9, false}},
      {{kUpFacingBallFar, 2, true}, {kUpSideFar, 3, true}, {kUpBackFar, 4, false}}};
  const Choice& c = kRows[first_row ? 0 : 1][column];
  // Motion 670 is left running when it is both the current and the chosen one; setting it again
  // would throw him back to its start.
  if (mp && !(c.motion == kUpFacingBall && mp->motion_id == kUpFacingBall))
    set_motion_at_ratio(mp, c.motion, c.at_progress ? progress : 0);
  if (column != 0) {
    // The opposite sense to the mirror in chain_fall_recovery, so the two tests can't be merged.
    set_mirror(p, ((a - p->facing) & 0xffffu) >= 0x8001u);
    p->turn_step = turn_step_over(c.motion, d);
  }
  enter_state(p, kActDown, c.sub_state);
  reblend(p, 8);
  p->speed = 0;
  p->y = 0.0f;
  p->move_angle = p->facing;
}

int try_chase_after_getting_up(MatchPlayer* p) {
  const MotionPlayer* mp = mp_of(p);
  if (!mp) return 0;
  // The record holds half the break frame: a stored 9 allows the chase from frame 18.
  if (mp->frame < static_cast<float>(2 * record_break_frame_half(motion_record(mp->motion_id)))) return 0;
  // An outfield player must also have the coming ball within 1280 units; a keeper has no such
  // limit here.
  if (!is_keeper(p) && dist_sq_int(p->x, p->z, pred_x(st(10)), pred_z(st(10))) >= kChaseReach) return 0;
  return start_ball_chase_when_free(p) ? 1 : 0;
}

void finish_state_17(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  if (mp && !motion_finished(mp)) return;
  const bool in_play = ball_in_play();
  if (in_play) enter_state(p, kActMoveToTarget, kSubEntry);
  if (mp) {
    // Kept before the follow-up is played, since that replaces the id the blend choice below
    // depends on.
    const std::uint16_t m = mp->motion_id;
    if (m == kQuickSpringUp && !keeper_may_handle_ball(p)) {
      set_motion(mp, kStanding, 0);
      reblend(p, 10);
    } else {
      play_next_motion(mp);
      reblend(p, m == kUpFacingBallFar || m == kUpSideFar ? 10 : 6);
    }
    if (mp->motion_id == 0 || mp->motion_id == kStanding) p->speed = 0;
  }
  if (in_play) return;
  const std::uint8_t s = get_game_state(1);
  // With the ball out of play the next state follows the stoppage: 51 after a goal, 253 for a set
  // piece, 7 otherwise.
  enter_state(p, s == kSituationGoal ? 51 : restart_under_way() ? 253 : 7, 0);
}

namespace {

// A keeper getting up looks at the ball again past the frames of his
// getting-up step (the second only while he may not claim the ball).
bool keeper_looks_again(MatchPlayer* p) {
  if (!is_keeper(p)) return false;
  switch (p->sub_state) {
    case 2: return keeper_react_again(p, 12, 18);
    case 3: return keeper_react_again(p, 8, 20);
    case 4: return keeper_react_again(p, 12, 14);
    case 6: return keeper_react_again(p, 10, 14);
    case 7: return keeper_react_again(p, 12, 28);
    case 12: case 13: case 14: return keeper_react_again(p, 20, 20);
    case 35: return keeper_react_again(p, 20, 30);
    default: return false;
  }
}

}  // namespace

void player_state_17_update(MatchPlayer* p) {
  change_player_stamina(p, kStaminaCost);
  p->run_base_angle = p->move_angle;
  switch (p->sub_state) {
    case 0:
      enter_state_17_wait(p);
      break;
    case 10:
      // The motion is chosen on the frame that finds the timer at 0: a wait of 6 counts down for
      // six frames and gets up on the seventh.
      if (p->wait_timer == 0) start_getting_up(p);
      else --p->wait_timer;
      break;
    case 2:
    case 12:
    case 13:
      player_motion_step(p);
      // Returning, not breaking, skips finish and the collision class below, so neither acts on a
      // player who has just reacted.
      if (keeper_looks_again(p)) return;
      finish(p);
      break;
    case 35:
      player_motion_step(p);
      if (keeper_looks_again(p)) return;
      // A keeper past frame 10 may go for the ball from the ground before the normal ending is
      // tried.
      if (is_keeper(p) && motion_frame_of(p) > 10.0f && reach_ball_from_ground(p)) return;
      finish(p);
      break;
    case 4:
      player_motion_update(p);
      if (is_keeper(p) && motion_frame_of(p) >= 35.0f && (p->command_bits & kSpringUpCommand)) {
        enter_state(p, kActKeeperComeOut, kSubEntry);
        return;
      }
      if (keeper_looks_again(p)) return;
      finish(p);
      break;
    case 3:
    case 7:
    case 9:
      player_motion_update(p);
      if (keeper_looks_again(p)) return;
      finish(p);
      break;
    case 6:
      // Here the chase is tried before the motion advances and for keepers only; an outfield
      // player in this sub-state stays until the motion ends.
      if (keeper_looks_again(p)) return;
      if (is_keeper(p) && try_chase_after_getting_up(p)) break;
      player_motion_step(p);
      finish_state_17(p);
      break;
    case 14:
    case 38:
      // The turn comes first, so the motion step of this frame already uses the new facing.
      turn_toward_wanted(p);
      player_motion_step(p);
      if (keeper_looks_again(p)) return;
      finish(p);
      break;
    case 5:
    case 11:
    case 36:
    case 64:
    case 65:
      player_motion_step(p);
      finish_state_17(p);
      break;
    case 37:
      // While the blend lasts the motion isn't stepped and he only brakes: 400, 240, 80, then 0.
      if (MotionPlayer* mp = mp_of(p); mp && mp->blend_frames) p->speed = p->speed > 160 ? p->speed - 160 : 0;
      else player_motion_step(p);
      finish(p);
      break;
    default:
      break;
  }
  p->collision_class = ball_in_play() ? 0 : 3;
  if (is_active_or_controlled(p)) update_active_pair(p);
}

bool enter_lying_state(MatchPlayer* p) {
  struct LyingFrame {
    std::uint16_t motion;
    int frame;
  };
  static constexpr LyingFrame kFrames[] = {{388, 18}, {595, 10}, {596, 26}, {kUpFacingBall, 2}, {kLyingMotion, 0}};
  const MotionPlayer* mp = mp_of(p);
  // A player already in state 70 is refused, as entering again would put him back to sub-state 0.
  if (!mp || p->action_state == kActPlayerDown) return false;
  for (const LyingFrame& f : kFrames) {
    if (mp->motion_id != f.motion) continue;
    // The frame must match, so the check has to run on each frame of the fall or the moment is
    // missed.
    if (!motion_at_frame(mp, f.frame)) return false;
    enter_state(p, kActPlayerDown, kSubEntry);
    return true;
  }
  return false;
}
