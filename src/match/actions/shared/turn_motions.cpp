/*
 * Decides when a running player needs a turn motion, starts it and works out how far his facing
 * swings each frame. A starter tests speed, facing, move angle and wanted angle, then sets the
 * motion, its mirror side and the angles the turn aims at. Order matters: the mirror side is read
 * from the facing before any jump, and the turn step is computed once motion, facing and target
 * are set. Two angle scales are mixed, 16-bit angles where 0x8000 is half a turn and gaps where
 * 128 is, so one gap unit is 256 angle units.
 */
#include "match/actions/shared/turn_motions.h"

#include "match/actions/carry/carry_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_services.h"

namespace {

constexpr std::int32_t kDegreeUnits = 182;  // Angle16 units per degree

// One scratch motion shared by all players without a motion player. It is reset on every call, so
// they read default values, writes to it are lost, and a reference kept across a second call sees
// its contents wiped.
MotionPlayer& idle_motion() {
  static MotionPlayer idle;
  idle = MotionPlayer{};
  return idle;
}
MotionPlayer& motion_of(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  return mp ? *mp : idle_motion();
}
// Lowers a speed threshold by 12 per point of fatigue: 4352 at fatigue 10 becomes 4232. pace_cap
// below does the same with speed_cap, so the two are not interchangeable.
std::int32_t speed_level(const MatchPlayer* p, std::int32_t n) { return n - 12 * static_cast<std::int32_t>(p->fatigue); }
// Gives 1 when x lies up to half a turn above y, wrapping at 16 bits: 0x1000 against 0xf000
// differs by 0x2000 and gives 1, the other way round 0xe000 and 0. Swapping the arguments flips
// the answer, except for equal or exactly opposite angles, which give 1 both ways.
int mirror_rule(std::uint32_t x, std::uint32_t y) { return ((x - y) & 0xffffu) <= 0x8000u ? 1 : 0; }

}  // namespace

std::uint16_t set_turn_rate_for_motion(MatchPlayer* p, std::uint16_t target) {
  const MotionPlayer& mp = motion_of(p);
  // Leaves two motion frames spare so that the facing arrives just before the motion ends. The
  // floor of 2 below covers a motion already at its end. A distance of 16384 over 16 logic frames
  // gives a step of 1024.
  const float rest = static_cast<float>(motion_length(mp.motion_id) - static_cast<int>(mp.frame) - 2);
  int n = frames_to_cover(rest, mp.rate);
  if (n < 2) n = 2;
  p->turn_step = static_cast<std::uint16_t>(angle_distance(p->facing, target) / static_cast<std::uint32_t>(n));
  return p->turn_step;
}

bool motion_is_moving(std::uint16_t m) {
  switch (m) {
    case 7: case 8: case 10: case 11: case 12: case 13: case 15: case 28: case 31: case 32: case 54: case 55: case 56:
    case 57: case 62: case 66: case 71: case 73: case 74: case 75: case 76: case 77: case 79: case 80: case 81: case 82:
    case 84: case 88: case 99: case 201: case 203: case 204: case 206: case 208: case 209: case 210: case 211: case 212:
    case 214: case 217: case 219: case 236: case 237: case 238: case 239: case 240: case 241: case 242: case 245:
    case 246: case 247: case 248: case 250: case 251: case 252: case 253: case 255: case 256: case 359: case 360:
    case 362: case 368: case 374: case 442: case 443: case 444: case 445: case 449: case 459: case 460: case 483:
    case 486: case 490: case 543: case 544: case 545: case 546: case 547: case 549: case 550: case 551: case 552:
    case 563: case 564: case 566: case 582: case 583: case 587: case 685: case 706: case 713: case 726: case 762:
    case 768: case 769: case 774: case 778: case 783: case 784: case 788: case 794: case 839: case 843: case 845:
    case 876: case 896: case 915: case 933: case 934:
      return true;
    default:
      break;
  }
  // Motions outside the list are judged by their kind; a listed one counts as moving whatever its
  // kind.
  switch (kind_for_motion(m)) {
    case 0: case 7: case 12: case 17: case 20: case 23: case 24: case 25: case 28: case 29: case 32: return true;
    default: return false;
  }
}

