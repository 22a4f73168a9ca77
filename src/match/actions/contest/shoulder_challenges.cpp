/*
 * Plays out body contact between a player and a nearby opponent, both side by side and from
 * behind. The current motion id serves as the duel's state: start_from_run sets the first motion,
 * and shoulder_challenge_step sends later frames to the step for that motion until it returns 0.
 * While a duel lasts, shoulder_contest_tick costs the player speed and wears down the opponent's
 * entry in g_hold_values, which opens the way to a stumble or fall at zero.
 * check_challenge_from_behind wears down the same table, so reset_hold_values has to fill it
 * before either runs.
 */
#include "match/actions/contest/shoulder_challenges.h"

#include <cstdlib>

#include "graphics/data/skeleton_post.h"
#include "match/core/match_shorthands.h"
#include "match/actions/contest/contest_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/turn_motions.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/fouls.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_step.h"
#include "match/motion/bone_query.h"

using namespace action_local;

namespace {

constexpr std::uint16_t kLeanIn = 40;
constexpr std::uint16_t kShoulderA = 39, kShoulderB = 41, kShoulderC = 42;
constexpr std::uint16_t kSpinOff = 763;
constexpr std::uint16_t kExitRun = 554;
constexpr std::uint16_t kHolding = 766, kLettingGo = 765, kHeldRun = 111, kHoldBlocked = 368;
constexpr std::uint16_t kBargedStumble = 389;
// 3072 of 65536 is just under 17 degrees.
constexpr std::int32_t kSideStep = 3072;      // the aim's shift when the partner runs past
constexpr std::uint32_t kNearSq = 50176;      // 224 units
constexpr std::uint32_t kContestReachSq = 43264;  // 208 units
constexpr std::uint32_t kBargeReachSq = 61504;    // 248 units
constexpr std::int32_t kStaminaCost = -300;

bool mirrored(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp && mp->mirror != 0;
}
void set_mirror(MatchPlayer* p, bool m) {
  if (MotionPlayer* mp = mp_of(p)) mp->mirror = m ? 1 : 0;
}
void start(MatchPlayer* p, std::uint16_t id, int frame, int blend) {
  if (MotionPlayer* mp = mp_of(p)) {
    set_motion(mp, id, static_cast<std::uint8_t>(frame));
    reblend_motion(mp, blend);
  }
}
void follow_up(MatchPlayer* p, int blend) {
  if (MotionPlayer* mp = mp_of(p)) {
    play_next_motion(mp);
    if (blend) reblend_motion(mp, blend);
  }
}
// Rate x 1.3 of the duel starts.
void quicken(MatchPlayer* p) {
  if (MotionPlayer* mp = mp_of(p)) mp->rate *= 1.3f;
}
// 1 when (a - b) as a 16-bit value lies at or below half a turn.
using match_shorthands::a16;
using match_shorthands::side_of;
std::uint16_t toward_scaled(std::uint32_t target, std::uint32_t current, std::uint32_t step) {
  return a16(turn_angle_toward_scaled(target & 0xffffu, current & 0xffffu, step));
}
std::int32_t rp(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(rescale_percent(a, b)); }
std::int32_t body_strength(const MatchPlayer* p) { return rp(ability(p, 88, 0), 50); }
std::int32_t struggle_ability(const MatchPlayer* p) { return rp(ability(p, 84, 16), 20); }
std::int32_t duel_turn_ability(const MatchPlayer* p) { return rp(ability(p, 84, 23), 20); }
using match_shorthands::bearing_to;
using match_shorthands::dist_sq_to;
bool team_out_of_possession(const MatchPlayer* p) { return g_ball_play.out_of_possession[p->team & 1] != 0; }
int other_side(const MatchPlayer* p) { return (p->side & 1) ^ 1; }
// The result wraps within 16 bits: aim 1000 on a mirrored motion becomes 1000 - 3072, that is
// 63464.
std::uint16_t move_turned(const MatchPlayer* p, std::uint16_t aim) {
  return a16(static_cast<std::int32_t>(aim) + (mirrored(p) ? -kSideStep : kSideStep));
}

// The owner's cap rises with his pace; anybody else runs to his top speed.
std::int32_t duel_speed_cap(const MatchPlayer* p) {
  // The owner's cap passes his top speed once the rescaled ability reaches 142, as 3 * 142 = 426.
  if (is_ball_owner(p)) return rp(ability(p, 100, 21), 40) * 3 + p->top_speed - 425;
  return p->top_speed;
}

// The frame's step toward the facing-and-move turn of a duel; the tick and
// 1 while the duel goes on, the follow-up and 0 when the motion ended.
int duel_goes_on(MatchPlayer* p) {
  if (motion_done(p)) {
    follow_up(p, 0);
    return 0;
  }
  shoulder_contest_tick(p);
  return 1;
}

// Motion 40, leaning in.
int lean_in_step(MatchPlayer* p, MatchPlayer* q, std::uint16_t aim, std::int32_t g, std::int32_t s, std::uint32_t e) {
  approach_speed(p, g, s);
  change_player_stamina(p, kStaminaCost);
  const float frame = motion_frame_of(p);
  const std::uint16_t q_sees = bearing_to(q, p);
  const std::uint32_t q_angle = gap(q->facing, q_sees);
  // From frame 20 the lean becomes motion 39 if both face nearly the same way and the opponent has
  // him at his side. The angle may be 48 to 72, or up to 88 within 224 units: 80 passes at a
  // squared distance of 50000 but not at 51000.
  if (frame >= 20.0f && gap(q->facing, p->facing) <= 24 && mirrored(p) != side_of(q_sees, q->facing) &&
      q_angle > 47 && (q_angle < 73 || (q_angle <= 88 && e < kNearSq))) {
    if (MotionPlayer* mp = mp_of(p)) {
      set_motion_at_ratio(mp, kShoulderA, 0);
      reblend_motion(mp, 6);
    }
    // shoulder_to_shoulder_step finds its partner through this id.
    p->receiver = q->id;
    return 1;
  }
  // A faster opponent close on the same line would be run into, so the aim moves to one side of
  // him.
  if (gap(q->move_angle, bearing_to(p, q)) <= 64 && gap(q->move_angle, aim) <= 32 && e < kNearSq && q->speed > p->speed)
    aim = move_turned(p, aim);
  // shoulder_exit refuses until frame 16 has passed, so an earlier change of direction goes on
  // through the turning below.
  if (gap(aim, q->move_angle) > 47 && shoulder_exit(p)) return 0;
  const std::uint32_t turn = gap(aim, p->facing) < 33 ? 832 : 512;
  bool early = frame <= 10.0f;
  // A large change of direction turns at half the step, and the running direction snaps to the
  // facing when the two would drift more than 40 apart.
  if (gap(aim, p->move_angle) > 48) {
    p->facing = toward_scaled(aim, p->facing, turn / 2);
    const std::uint16_t move = toward_scaled(aim, p->move_angle, turn / 2);
    p->move_angle = gap(move, p->facing) <= 40 ? move : p->facing;
    // On this branch an opponent within 256 units also keeps the lean going.
    early = early || e < 65536;
  } else {
    p->facing = toward_scaled(aim, p->facing, turn);
    p->move_angle = toward_scaled(aim, p->move_angle, turn);
  }
  if (early || gap(aim, p->facing) < 32) return duel_goes_on(p);
  if (MotionPlayer* mp = mp_of(p)) {
    // The new motion starts 70 percent further round the cycle: progress 5000 becomes 12000,
    // wrapped to 2000.
    set_motion_at_ratio(mp, 17, (motion_progress(mp) + 7000) % 10000);
    reblend_motion(mp, 8);
  }
  return 0;
}

// Motions 39, 41, 42 (and the slower duel runs), shoulder to shoulder.
int shoulder_to_shoulder_step(MatchPlayer* p, std::uint16_t aim, std::int32_t g, std::int32_t s,
                              std::uint32_t e) {
  change_player_stamina(p, kStaminaCost);
  approach_move_speed(p, g, s);
  approach_speed(p, g, p->fatigue_fine + (is_ball_owner(p) ? 48 : 40) - acceleration_rating(*p) / 10);
  std::int32_t turn;
  // Just after a touch, with the ball in nobody's possession, he can hardly change direction: 32 a
  // frame against at least 160 otherwise.
  if (ball_free_frames() <= static_cast<float>(st(8)) && !someone_in_possession() && g_ball.state == kBallTouched) {
    turn = 32;
  } else {
    turn = gap(aim, p->facing) <= 40 ? duel_turn_ability(p) + 256 : 160;
    const std::int32_t slow = pace_limit(p, 4352);
    // Slow players turn more sharply: with a limit of 4352 and a speed of 3072, 1280 / 16 = 80 is
    // added.
    if (p->speed < slow) turn += (slow - p->speed) / 16;
  }
  // May be null; then the aim stays as it is and the partner can't count as being behind.
  const MatchPlayer* partner = player_if_any(p->receiver);
  if (partner && is_ball_owner(partner) && gap(partner->move_angle, aim) <= 32 && gap(p->move_angle, aim) <= 16 &&
      gap(partner->move_angle, bearing_to(p, partner)) <= 64 && dist_sq_to(p, partner) < kNearSq &&
      partner->speed > p->speed)
    aim = move_turned(p, aim);
  p->facing = toward_scaled(aim, p->facing, static_cast<std::uint32_t>(turn));
  p->move_angle = toward_scaled(aim, p->move_angle, static_cast<std::uint32_t>(turn));
  const bool partner_behind = partner && gap(p->facing, bearing_to(p, partner)) > 114;
  // shoulder_exit has to stay last, because it changes the motion when it succeeds. Until it
  // allows the exit the duel goes on, even with the partner more than 512 units away.
  if ((gap(aim, p->facing) > 47 || motion_done(p) || partner_behind || e > 262144) && shoulder_exit(p)) return 0;
  shoulder_contest_tick(p);
  return 1;
}

// Motion 763, spinning off.
int spin_off_step(MatchPlayer* p, std::uint16_t aim) {
  change_player_stamina(p, kStaminaCost);
  p->facing = a16(static_cast<std::int32_t>(p->facing) + (mirrored(p) ? -p->turn_step : p->turn_step));
  player_motion_step(p);
  // The spin goes on only while the wanted direction stays within 32 of the stored one. Storing
  // the new aim each frame lets it follow a slow drift, and the turn rate is then worked out again
  // for it.
  if (gap(p->stored_direction, aim) < 32) {
    p->stored_direction = aim;
    set_turn_rate_for_motion(p, aim);
    if (!motion_done(p)) return 1;
    follow_up(p, 0);
    return 0;
  }
  follow_up(p, 8);
  return 0;
}

// The start of a duel from a run.
void start_duel(MatchPlayer* p, MatchPlayer* q, std::uint16_t motion, bool mirror) {
  start(p, motion, 0, 4);
  set_mirror(p, mirror);
  quicken(p);
  // The running speed starts from the present speed, and approach_move_speed carries it on in the
  // later steps.
  p->move_speed = p->speed;
  p->receiver = q->id;
  shoulder_contest_tick(p);
}

// Any other motion: a duel, a lean or a spin-off may start.
int start_from_run(MatchPlayer* p, MatchPlayer* q, std::uint16_t aim, std::uint32_t e) {
  // A duel needs a live ball that no keeper holds, an opponent less than 384 units away (0x23fff
  // is 384 squared less 1), and both players heading roughly the same way.
  if (!ball_in_play() || keeper_possession() || e > 0x23fff || gap(p->move_angle, aim) > 39 ||
      gap(p->facing, q->facing) > 63)
    return 0;
  const std::uint16_t to_q = bearing_to(p, q);
  const bool in_state_2 = p->action_state == kActTouch;
  // In the touch state the opponent's bearing is measured from the running direction and the
  // facing is left out, so k is 0.
  const std::uint32_t b = in_state_2 ? gap(p->move_angle, to_q) : gap(p->facing, to_q);
  const std::uint32_t k = in_state_2 ? 0 : gap(p->move_angle, p->facing);
  const bool out = team_out_of_possession(p);
  const float ahead = static_cast<float>(st(8));
  const std::uint16_t to_ball_ahead = angle_to_point(p->x, p->z, pred_x(st(8)), pred_z(st(8)));
  const std::uint16_t to_q_ahead = angle_to_point(p->x, p->z, q->x + q->vx * ahead, q->z + q->vz * ahead);
  const bool on_line = gap(p->move_angle, to_ball_ahead) <= 32 || gap(p->move_angle, to_q_ahead) <= 32;
  // Out of possession the opponent may be at any bearing; otherwise he must be within 72, or
  // within 96 when closer than 224 units. The player must also be running at the coming ball or at
  // the opponent's coming place.
  if ((out || (b < 96 && e < kNearSq) || b < 72) && p->speed >= 2048 && on_line && k <= 32 &&
      gap(p->move_angle, aim) <= 32) {
    const std::int32_t closing = (p->speed - q->speed) / 256;
    const auto reach = static_cast<std::int32_t>(sqrt_f(static_cast<float>(e)));
    // The reach grows with the closing speed and with the angle between the two runs: speeds 6400
    // and 5120 and an angle of 20 give 20 + 5 + 192 = 217 units.
    if (b < 112 && (gap(p->facing, p->move_angle) < 13 || in_state_2) &&
        reach < static_cast<std::int32_t>(gap(p->move_angle, q->move_angle)) + closing + 192) {
      // The further round to the side the opponent is, the later the motion in this row: a bearing
      // of 20 gives 40, 50 gives 42, 60 gives 39 and 100 gives 41.
      const std::uint16_t motion = b < 32 ? kLeanIn : b < 56 ? kShoulderC : b < 96 ? kShoulderA : kShoulderB;
      start_duel(p, q, motion, side_of(to_q, p->facing));
      // The first turn is made on the starting frame, since the duel steps take over only from the
      // next one.
      p->facing = toward_scaled(aim, p->facing, 512);
      p->move_angle = toward_scaled(aim, p->move_angle, 512);
      return 1;
    }
    // Compared as squares in 64 bits, which saves a root and can't overflow.
    const std::int64_t lean_reach = closing + 208;
    if (b < 32 && out && q->speed >= pace_limit(q, 4352) && static_cast<std::int64_t>(e) <= lean_reach * lean_reach) {
      // The lean point: q's near shoulder moved 64 units out to his side.
      const bool right = ((to_q - p->facing) & 0xffffu) > 0x8000u;
      const std::uint16_t sideways = a16(static_cast<std::int32_t>(q->facing) + (right ? 0x4000 : -0x4000));
      const BoneWorldPosition arm = figure_bone_position(*q, right ? 9 : 10);
      const float lx = arm.x + static_cast<float>(dir_step_x(sideways, 64));
      const float lz = arm.z + static_cast<float>(dir_step_z(sideways, 64));
      const std::uint16_t to_lean = angle_to_point(p->x, p->z, lx, lz);
      // When the opponent is not straight ahead, a lean point on his other side is refused, as it
      // would turn the player away from him.
      if (!(b > 16 && side_of(to_lean, p->facing) != side_of(to_q, p->facing))) {
        // Started without start_duel, so receiver keeps its old value; lean_in_step sets it on the
        // change to motion 39.
        start(p, kLeanIn, 0, 4);
        set_mirror(p, ((to_q - p->facing) & 0xffffu) <= 0x8000u);
        p->facing = toward_scaled(to_lean, p->facing, 512);
        p->move_angle = toward_scaled(to_lean, p->move_angle, 512);
        quicken(p);
        p->move_speed = p->speed;
        shoulder_contest_tick(p);
        return 1;
      }
    }
    // Answers an opponent who is already leaning in, on wider terms than the duel above.
    if (b <= 112 && e < 65536 && motion_of(q) == kLeanIn) {
      start_duel(p, q, kShoulderB, side_of(to_q, p->facing));
      p->facing = toward_scaled(aim, p->facing, 1024);
      p->move_angle = toward_scaled(aim, p->move_angle, 1024);
      return 1;
    }
  }
  // Spin-off: a slow player turning wide away from a close opponent.
  const std::uint32_t turn_gap = gap(p->facing, aim);
  // The opponent must be 224 to 384 units away, nearly ahead, and on the side the player wants to
  // turn to.
  if (e >= kNearSq && b <= 48 && turn_gap >= 56 && turn_gap <= 96 && p->speed < pace_limit(p, 4352) &&
      (p->speed <= 1023 || gap(p->move_angle, aim) <= 32) && side_of(aim, p->facing) == side_of(to_q, p->facing)) {
    const float ahead16 = static_cast<float>(st(16));
    const float qx = q->x + q->vx * ahead16, qz = q->z + q->vz * ahead16;
    // The spin is worth starting only if the opponent, st(16) frames on, is still within 384 units
    // but well off to the side.
    if (dist_sq_int(p->x, p->z, qx, qz) < 147456u && gap(p->facing, angle_to_point(p->x, p->z, qx, qz)) > 79) {
      p->stored_direction = aim;
      start(p, kSpinOff, 6, 8);
      set_mirror(p, side_of(aim, p->facing));
      // spin_off_step adds this to the facing, or takes it off when mirrored, on each frame.
      p->turn_step = turn_steps_remaining(p, aim);
      return 1;
    }
  }
  return 0;
}

// Motions 378 and 379 run the shoulder step but are not in this list, so a tick in them costs
// speed and hold value without leading to a stumble.
bool in_duel_motion(std::uint16_t m) { return is(m, {39, 40, 41, 42, 365, 366}); }

}  // namespace