void apply_turn_motion_facing(MatchPlayer* p) {
  const MotionPlayer& mp = motion_of(p);
  if (mp.motion_id != 275) return;
  // Adding 0xc800 in 16 bits is the same as taking 0x3800 away: a facing of 0x1000 becomes 0xd800.
  p->facing = static_cast<std::uint16_t>(p->facing + (mp.mirror ? 0xc800 : 0x3800));
}

bool early_turn_allowed(MatchPlayer* p) {
  const MotionPlayer& mp = motion_of(p);
  switch (mp.motion_id) {
    case 3: case 17: case 18: case 20: case 21: case 22: case 23: case 34: case 35: case 49: case 104: case 106:
    case 107: case 109: case 110: case 182: case 183: case 187: case 190: case 191: case 194: case 195: case 196:
    case 197: case 198: case 199: case 200: case 554: case 692: case 693: case 694: case 695: case 698: case 704:
      return true;
    default:
      break;
  }
  const MotionRecord* r = motion_record(mp.motion_id);
  const std::uint8_t cls = r ? r->bytes[motion_field::kActionClass] : 0;
  // Halving the class picks out classes 2 and 3 together. A motion without a record counts as
  // class 0 and is then judged by the angle alone: facing and move angle at most 45 degrees apart.
  return cls / 2 != 1 && angle_gap(p->facing, p->move_angle) <= 32;
}

// The move angle must be more than 5120 (about 28 degrees) off b before anything else counts. With
// b 6000 off the move angle and t at 3000, a player at speed 900 gets false and one at 1100 gets
// true.
bool turn_wants_turn_motion(MatchPlayer* p, std::uint16_t t, std::uint16_t b) {
  const std::uint32_t c = angle_distance(b, p->move_angle);
  if (c <= 5120) return false;
  switch (motion_of(p).motion_id) {
    case 51: case 52: case 198: case 199:
      return t > 5120;
    case 103: case 104: case 109: case 110:
      // These motions need more speed and over a quarter turn of the move direction, and must
      // still pass the general test at the end.
      if (p->speed < speed_level(p, 4352) || c <= 0x4000) return false;
      break;
    default:
      break;
  }
  return t > 2048 && (p->speed >= 1024 || t > 5120);
}

bool start_backpedal_turn(MatchPlayer* p, std::uint16_t a, std::uint16_t b) {
  // Fits a player running roughly toward b while his facing points well away from it.
  if (angle_gap(p->facing, b) < 80 || angle_gap(p->move_angle, b) > 48 || p->speed <= 3072) return false;
  MotionPlayer& mp = motion_of(p);
  const std::uint32_t c = angle_distance(p->facing, b);
  set_motion(&mp, 3, 0);
  mp.rate *= 1.2f;
  reblend_motion(&mp, 6);
  // Has to read the old facing, which the next line overwrites. Near half a turn (0x7000 and up)
  // the side toward b is hardly defined, so a decides it.
  mp.mirror = static_cast<std::uint8_t>(c < 0x7000 ? mirror_rule(b, p->facing) : mirror_rule(a, p->facing));
  // Puts the facing exactly opposite b, so the turn is always half a turn; over 30 frames that is
  // 32768 / 30 = 1092 a frame.
  p->facing = static_cast<std::uint16_t>(b + 0x8000);
  set_turn_rate_for_motion(p, b);
  p->stored_direction = b;
  p->run_base_angle = p->move_angle;
  return true;
}

// Counts logic frames at the motion's current rate, so the motion and any rate change must be in
// place first. 180 degrees over 30 frames is 32760 / 30 = 1092.
std::uint16_t turn_step_for_motion(MatchPlayer* p, int degrees) {
  const MotionPlayer& mp = motion_of(p);
  const int n = frames_to_cover(static_cast<float>(motion_length(mp.motion_id)), mp.rate);
  return static_cast<std::uint16_t>(degrees * kDegreeUnits / safe_divisor(n));
}