// Has a side effect: it sets the other side's pressing pair again around this player before
// reading its first entry. The result may be null.
MatchPlayer* nearest_presser(const MatchPlayer* p, int keepers_allowed) {
  set_pressing_pair_near_player(other_side(p), p, keepers_allowed);
  return player_if_any(g_team_positions.pressing_pair[other_side(p)][0]);
}

void reset_hold_values() {
  for (int id = 1; id < kMatchPlayerSlots; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    g_hold_values.value[id] = static_cast<std::uint8_t>(body_strength(&p));
  }
}

// Returns a reference, so callers write the shared table through it.
std::uint8_t& hold_value(const MatchPlayer* p) { return g_hold_values.value[player_slot(p->id)]; }

int shoulder_exit(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  if (!mp) return 0;
  const float limit = mp->motion_id == kShoulderC ? 10.0f : 16.0f;
  if (mp->frame <= limit) return 0;
  // Moves on 30 percent of the cycle, wrapping at the end: 8000 becomes 1000. Before the limit
  // frame nothing is touched and 0 is returned.
  set_motion_at_ratio(mp, kExitRun, (motion_progress(mp) + 3000) % 10000);
  reblend_motion(mp, 8);
  return 1;
}

int shoulder_challenge_step(MatchPlayer* p, std::uint16_t aim, std::int32_t speed_cap) {
  if (p->locomotion_timer != 0) return 0;
  MatchPlayer* q = nearest_presser(p, 0);
  if (!q || !motion_active(q)) return 0;
  const std::uint32_t e = dist_sq_to(p, q);
  std::int32_t g = speed_cap < duel_speed_cap(p) ? speed_cap : duel_speed_cap(p);
  // The floor is applied last and wins over both caps: a caller's 5000 has no effect where
  // pace_limit gives 6400.
  if (g < pace_limit(p, 6400)) g = pace_limit(p, 6400);
  std::int32_t s = p->speed < pace_limit(p, 6400) ? p->fatigue + 32 : p->fatigue_fine - acceleration_rating(*p) / 10 + 40;
  // Shortly after a touch, a side without the ball gets double the step to reach it.
  if (team_out_of_possession(p) && g_ball.state == kBallTouched && ball_free_frames() <= 16.0f) s *= 2;
  switch (motion_of(p)) {
    case kLeanIn:
      return lean_in_step(p, q, aim, g, s, e);
    case 44:
    case 559:
      player_motion_update(p);
      if (motion_done(p)) follow_up(p, 4);
      return 1;
    case 365:
    case 366:
    case 378:
    case 379:
      // These four motions share the shoulder step but run under a lower cap.
      if (g > pace_limit(p, 5376)) g = pace_limit(p, 5376);
      return shoulder_to_shoulder_step(p, aim, g, s, e);
    case kShoulderA:
    case kShoulderB:
    case kShoulderC:
      return shoulder_to_shoulder_step(p, aim, g, s, e);
    case kSpinOff:
      return spin_off_step(p, aim);
    default:
      return start_from_run(p, q, aim, e);
  }
}