// Divides by the motion's own length and ignores the playing rate, unlike turn_step_for_motion.
std::uint16_t degrees_per_motion_frame(std::uint16_t motion, int degrees) {
  return static_cast<std::uint16_t>(degrees * kDegreeUnits / safe_divisor(motion_length(motion) & 0xffff));
}

std::uint16_t turn_step_after_key_frame(MatchPlayer* p, int degrees) {
  const MotionPlayer& mp = motion_of(p);
  // Counts from the key frame to the end wherever the motion stands now, so the step does not grow
  // when it is asked for late.
  const float rest = static_cast<float>(motion_length(mp.motion_id) - motion_key_frame(mp.motion_id));
  return static_cast<std::uint16_t>(degrees * kDegreeUnits / safe_divisor(frames_to_cover(rest, mp.rate)));
}

// Differs from set_turn_rate_for_motion in that it keeps no spare frames and leaves turn_step
// unwritten.
std::uint16_t turn_steps_remaining(MatchPlayer* p, std::uint16_t angle) {
  const MotionPlayer& mp = motion_of(p);
  const float rest = static_cast<float>(motion_length(mp.motion_id)) - mp.frame;
  const int n = safe_divisor(frames_to_cover(rest, mp.rate));
  return static_cast<std::uint16_t>(angle_distance(p->facing, angle) / static_cast<std::uint32_t>(n));
}

namespace {

constexpr std::uint16_t kSharpTurnMotions[] = {3,   17,  21,  22,  23,  33,  34,  35,  182,
                                               190, 191, 194, 195, 196, 197, 199, 692, 698};
// Each of these is also in the list above. A large sharp turn started from one of them keeps the
// mirror side already playing.
constexpr std::uint16_t kMirrorKeptMotions[] = {182, 190, 191, 194, 195, 196, 197, 199};
constexpr float kTouchlineSteerZ = 7193.0f;

template <std::size_t N>
bool listed(std::uint16_t v, const std::uint16_t (&list)[N]) {
  for (std::uint16_t x : list)
    if (x == v) return true;
  return false;
}
std::int32_t pace_cap(const MatchPlayer* p, std::int32_t n) { return n - 12 * static_cast<std::int32_t>(p->speed_cap); }
bool in_turn_class(std::uint16_t motion) {
  const std::uint8_t c = motion_class_byte(motion);
  return c == 2 || c == 3;
}
std::uint16_t toward(std::uint16_t target, std::uint16_t current, std::uint32_t step) {
  return static_cast<std::uint16_t>(turn_angle_toward(target, current, step));
}
// The facing's per-frame turn over the motion's length less two frames.
std::uint16_t turn_over_length(const MatchPlayer* p, std::uint16_t motion) {
  // Reads stored_direction and facing as they stand, so both must be set before the call. Rate and
  // start frame play no part: a distance of 8192 over a length of 34 gives 256.
  return static_cast<std::uint16_t>(angle_distance(p->stored_direction, p->facing) /
                                    static_cast<std::uint32_t>(safe_divisor(motion_length(motion) - 2)));
}

}  // namespace