void shoulder_contest_tick(MatchPlayer* p) {
  // The contest is with the other side's active player, who need not be the nearest presser that
  // shoulder_challenge_step found.
  MatchPlayer* q = player_if_any(g_active_player_pair[other_side(p)].active);
  if (!q || q == p) return;
  const std::uint32_t d = dist_sq_to(p, q);
  if (d > kContestReachSq) return;
  // Which side touched the ball last decides who is measured by form_value and who by sharpness.
  const std::int32_t c = last_touch_not_own_side(p) ? static_cast<std::int32_t>(p->form_value) - q->sharpness
                                                    : static_cast<std::int32_t>(p->sharpness) - q->form_value;
  // Strengths 60 and 40 with c = 10 give f = 15: the player loses 7 speed and the opponent 3 hold.
  // With f = -8 he loses 8 and the opponent only 1.
  const std::int32_t f = (body_strength(p) - body_strength(q)) / 2 + c / 2;
  // Speed is lost on each tick but hold only every st(4) frames; the test for a positive st(4)
  // guards the remainder against division by zero.
  const bool drain_frame = st(4) > 0 && g_match_frame.frame_counter % static_cast<std::uint32_t>(st(4)) == 0;
  const std::int32_t loss = f < 1 ? -f : f / 2;
  const std::int32_t drain = f < 1 ? 1 : f / 4;
  p->speed = p->speed > loss ? p->speed - loss : 0;
  if (drain_frame) {
    std::uint8_t& h = hold_value(q);
    h = static_cast<std::uint8_t>(h > drain ? h - drain : 0);
  }
  if (!in_duel_motion(motion_of(p)) || player_is_busy(q)) return;
  const std::uint16_t to_q = bearing_to(p, q);
  // Both running the same way with the ball on the opponent's line is ordinary running together,
  // so no contact follows.
  if (gap(p->move_angle, q->move_angle) <= 32 && gap(to_q, p->ball_angle) <= 33) return;
  if (gap(q->facing, bearing_to(q, p)) <= 32 && gap(to_q, q->facing) > 95) return;
  // An owner moving slowly straight at the player is knocked off his line at once, however much
  // hold value he has left.
  const bool barged_off_line = is_ball_owner(q) && q->speed <= pace_limit(p, 4352) && gap(q->move_angle, q->facing) <= 16 &&
                               gap(q->move_angle, bearing_to(q, p)) <= 32 && d <= kBargeReachSq;
  if (!barged_off_line) {
    if (hold_value(q) != 0) return;
    // Two draws in three give the contact state outright. The third depends on the opponent's
    // strength and otherwise goes to the fall check.
    if (match_random_below(3) < 2) {
      put_opponent_in_contact_state(p, q, 0);
    } else if (match_random_chance(body_strength(q))) {
      put_opponent_in_contact_state(p, q, 0);
    } else {
      contact_fall_check(p, q, 0);
    }
  } else {
    start(q, kBargedStumble, 10, 8);
    set_mirror(q, mirrored(p));
    enter_state(q, kActContactReaction, sub_code(ContactReactionStep::kShoulderContest));
  }
  // Reached after a stumble as well as after a contact or fall check, so each of these outcomes is
  // also judged for a foul.
  contest_with_foul_check(p, q, 0);
}