bool start_sharp_turn(MatchPlayer* p, std::uint16_t a) {
  MotionPlayer& mp = motion_of(p);
  if (p->speed <= 1535 || !listed(mp.motion_id, kSharpTurnMotions)) return false;
  const std::uint32_t g = angle_gap(a, p->move_angle);
  if (g <= 32) return false;
  p->move_speed = p->speed;
  if (g < 96) {
    set_motion(&mp, 193, 4);
    mp.mirror = static_cast<std::uint8_t>(mirror_rule(p->facing, a));
    p->locomotion_angle = p->move_angle;  // the move direction the turn ends in
    // Aims a quarter turn to the side of the move angle; a only chooses the side. With a move
    // angle and facing of 0x8000, mirrored, the target is 0x4000. The facing jumps 6144 at once to
    // 0x6800, and the turn step covers the remaining 0x2800.
    p->stored_direction = static_cast<std::uint16_t>(mp.mirror ? p->move_angle - 0x4000 : p->move_angle + 0x4000);
    p->facing = toward(p->stored_direction, p->facing, 6144);
    p->turn_step = turn_over_length(p, 193);
    p->sub_state = sub_code(RunWithBallStep::kSharpTurn);
    reblend_motion(&mp, 6);
    return true;
  }
  if (!listed(mp.motion_id, kMirrorKeptMotions)) mp.mirror = static_cast<std::uint8_t>(mirror_rule(p->facing, a));
  const std::uint16_t m = p->speed > pace_cap(p, 5376) ? 188 : 189;
  set_motion(&mp, m, 0);
  const std::uint32_t per_frame =
      angle_distance(p->facing, a) / static_cast<std::uint32_t>(safe_divisor(motion_length(m) - 2));
  // Four tenths faster than an even spread, so the facing gets there early: 16384 over 32 frames
  // is 512, raised to 716, which needs about 23 steps.
  p->turn_step = static_cast<std::uint16_t>(per_frame * 14 / 10);
  mp.rate *= 1.2f;
  p->locomotion_angle = a;
  p->stored_direction = p->move_angle;
  return true;
}

bool start_cut_turn(MatchPlayer* p, std::uint16_t a, std::uint16_t b) {
  MotionPlayer& mp = motion_of(p);
  // A motion already in the turn class is left to play on rather than being restarted.
  if (in_turn_class(mp.motion_id) || angle_gap(p->facing, a) < 30 || p->speed <= pace_cap(p, 4352)) return false;
  set_motion(&mp, 193, 0);
  p->move_speed = p->speed;
  mp.mirror = static_cast<std::uint8_t>(mirror_rule(p->facing, a));
  const std::uint16_t side = static_cast<std::uint16_t>(mp.mirror ? p->move_angle - 0x4000 : p->move_angle + 0x4000);
  // The target starts a quarter turn to the side and is pulled at most 4096 toward a, while the
  // move angle bends at most 2048 toward b. The body thus swings far more than the run does. The
  // facing jump and the turn step below depend on this target, so it has to come first.
  p->stored_direction = toward(a, side, 4096);
  p->locomotion_angle = toward(b, p->move_angle, 2048);
  p->facing = toward(p->stored_direction, p->facing, 6144);
  p->turn_step = turn_over_length(p, 193);
  reblend_motion(&mp, 6);
  return true;
}

bool start_wide_turn(MatchPlayer* p, std::uint16_t a, std::uint16_t v) {
  if (angle_gap(p->facing, a) < 80) return false;
  MotionPlayer& mp = motion_of(p);
  mp.mirror = static_cast<std::uint8_t>(mirror_rule(a, p->facing) ? 0 : 1);
  set_motion(&mp, p->speed > pace_cap(p, 4864) ? 183 : 187, 4);
  p->move_speed = p->speed;
  // The step is for a full 180 degrees however large the gap to a is, and needs the motion set
  // above.
  p->turn_step = turn_step_for_motion(p, 180);
  p->locomotion_angle = a;
  p->stored_direction = v;
  reblend_motion(&mp, 4);
  return true;
}

// Only directions in the half circle on the line's side are changed, its two ends included. At z
// -7300 with a step of 0x400, 0x7000 becomes 0x7400 and 0x2000 becomes 0x1c00, each going the
// shorter way to 0xc000.
std::uint16_t steer_away_from_touchline(const MatchPlayer* p, std::uint16_t direction, std::uint16_t step) {
  if (p->z < -kTouchlineSteerZ && direction <= 0x8000) return toward(0xc000, direction, step);
  if (p->z > kTouchlineSteerZ && direction >= 0x8000) return toward(0x4000, direction, step);
  return direction;
}

namespace {

// The larger run turn of the locomotion; not built yet, so it never starts.
bool turn_run_direction(MatchPlayer*, std::uint16_t) {
  note_neighbour_call("turn_run_direction");
  return false;
}

// Starts turn motion m at frame f, reblended over `blend` frames.
MotionPlayer& start_turn_motion(MatchPlayer* p, std::uint16_t m, int f, int blend) {
  MotionPlayer& mp = motion_of(p);
  set_motion(&mp, m, static_cast<std::uint16_t>(f));
  reblend_motion(&mp, blend);
  return mp;
}

}  // namespace