int shoulder_contest(MatchPlayer* p, MatchPlayer* other) {
  // The tick looks up the active opponent itself, so any other player has to be refused here or
  // the wrong man would be contested.
  if (!other || other->id != g_active_player_pair[other_side(p)].active) return 0;
  if (dist_sq_to(p, other) > kContestReachSq) return 0;
  shoulder_contest_tick(p);
  return 1;
}

// Here p is the player being pressed and r the opponent behind him. An unheld player is either
// grabbed or met with a running challenge; once r plays the holding motion, later calls wear p's
// hold value down until he is pulled off balance.
void check_challenge_from_behind(MatchPlayer* p) {
  const MotionPlayer* own = motion_player_of(*p);
  if (own && is(own->motion_id, {836, 837, 838, 842, 843, 844}) && own->played > 10) return;
  MatchPlayer* r = nearest_presser(p, 0);
  // An opponent who is merely moving to his target gives way to his side's active player.
  if (r && r->action_state == kActMoveToTarget) r = player_if_any(g_active_player_pair[other_side(p)].active);
  if (!r || r == p) return;
  const std::uint16_t rm = motion_of(r);
  if (rm != kHolding && r->speed == 0) return;
  // In these states only certain motion classes may challenge; in any other state it is enough
  // that he is not engaged.
  if (one_of(r->action_state, {0, 5, 6, 10, 12, 14, 15, 24, 27, 36, 38, 42, 67})) {
    if (!one_of(motion_class_of(r) / 2u, {0, 1, 2, 11, 15})) return;
  } else if (player_is_engaged(r)) {
    return;
  }
  const std::uint16_t d = bearing_to(r, p);
  const auto x = static_cast<std::int32_t>(sqrt_f(static_cast<float>(dist_sq_to(r, p))));
  // Both must face along the same line with the ball ahead of the opponent. The allowed distance
  // grows with his speed: 4096 / 32 + 320 = 448 units.
  if (gap(r->facing, d) > 32 || gap(p->facing, d) > 64 || gap(d, r->ball_angle) > 24 || gap(p->facing, r->facing) > 48 ||
      x > r->speed / 32 + 320)
    return;
  if (rm == kHoldBlocked) return;
  if (rm == kHolding) {
    std::uint8_t& h = hold_value(p);
    if (motion_frame_of(r) >= 10.0f && st(4) > 0 &&
        g_match_frame.frame_counter % static_cast<std::uint32_t>(st(4)) == 0) {
      const std::int32_t w = team_out_of_possession(p) ? static_cast<std::int32_t>(p->form_value) - p->sharpness
                                                       : static_cast<std::int32_t>(p->sharpness) - p->form_value;
      // A difference of 10 in the held player's favour gives a base of 2. An opponent of strength
      // 60 adds 0 to 11, so 2 to 13 is lost each time.
      std::int32_t drop = std::abs(w) <= 5 ? 4 : (w > 5 ? 2 : 6);
      drop += match_random_below(body_strength(r) / 5);
      h = static_cast<std::uint8_t>(h > drop ? h - drop : 0);
    }
    if (h == 0 && motion_of(p) == kHeldRun) {
      put_opponent_in_contact_state(r, p, 0);
      // The held player's sharpness and hold value are set afresh, so the next hold does not begin
      // at zero.
      p->sharpness = static_cast<std::uint8_t>(struggle_ability(p));
      h = static_cast<std::uint8_t>(body_strength(p));
      start(r, kLettingGo, 0, 6);
      enter_state(r, kActChallenge, sub_code(ChallengeStep::kContactFromBehind));
    }
    return;
  }
  if (player_is_busy(r) || gap(d, r->move_angle) >= 48) return;
  const std::uint32_t w = dist_sq_to(p, r);
  // From 256 units outward he can't grab: he starts a running challenge at speed 3072 or more and
  // otherwise does nothing.
  if (w >= 65536) {
    if (r->speed >= 3072) start_running_challenge(r, p);
    return;
  }
  // The hold starts at frame 4, while the wearing down above waits for frame 10, so the first few
  // frames cost the held player nothing.
  start(r, kHolding, 4, 6);
  r->turn_step = 0;
  r->chase_word_b = 0;
  r->collision_class = 0;
  pass_aim_counter(r) = 0;
  r->action_flags = 0;
  r->wanted_angle = d;
  // Ties the holder to the player he holds, as the duel starts do with their partner.
  r->receiver = p->id;
  r->action_param_b = 1;
  r->wait_timer = static_cast<std::uint8_t>(st(16));
  r->state_bytes[3] = static_cast<std::uint8_t>(st(8));
  enter_state(r, kActChallenge, sub_code(ChallengeStep::kPlayOutFromBehind));
}