bool turn_while_running(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::int32_t c) {
  // 1. Slow, or the ball far away and nobody on it.
  if (c <= 768 || g_ball_play.ball_owner != 0) {
    // With the ball within 768 or owned by someone, a slow player gets no turn here and the caller
    // must handle him.
    if (p->speed < 2048) return false;
  } else if (p->speed < 2048) {
    if (angle_gap(p->facing, a) < 56) return false;
    update_locomotion(p, b, a, pace_cap(p, 6400), 512);
    return true;
  }
  // 2.-3.
  if (in_turn_class(motion_of(p).motion_id) || !running_forward(p)) return false;
  if (angle_gap(b, p->run_base_angle) >= 64 && turn_run_direction(p, b)) return true;
  // 4.
  const std::uint16_t base = p->speed > pace_cap(p, 3840) ? p->move_angle : b;
  const std::uint32_t h = angle_gap(base, a);
  p->move_speed = p->speed;
  const std::uint32_t to_a = angle_gap(p->facing, a);
  // 5. A big turn, or the ball carried on when it is close.
  if ((h > 96 && to_a > 80) || to_a > 96) {
    // The distance allowed grows with speed: at 6400 it is 100 + 256 = 356. Inside it the ball is
    // carried on and no turn motion starts.
    if (c < p->speed / 64 + 256) {
      carry_ball_step(p, 0);
      return true;
    }
    apply_turn_motion_step(p);
    // Worked out after apply_turn_motion_step, so it follows the facing as that call leaves it.
    const int mirror = mirror_rule(a, p->facing) ? 0 : 1;
    MotionPlayer& mp = start_turn_motion(p, p->speed > pace_cap(p, 4864) ? 183 : 187, 4, 6);
    mp.mirror = static_cast<std::uint8_t>(mirror);
    set_turn_rate_for_motion(p, a);
    p->locomotion_angle = a;
    p->stored_direction = p->move_angle;
    return true;
  }
  // 6. The cut at pace.
  if (p->speed > pace_cap(p, 6912) && angle_gap(p->move_angle, b) <= 32) {
    const int mirror = mirror_rule(p->move_angle, a);
    MotionPlayer& mp = start_turn_motion(p, 19, 4, 6);
    mp.mirror = static_cast<std::uint8_t>(mirror);
    p->stored_direction = a;
    p->locomotion_angle = toward(b, p->move_angle, 0x1000);
    set_turn_rate_for_motion(p, a);
    return true;
  }
  // 7. The side step.
  if (to_a <= 40 && angle_gap(b, p->move_angle) >= 40) {
    // Ends the search with false instead of trying the running turn; move_speed has already been
    // written by then.
    if (h > 80) return false;
    const int mirror = mirror_rule(b, p->facing);
    MotionPlayer& mp = start_turn_motion(p, 700, p->speed < pace_cap(p, 4352) ? 4 : 0, 6);
    mp.mirror = static_cast<std::uint8_t>(mirror);
    // Only the target is set for the side step; turn_step and locomotion_angle stay as they were.
    p->stored_direction = b;
    return true;
  }
  // 8. On along the run, else the running turn.
  if (angle_gap(a, b) <= 32) {
    carry_ball_step(p, 0);
    return true;
  }
  apply_turn_motion_step(p);
  const int mirror = mirror_rule(a, p->facing) ? 0 : 1;
  MotionPlayer& mp = start_turn_motion(p, 193, 4, 6);
  mp.mirror = static_cast<std::uint8_t>(mirror);
  p->stored_direction = a;
  // Bends the run by at most 0x800 toward b, half of what the cut at pace allows.
  p->locomotion_angle = toward(b, p->move_angle, 0x800);
  set_turn_rate_for_motion(p, a);
  return true;
}
