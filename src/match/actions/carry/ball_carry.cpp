/*
 * Moves a player with the ball at his feet: running, turning, stopping, shielding and the touches
 * that push the ball on. The steering entry points share one scheme: a running turn may keep the
 * frame, then the gap between wanted facing b and wanted movement a selects a band, and the band
 * sets the motion, turns the body and either steps or brakes. The motion now playing, with its
 * frame, mirror and stored angles, is the state that links one frame to the next. start_ball_carry
 * and knock_ball_on kick the ball and make the player its owner; dribble_locomotion adds shielding
 * when an opponent is close.
 */
#include "match/actions/carry/ball_carry.h"

#include <algorithm>

#include "match/actions/carry/carry_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/carry/carry_bands.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/squared_distance.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_random.h"
#include "match/core/offside.h"
#include "match/core/rule_event.h"
#include "match/core/team_data.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/movement_local.h"
#include "match/motion/movement_routines.h"
#include "match/motion/running_turns.h"
#include "match/keeper/keeper_contacts.h"

using namespace movement;

// The last move angle (step_word) of the locomotion code is run_base_angle.

namespace carry_bands {

constexpr std::uint16_t kSmallTurn = 285, kHalfTurn = 298, kHalfTurnFast = 284;
constexpr std::uint16_t kSharpTurn = 301, kSharpTurnFast = 286, kWideTurn = 420, kWideTurnFast = 287;
constexpr std::uint16_t kBackRun = 283, kBackRunSlow = 296, kCutTurn = 183, kCutTurnSlow = 187;
constexpr std::uint16_t kSlowingRun = 24, kTurnStep = 276, kBallAtFeet = 274;
constexpr std::uint16_t kDribbleRun = 554;
constexpr int kStrongerFootWord = 0, kStrongerFootBit = 0;
constexpr int kDribbleStyleBit = 8;
constexpr int kTouchWord = 4, kTouchBit1 = 14, kTouchBit2 = 21;
constexpr float kKnockReach = 64.0f;

std::uint16_t motion_now(MatchPlayer* p) { return motion_id_of(p); }

std::uint8_t stronger_foot(const MatchPlayer* p) {
  return static_cast<std::uint8_t>(squad_ability_bits(squad_player_of(*p), kStrongerFootWord, kStrongerFootBit, 1));
}

// touch2 - touch1 + 1280, doubled: the carry touch's share of the power.
std::int32_t touch_power(const MatchPlayer* p) {
  const SquadPlayer& sq = squad_player_of(*p);
  const std::int32_t t1 = static_cast<std::int32_t>(rescale_percent(squad_ability(sq, kTouchWord, kTouchBit1), 40));
  const std::int32_t t2 = static_cast<std::int32_t>(rescale_percent(squad_ability(sq, kTouchWord, kTouchBit2), 40));
  // Ratings of 10 and 30 give (30 - 10 + 1280) x 2 = 2600. The constant is far larger than the
  // ratings' part, so they shade the power without ruling it.
  return (t2 - t1 + 1280) * 2;
}

bool direction_held() { return g_match_pads.current_direction != 0; }

// The change into a carry motion w shared by the half, wide and cut bands.
void change_carry_motion(MatchPlayer* p, std::uint16_t w, std::uint16_t a, std::uint16_t b, int blend_from_turns) {
  const std::uint16_t id = motion_now(p);
  // Out of these motions w is entered at once with the caller's blend value, and the adjustments
  // of direction and frame below are skipped.
  if (is(id, {182, 190, 198, 554, 692})) {
    turn_for_next_motion(p, kTurnStep, b);
    start(p, w, 2, blend_from_turns);
    return;
  }
  // Nothing is restarted when w is already playing, so the bands can call this on each frame.
  if (w == id) return;
  turn_for_next_motion(p, kTurnStep, b);
  start(p, w, 0, 4);
  // A slow player takes the new direction outright. One at 2049 or more who already moves nearly
  // along a skips ahead to the motion's window start.
  if (p->speed < 1024) p->move_angle = a;
  if (p->speed >= 2049 && gap(p->move_angle, a) < 49) motion_of_player(p)->frame = static_cast<float>(motion_window_start(w));
}

void small_band(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::int32_t m, std::int32_t distance,
                std::uint32_t f) {
  MotionPlayer* mp = motion_of_player(p);
  if (p->speed > level(p, 6400)) {
    update_locomotion(p, a, b, m, distance);
    return;
  }
  // The gap f serves only this test, so callers steer it by the number they pass: 17 skips the
  // turn check, 22 or 31 asks for it.
  if (f >= 20 && carry_turn_check(p, b, a, distance)) return;
  if (p->speed < 1024 && gap(p->facing, b) >= 48) {
    update_locomotion(p, a, b, m, distance);
    return;
  }
  // At top speed he first goes into the slowing run, keeping his present speed as the target; the
  // small turn has to wait for a later frame.
  if (player_at_top_speed(p)) {
    start(p, kSlowingRun, 0, 4);
    p->move_speed = p->speed;
    return;
  }
  if (trot_blocked_b(p, b, a)) return;
  if (mp->motion_id != kSmallTurn) {
    // If he already faces nearly along b, the side comes from where a lies to b; otherwise from
    // the way his body still has to turn.
    mp->mirror = static_cast<std::uint8_t>(gap(b, p->facing) < 32 ? side_of(a, b) : side_of(b, p->facing));
    const bool standing = p->speed == 0;
    set_motion(mp, kSmallTurn, p->speed >= 768 ? 12 : 0);
    if (standing) p->move_angle = a;
    reblend_motion(mp, 6);
  }
  // This band turns the body toward a, the running direction, while the half and sharp bands turn
  // it toward b.
  p->facing = toward_scaled(a, p->facing, 2048);
  // The rule shared by the bands: a direction 81 or more away is not run into but braked for, and
  // it is taken once the gap has closed or he is slow enough to turn on the spot.
  if (gap(p->move_angle, a) >= 81) {
    brake_player(p, 512);
    if (p->speed < 1024) p->move_angle = a;
  } else {
    p->move_speed = m;
    player_motion_step(p);
    p->move_angle = toward_scaled(a, p->move_angle, 8192);
    if (p->move_angle != a) p->move_speed = std::min(m, level(p, 4352));
  }
  p->run_base_angle = p->move_angle;
}

void half_band(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::int32_t m, std::int32_t distance,
               std::uint16_t w) {
  if (carry_turn_check(p, b, a, distance)) return;
  const std::uint16_t id = motion_now(p);
  // A motion chosen by the caller is kept; 0 asks for the choice below. Falling from the fast half
  // turn needs low speed and at most 224 units to go, so at 300 units it goes on whatever the
  // speed.
  if (w != 0) {
  } else if (id == kBackRun || id == kHalfTurnFast) {
    w = m <= level(p, 3072) && distance <= 224 ? kHalfTurn : kHalfTurnFast;
  } else if (id == kHalfTurn) {
    w = m < level(p, 3584) ? kHalfTurn : kHalfTurnFast;
  } else {
    w = distance < 513 && m <= level(p, 3328) ? kHalfTurn : kHalfTurnFast;
  }
  change_carry_motion(p, w, a, b, 4);
  motion_of_player(p)->mirror = static_cast<std::uint8_t>(side_of(a, b));
  p->facing = toward_scaled(b, p->facing, 2048);
  if (gap(p->move_angle, a) >= 81) {
    brake_player(p, 512);
    // The half, wide and cut bands let him swing round below 3584, the small and sharp ones only
    // below 1024.
    if (p->speed < 3584) p->move_angle = a;
  } else {
    p->move_angle = a;
    // The wanted speed is raised by 22/16 before the cap: 2048 becomes 2816.
    p->move_speed = std::min(m * 22 / 16, level(p, 6400));
    player_motion_step(p);
  }
  p->run_base_angle = p->move_angle;
}

void sharp_band(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::int32_t m, std::int32_t distance,
                std::uint16_t v) {
  if (carry_turn_check(p, b, a, distance)) return;
  MotionPlayer* mp = motion_of_player(p);
  const std::uint16_t id = mp->motion_id;
  if (v != 0) {
  } else if (id == kSharpTurnFast) v = m < 2048 || distance < 128 ? kSharpTurn : kSharpTurnFast;
  else if (id == kSharpTurn) v = m < 2561 || distance < 257 ? kSharpTurn : kSharpTurnFast;
  else v = m <= level(p, 4352) || distance < 225 ? kSharpTurn : kSharpTurnFast;
  const std::uint8_t mirror = static_cast<std::uint8_t>(side_of(a, b));
  if (v != id) {
    mp->mirror = mirror;
    set_motion(mp, v, 0);
    reblend_motion(mp, 6);
    if (p->speed >= 2049) mp->frame = 14.0f;
  } else if (mp->mirror != mirror) {
    mp->mirror = mirror;
    reblend_motion(mp, 6);
  }
  p->facing = toward_scaled(b, p->facing, 2048);
  if (gap(p->move_angle, a) < 81) {
    // Each sharp motion has its own speed limit. Motion 300 comes in only as a caller's choice,
    // since the choice above yields 301 or 286.
    const std::int32_t limit = v == 300 ? 5376 : (v == kSharpTurn ? 3072 : level(p, 6400));
    p->move_speed = std::min(m, limit);
    player_motion_step(p);
    // Set after the step, so player_motion_step still works with the old direction on this frame.
    p->move_angle = a;
  } else {
    brake_player(p, 512);
    if (p->speed < 1024) p->move_angle = a;
  }
  p->run_base_angle = a;
}

void wide_band(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::int32_t m, std::int32_t distance,
               std::uint16_t chosen) {
  MotionPlayer* mp = motion_of_player(p);
  const std::uint16_t id = mp->motion_id;
  std::uint16_t w = chosen;
  if (chosen != 0) {
  } else if (id == kWideTurn) w = m <= level(p, 3328) || distance < 193 ? kWideTurn : kWideTurnFast;
  else if (is(id, {421, kTurnStep, kWideTurnFast})) w = distance >= 129 ? kWideTurnFast : (m <= level(p, 2816) ? kWideTurn : kWideTurnFast);
  else if (id == 978) w = kWideTurnFast;
  else w = m <= level(p, 2816) && distance <= 224 ? kWideTurn : kWideTurnFast;
  // The motion is chosen from the state before this check, which may start a turn of its own and
  // take the frame.
  if (carry_turn_check(p, b, a, distance)) return;
  if (chosen != 0) {
    change_carry_motion(p, w, a, b, 2);
  } else if (id == 978) {
    // Without a caller's choice 978 is left only above the level 4352, and 421 is not replaced at
    // all; it ends through other steps.
    if (w != id && p->speed > level(p, 4352)) start(p, w, 10, 2);
  } else if (id != 421) {
    change_carry_motion(p, w, a, b, 2);
  }
  mp->mirror = static_cast<std::uint8_t>(side_of(a, b));
  // Motions 420 and 978 are run sideways, so the wanted facing becomes a quarter turn off a, on
  // the mirror's side: a of 0x2000 gives 0xE000 with the mirror set and 0x6000 without it.
  if (mp->motion_id == kWideTurn || mp->motion_id == 978) b = a16(mp->mirror ? a - 0x4000 : a + 0x4000);
  p->facing = toward_scaled(b, p->facing, 2048);
  if (gap(p->move_angle, a) >= 81) {
    brake_player(p, 512);
    if (p->speed < 3584) p->move_angle = a;
  } else {
    p->move_speed = std::min(m * 22 / 16, level(p, 6400));
    p->move_angle = toward_scaled(a, p->move_angle, 2048);
    player_motion_step(p);
  }
  p->run_base_angle = p->move_angle;
}

void cut_band(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::int32_t m, std::int32_t distance,
              std::uint32_t f, bool back_run_by_speed) {
  MotionPlayer* mp = motion_of_player(p);
  // The limit falls with fatigue: 7680 at 0 and 6240 at 100. Above it he is too fast for a cut and
  // slows along the direction he already runs in.
  if (p->speed > (76800 - 144 * static_cast<std::int32_t>(p->fatigue)) / 10) {
    update_locomotion(p, p->move_angle, b, level(p, 4352), distance);
    return;
  }
  const std::uint32_t turn = dist(b, p->facing);
  // The cut turn needs three things together: a gap of at least 113, a body still at least 0x4800
  // away from b, and a run already going roughly along a.
  if (f >= 113 && turn >= 0x4800 && gap(p->move_angle, a) < 65) {
    // With the ball this near he comes to a stand first, and the frame is spent until
    // stop_and_face_ball says he has.
    if (p->ball_dist < 384 && !stop_and_face_ball(p)) return;
    // Close to a half turn the shorter side can change with a tiny change of angle, so inside
    // these motions the side already taken is kept.
    const bool keep = turn >= 0x7000 && is(mp->motion_id, {21, 22, 23, 33, 34, 35, 182, 190, 194, 195, 196, 197, 198, 199});
    if (!keep) mp->mirror = static_cast<std::uint16_t>(b - p->facing) >= 32769 ? 1 : 0;
    start(p, p->speed <= level(p, 4864) ? kCutTurnSlow : kCutTurn, 4, 4);
    p->locomotion_angle = b;
    p->stored_direction = toward(a, p->move_angle, 4096);
    // The turn is spread over the frames left, and its first share is applied at once. Later
    // frames read turn_step and locomotion_angle to finish it, as the case of motion 183 in
    // stop_and_face_step does.
    p->turn_step = turn_steps_remaining(p, p->locomotion_angle);
    p->facing = a16(mp->mirror ? p->facing - p->turn_step : p->facing + p->turn_step);
    return;
  }
  const std::uint16_t id = mp->motion_id;
  std::uint16_t w;
  // The limits depend on the motion playing: at m = 3000 the fast back run 283 goes on, 296 goes
  // on too, and a player coming from another motion starts in 296.
  if (back_run_by_speed) w = m >= (id == kBackRun ? 2816 : (id == kBackRunSlow ? 3329 : 3073)) ? kBackRun : kBackRunSlow;
  else if (id == kBackRun || id == kHalfTurnFast) w = m >= 2816 || distance >= 224 ? kBackRun : kBackRunSlow;
  else if (id == kBackRunSlow) w = m < 3329 ? kBackRunSlow : kBackRun;
  else w = distance >= 513 || m >= 3073 ? kBackRun : kBackRunSlow;
  change_carry_motion(p, w, a, b, 4);
  // He runs backwards here: the facing is held within 8192 of the direction opposite to a, leaning
  // toward b.
  p->facing = toward_scaled(toward(b, a + 0x8000, 8192), p->facing, 2048);
  if (gap(p->move_angle, a) < 81) {
    p->move_speed = m;
    approach_move_speed(p, m * 20 / 16, 16);
    player_motion_step(p);
    // The step works with a target raised by 20/16 (3200 becomes 4000), so the speed is cut back
    // to the level afterwards.
    p->speed = std::min(p->speed, level(p, 6400));
    p->move_angle = a;
  } else {
    brake_player(p, 512);
    if (p->speed < 3584) p->move_angle = a;
  }
  p->run_base_angle = a;
}

// The opening shared by the steering steps: a running turn in progress may
// take the frame.
bool turn_took_frame(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::int32_t distance) {
  if (!continue_turn_motion(p, a, distance)) return false;
  MotionPlayer* mp = motion_of_player(p);
  // The motions listed may be broken off early; another turn that continue_turn_motion still runs
  // keeps the frame.
  if (!is(mp->motion_id, {26, 27, 693, 694, 695, 697, 698})) return true;
  // Late means past two thirds of the motion: with a length of 30, after frame 20. Being near the
  // target, or facing b while the gap is 17 or more, also releases the frame.
  const bool late = static_cast<float>(mp->frame) * 3.0f > 2.0f * static_cast<float>(motion_length(mp->motion_id));
  return !(distance < 320 || (gap(b, a) >= 17 && gap(p->facing, b) < 33) || late);
}

bool plain_locomotion_rule(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::int32_t m, std::int32_t distance) {
  MotionPlayer* mp = motion_of_player(p);
  // A break out of the switch hands the frame to plain locomotion, while returning false lets the
  // caller go on to its bands.
  switch (mp->motion_id) {
    case 19: case 108: case 109: case 193: case 282: case 693:
      break;
    case 24: case 36:
      if (mp->frame > 12.0f) return false;
      break;
    case 107:
      if (gap(p->facing, b) < 33) return false;
      break;
    case 3:
      if (gap(p->stored_direction, b) > 40 && gap(p->stored_direction, a) > 48) return false;
      break;
    case 700:
      if (gap(a, p->stored_direction) >= 33) return false;
      break;
    case 183: case 187:
      update_locomotion(p, a, b, m, distance);
      // If locomotion has ended the cut turn in motion 2, he goes into motion 1 instead, from
      // frame 16 and on the side given by b against a.
      if (mp->motion_id == 2) {
        mp->mirror = static_cast<std::uint8_t>(side_of(b, a));
        set_motion(mp, 1, 16);
      }
      return true;
    case 188:
      // Motion 188 keeps the frame until the stop is over or may be interrupted; then he brakes
      // and the bands take over on the same frame.
      if (!stop_player_motion(p, 0) && !motion_interruptible(p)) return true;
      brake_player(p, 1024);
      return false;
    default:
      return false;
  }
  update_locomotion(p, a, b, m, distance);
  return true;
}

}  // namespace carry_bands

using namespace carry_bands;

void steer_player_motion(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::int32_t speed,
                         std::int32_t distance) {
  const std::int32_t m = std::min(speed, level(p, 6400));
  if (turn_took_frame(p, a, b, distance)) return;
  std::uint32_t f = gap(b, a);
  MotionPlayer* mp = motion_of_player(p);
  const std::uint16_t id = mp->motion_id;
  // Comes after the gap and id are read but before the bands, because some motions must run on
  // under plain locomotion whatever the gap is.
  if (plain_locomotion_rule(p, a, b, m, distance)) return;
  switch (id) {
    case 1:
      // The 97 lies under cut_band's mark of 113, so no cut turn starts out of motion 1.
      if (f > 87) return cut_band(p, a, b, m, distance, 97);
      break;
    case 182: case 198: case 554: case 692:
      if (f >= 22 && f <= 30) return small_band(p, a, b, m, distance, 22);
      break;
    case 276: case 287: case 420: case 421: case 978:
      // The wide band reaches four past both borders while such a motion plays: 46 would otherwise
      // be a half turn and 82 a back run.
      if ((f >= 44 && f <= 48) || (f >= 80 && f <= 84)) return wide_band(p, a, b, m, distance);
      break;
    case 283: case 296:
      // A back run counts as 113 from a gap of 108 on, which opens the cut turn a little early.
      // After a half turn, gaps of 112 to 116 count as 111 and hold it back.
      if (f >= 108) return cut_band(p, a, b, m, distance, 113);
      break;
    case 284: case 297:
      if (f >= 76 && f <= 80) return cut_band(p, a, b, m, distance, 81);
      if (f >= 112 && f <= 116) return cut_band(p, a, b, m, distance, 111);
      break;
    case 285:
      if (f < 37) return small_band(p, a, b, m, distance, 31);
      break;
    case 286:
      // Passing 17 keeps small_band's turn check out although the real gap is above its mark of
      // 20.
      if (f >= 28 && f <= 32) return small_band(p, a, b, m, distance, 17);
      if (f >= 48 && f <= 52) return sharp_band(p, a, b, m, distance);
      break;
    case 300: case 301:
      if (f >= 12 && f <= 16) return small_band(p, a, b, m, distance, 17);
      if (f >= 48 && f <= 52) return sharp_band(p, a, b, m, distance);
      break;
    case 422:
      // Below 208 the distance counts as 128, so the short step's follow-up is chosen as for a
      // near target.
      if (distance < 208) distance = 128;
      if (f < 33) return small_band(p, a, b, m, distance, f);
      if (f < 49) return sharp_band(p, a, b, m, distance);
      break;
    default:
      break;
  }
  // The default borders. The sharp band is missing because only the motions 286, 300, 301 and 422
  // lead into it, by the cases above.
  if (f < 33) return small_band(p, a, b, m, distance, f);
  if (f < 49) return half_band(p, a, b, m, distance);
  if (f < 81) return wide_band(p, a, b, m, distance);
  cut_band(p, a, b, m, distance, f);
}

void sprint_toward_angle(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::int32_t speed,
                         std::int32_t distance) {
  const std::int32_t m = std::min(speed, level(p, 6400));
  const std::uint32_t f = gap(b, a);
  if (continue_turn_motion(p, a, distance)) return;
  MotionPlayer* mp = motion_of_player(p);
  const std::uint16_t id = mp->motion_id;
  // Up to a gap of about 96, and in motions that must play on, he simply runs; the rest of this
  // method handles running backwards.
  const bool plain = (id == 18 && p->speed > level(p, 6912)) || is(id, {104, 106, 107, 109, 110, 183, 187}) ||
                     (is(id, {182, 190, 194, 195, 196, 197, 198}) && f >= 14 && f <= 22) ||
                     (id == kTurnStep && f >= 36 && f <= 104) || (is(id, {554, 692}) && f <= 26) ||
                     ((id == 1 || id == 2) ? f <= 95 : f <= 96);
  if (plain) {
    update_locomotion(p, a, b, m, distance);
    return;
  }
  // From here b is held within 4096 of the direction opposite to a, so he keeps his back nearly to
  // where he runs.
  b = toward(b, a + 0x8000, 4096);
  if (p->speed > 2048 && dist(b, p->facing) > 0x3fff) {
    // A cut turn fits only a run that already goes along a. Otherwise he is stopped first and the
    // turn waits for a later frame.
    if (gap(p->move_angle, a) > 48) {
      stop_and_face_step(p, 0);
      return;
    }
    if (!is(id, {33, 34, 35, 182, 188, 190, 194, 195, 196, 197, 198, 199}))
      mp->mirror = static_cast<std::uint16_t>(b - p->facing) > 0x8000 ? 1 : 0;
    const std::uint16_t cut = p->speed > level(p, 4864) ? kCutTurn : kCutTurnSlow;
    int ratio = 2000;
    // Coming from motion 3, the cut starts at the part that motion had left, but never below 2000:
    // progress 3000 gives 7000, progress 9000 gives 2000.
    if (id == 3 && 10000 - motion_progress(mp) > 2000) ratio = 10000 - motion_progress(mp);
    set_motion_at_ratio(mp, cut, ratio);
    p->move_speed = p->speed;
    reblend_motion(mp, 4);
    p->locomotion_angle = b;
    p->stored_direction = toward(a, p->move_angle, 4096);
    // The turn is planned to end six frames before the motion does.
    p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, p->locomotion_angle, motion_length(cut) - 6));
    p->facing = a16(mp->mirror ? p->facing - p->turn_step : p->facing + p->turn_step);
    return;
  }
  apply_turn_motion_step(p);
  if (id != 2) {
    turn_for_next_motion(p, 2, b);
    start(p, 2, 16, 4);
    if (p->speed < 1024) {
      mp->frame = 0.0f;
      p->move_angle = a;
    }
  }
  p->facing = toward_scaled(a + 0x8000, p->facing, 1024);
  if (p->speed < 2048) p->move_angle = a;
  // Within 8192 of a he bends his run and speeds up by 20/16; further off he brakes and swings the
  // direction round faster, by up to 8192 a frame.
  if (dist(p->move_angle, a) <= 8192) {
    p->move_angle = toward_scaled(a, p->move_angle, 1024);
    p->move_speed = std::min(m * 20 / 16, level(p, 6400));
    player_motion_step(p);
  } else {
    brake_player(p, 512);
    p->move_angle = toward_scaled(a, p->move_angle, 8192);
  }
  p->run_base_angle = p->move_angle;
}

// Starts carrying the ball in one of three ways: from a standing motion, from a slow run, or with
// a first touch at speed. With enter_state 0 the action state and sub-state are left to the
// caller.
void start_ball_carry(MatchPlayer* p, int enter_state) {
  MotionPlayer* mp = motion_of_player(p);
  if (enter_state) {
    p->action_state = kActRunWithBall;
    // Motion 274 is in the list tested below, and id is read after this line, so a slow player
    // goes on into his dribble motion within the same call.
    if (mp->motion_id != kDribbleRun && p->speed < 1024) start(p, kBallAtFeet, 0, 4);
  }
  const std::uint16_t id = mp->motion_id;
  const bool owner = g_ball_play.ball_owner == p->id;
  if (is(id, {0, 447, 799, 103, kBallAtFeet})) {
    const std::uint32_t style = squad_ability_bits(squad_player_of(*p), 0, kDribbleStyleBit, 2);
    const std::uint16_t dribble = style == 2 ? 562 : (style == 3 ? 555 : kDribbleRun);
    start(p, dribble, 0, 4);
    // A faster player joins the dribble motion further in, so that its first steps from a stand
    // are not seen at speed.
    if (p->speed > 3072) mp->frame = 10.0f;
    else if (p->speed > 1536) mp->frame = 5.0f;
    p->move_angle = p->ball_angle;
    if (enter_state) {
      p->collision_class = 0;
      p->sub_state = sub_code(RunWithBallStep::kLongPushSetUp);
    }
    // Sets a target 512 units ahead along his facing; no touch is played on this path, and the
    // method ends here.
    p->target_x = p->x + static_cast<float>(dir_step_x(p->facing, 512));
    p->target_z = p->z + static_cast<float>(dir_step_z(p->facing, 512));
    return;
  }
  if (p->speed < 3072 && !is(id, {106, 109, 110, 554, 555, 562, 692})) {
    set_motion(mp, kDribbleRun, 10);
    mp->mirror = stronger_foot(p);
    reblend_motion(mp, 6);
    if (enter_state) {
      p->collision_class = 0;
      p->sub_state = owner ? 55 : 0;
    }
    return;
  }
  if (!is(id, {106, 109, 110, 554, 555, 562, 692})) {
    // At 3072 or more the dribble run takes over the frame of the motion it replaces.
    set_motion_at_frame(mp, kDribbleRun, mp->frame);
    mp->mirror = stronger_foot(p);
  }
  set_head_look_mode(p, 0);
  p->move_angle = p->facing;
  std::uint16_t e = p->facing;
  // Above the level 6400 he cannot bend the touch; below it the pad pulls it off his facing by at
  // most 2048.
  if (p->speed <= level(p, 6400)) e = toward(pad_direction(p), p->facing, 2048);
  // With speed 4000, top speed 6000 and a touch power of 2560 the base is (5000 + 2560) x 8 / 10 =
  // 6048, before adjust_kick_power.
  const std::int32_t t = adjust_kick_power(p, e, ((p->speed + p->carry_top_speed) / 2 + touch_power(p)) * 8 / 10);
  if (g_ball_play.ball_controller == p->id) {
    // A ball nearly under him gets 1024 more, to bring it out in front.
    const std::int32_t power = p->ball_dist < 64 ? t + 1024 : t;
    kick_ball(p, e, power, static_cast<std::int32_t>(g_ball.m.vertical_speed * -0.0013297872f));
    g_ball_play.ball_owner = p->id;
    post_carry_event(p);
    set_ball_contact_part(p);
    g_ball.retouch_lock = static_cast<std::uint8_t>(E(6));
    // Counts the time since the last touch from zero again; chase decisions elsewhere wait on this
    // value.
    g_loose_ball.frames_since_touch = 0.0f;
  }
  p->wait_timer = static_cast<std::uint8_t>(E(5));
  if (enter_state) {
    // Ownership is asked again because the kick above may just have given it to him; without it he
    // starts from the entry sub-state.
    if (g_ball_play.ball_owner == p->id) {
      if (mp->motion_id == 106) {
        reset_kick_gauge(p);
        p->state_bytes[2] = 0;
        p->sub_state = sub_code(RunWithBallStep::kStartRun);
      } else {
        p->sub_state = sub_code(RunWithBallStep::kFreshRunClear);
      }
    } else {
      p->sub_state = kSubEntry;
    }
  }
}

// Gives the ball one touch in the running direction. The answer is 1 when the ball was played, 0
// when the cooldown, the motion or the reach forbids it, and then nothing has been changed.
int knock_ball_on(MatchPlayer* p, std::uint16_t angle) {
  const std::uint16_t id = motion_now(p);
  if (id == 789 || id == 815 || g_ball.knock_cooldown != 0) return 0;
  // Within 64 units the touch is granted; further out ball_contact_check has to confirm it.
  if (static_cast<float>(p->ball_dist) > kKnockReach && !ball_contact_check(p, 24, p->facing, 0, 0, 255, 0)) return 0;
  if (!offside_watch_receive(p)) offside_watch_pass(p);
  std::uint16_t e;
  std::int32_t x = 0;
  switch (id) {
    case 73: e = angle; x = 512; break;
    case 96: e = p->wanted_angle; x = -1024; break;
    case 745: case 782: case 783: case 784: case 785: case 786: case 787: case 789: e = g_ball.m.direction; break;
    default:
      // Starts from the given angle and bends by at most 4096 toward the pad, or toward the ball's
      // own direction when no pad direction is held.
      e = toward(direction_held() ? pad_direction(p) : g_ball.m.direction, angle, 4096);
      break;
  }
  const std::int32_t t = adjust_kick_power(p, e, x + (p->speed + p->carry_top_speed) / 2 + touch_power(p));
  // Height is negative y, so this is true for a ball above a mark scaled by the player's height
  // field: 144 units at a field of 35. Such a ball is played with 7/10 of the power.
  const bool high = g_ball.m.y < static_cast<float>(scale_by_ability(p, -144));
  kick_ball(p, e, high ? t * 7 / 10 : t, static_cast<std::int32_t>(g_ball.m.vertical_speed * -0.005319149f));
  g_ball_play.ball_owner = p->id;
  post_carry_event(p);
  set_ball_contact_part(p);
  g_ball.m.spin = -(3072 + match_random_below(1024));
  g_ball.knock_cooldown = static_cast<std::uint8_t>(E(2));
  // The ball's path is worked out anew after the kick and the spin are set, so the forecast
  // contains both.
  simulate_ball_frames(E(24));
  return 1;
}

bool stop_and_face_ball(MatchPlayer* p) { return stop_and_face_step(p, 0) != 0; }

namespace {

// The standing rule of stop_and_face_step: settle while the run hold lasts.
int settle(MatchPlayer* p) {
  if (run_hold(p) == 0) return 1;
  // Drops a share of the speed on each call while the hold runs: a base rate of 1 keeps 90
  // percent, so 1000 becomes 900; a rate of 2 keeps 80.
  p->speed = static_cast<std::int32_t>(static_cast<float>(100.0f - 10.0f * g_motion_table.base_rate) *
                                       static_cast<float>(p->speed) / 100.0f);
  return 0;
}

void settle_into(MatchPlayer* p, std::uint16_t stand) {
  run_hold(p) = static_cast<std::uint8_t>(E(4));
  start(p, stand, 0, 4);
  settle(p);
}

// Chooses how to stop by the gap between T and his run: nearly ahead he runs out, to the side he
// turns out of the run, behind him he turns right round. Returns 1 only if he is already slow and
// faces T.
int face_general_rule(MatchPlayer* p, std::uint16_t T) {
  MotionPlayer* mp = motion_of_player(p);
  if (gap(p->facing, T) < 22 && p->speed < 2048) return 1;
  const std::uint32_t m = gap(T, p->move_angle);
  const std::int32_t v = p->speed;
  if (m < 23) {
    if (v > level(p, 6912)) {
      start(p, 36, 0, 4);
      return 0;
    }
    if (v < level(p, 4352)) {
      // The slower he is, the less is taken off the start frame: v = 3000 moves it back 5 frames,
      // v = 1000 just 1, and it stops at 0.
      const float back = static_cast<float>(v / 512);
      start_motion_blend(mp, 707, 10, 8);
      mp->frame = std::max(mp->frame - back, 0.0f);
    } else {
      start_motion_blend(mp, 707, 2, 8);
    }
    p->move_speed = v;
    player_motion_step(p);
    return 0;
  }
  if (m < 97) {
    mp->mirror = static_cast<std::uint16_t>(p->move_angle - T) < 32769 ? 1 : 0;
    // Three speeds, three ways round: above the level 6400 a running turn, up to 4096 a turn
    // nearly on the spot, and between them motion 200, which carries the speed along.
    if (v > level(p, 6400)) {
      start_motion_blend(mp, 19, 4, 6);
      p->stored_direction = T;
      p->locomotion_angle = p->move_angle;
      set_turn_rate_for_motion(p, T);
      p->move_speed = v;
    } else if (v <= 4096) {
      if (gap(p->facing, T) > 48) {
        set_motion(mp, 191, static_cast<std::uint8_t>(motion_window_end(191) + 2));
        p->stored_direction = toward(T, a16(p->move_angle + (mp->mirror ? -0x4000 : 0x4000)), 6144);
        p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, p->stored_direction, 20));
      } else {
        p->facing = T;
        set_motion(mp, kTurnStep, static_cast<std::uint8_t>(motion_window_end(kTurnStep)));
      }
      reblend_motion(mp, 4);
    } else {
      start_motion_blend(mp, 200, 4, 6);
      p->stored_direction = toward(T, p->move_angle, 20480);
      set_turn_rate_for_motion(p, p->stored_direction);
      p->move_speed = v;
    }
    return 0;
  }
  // T lies behind his run but the body has already come round, so the rest is a short finishing
  // motion instead of a full turn.
  if (gap(p->facing, T) < 65) {
    if (mp->motion_id == 193) {
      set_motion(mp, 1, static_cast<std::uint8_t>(motion_window_end(1)));
      p->stored_direction = toward(T, p->facing, 8192);
      p->move_speed = level(p, 3328);
    } else {
      set_motion(mp, 2, static_cast<std::uint8_t>(motion_window_end(2)));
      p->stored_direction = toward(T, a16(p->move_angle + 0x8000), 8192);
    }
    reblend_motion(mp, 6);
    return 0;
  }
  p->move_speed = v;
  apply_turn_motion_step(p);
  const std::uint16_t d = static_cast<std::uint16_t>(T - p->facing);
  const bool border = std::abs(p->x) >= kGoalLineX + 32.0f || std::abs(p->z) >= kTouchLineZ + 32.0f;
  // More than 32 units outside the lines the side is chosen the other way about, so the turn goes
  // the long way round there.
  mp->mirror = border ? (d < 32769 ? 1 : 0) : (d > 0x8000 ? 1 : 0);
  set_motion(mp, v > level(p, 5376) ? 188 : 189, 0);
  if (v > level(p, 5376)) mp->rate *= 1.2f;
  reblend_motion(mp, 4);
  set_turn_rate_for_motion(p, T);
  p->locomotion_angle = T;
  p->stored_direction = p->move_angle;
  return 0;
}

}  // namespace

// One frame of stopping and turning to the ball, to wanted_angle (kind 1) or to his own facing
// (kind 2). An answer of 1 means he has settled and the caller may give him a new step; 0 means
// the frame is used up and it must be called again.
int stop_and_face_step(MatchPlayer* p, int kind) {
  MotionPlayer* mp = motion_of_player(p);
  const std::uint16_t T = kind == 1 ? p->wanted_angle : (kind == 2 ? p->facing : p->ball_angle);
  if (turn_lock(p) != 0 && continue_turn_motion(p, p->move_angle, 256)) return 0;
  const std::uint16_t id = mp->motion_id;
  // Frame, length and end are taken before update_locomotion below, which may change the motion;
  // the tests that follow are about the motion he came in with.
  const float frame = mp->frame;
  const float length = static_cast<float>(motion_length(id));
  const bool done = motion_finished(mp);
  const float W2 = static_cast<float>(motion_window_end(id));
  if (id == 19) {
    update_locomotion(p, p->locomotion_angle, p->ball_angle, level(p, 6400), 256);
    if (frame <= length - 10.0f && p->speed > level(p, 6400)) return 0;
  } else if (id == 693) {
    update_locomotion(p, p->stored_direction, p->ball_angle, level(p, 6400), 1024);
    if (frame <= length - 12.0f) return 0;
  }
  switch (id) {
    case 0: case 302: case 423: case 447:
      return settle(p);
    case 1:
      if (done) {
        start(p, 0, 0, 2);
        p->speed = 0;
        return 1;
      }
      p->stored_direction = toward(p->ball_angle, p->facing, 8192);
      // Past the window's end the body turns and he steps on; before it he counts as settled at
      // once.
      if (frame > W2) {
        p->facing = toward_scaled(p->stored_direction, p->facing, 1024);
        player_motion_step(p);
        return 0;
      }
      return 1;
    case 897: case 898: case 899: case 900:
      return 1;
    case 2:
      if (done) {
        start(p, 0, 0, 2);
        p->speed = 0;
        return 1;
      }
      if (frame > W2) {
        p->facing = toward_scaled(p->stored_direction, p->facing, 4096);
        player_motion_step(p);
      } else {
        p->move_speed = p->speed * 7 / 10;
        p->stored_direction = toward(p->ball_angle, p->facing, 6144);
        // Skips straight to the window's end, so that the turning part above starts on the next
        // frame.
        mp->frame = W2;
        reblend_motion(mp, 2);
      }
      return 0;
    case 24:
      if (p->speed <= level(p, 6400)) break;
      if (done) start(p, 692, 2, 4);
      {
        const std::int32_t accel = acceleration_rating(*p);
        // The speed aimed at sinks with fatigue: 5760 at 0, 4680 at 100.
        approach_speed(p, (57600 - 108 * static_cast<std::int32_t>(p->fatigue)) / 10, p->fatigue_fine - accel / 10 + 40);
      }
      return 0;
    case 36:
      player_motion_update(p);
      if (done) {
        set_motion(mp, 908, static_cast<std::uint8_t>(motion_window_start(908)));
      }
      return 0;
    case 104:
      if (frame <= 6.0f) {
        run_hold(p) = static_cast<std::uint8_t>(E(2));
        start(p, 0, 0, 2);
        return 1;
      }
      break;
    case 182:
      if (p->speed > 1535) {
        if (frame > W2 + 2.0f) {
          p->move_angle = p->locomotion_angle;
          return stop_player_motion(p, 0) ? 1 : 0;
        }
        break;
      }
      run_hold(p) = static_cast<std::uint8_t>(E(4));
      start(p, 423, 0, 4);
      return 0;
    case 183:
      p->facing = toward(p->locomotion_angle, p->facing, p->turn_step);
      // Takes off up to 1024 a frame but does not brake below 1024: 3000 becomes 1976, 1500
      // becomes 1024, and 600 stays 600.
      p->speed = std::max(p->speed - 1024, std::min(p->speed, 1024));
      if (p->facing == p->locomotion_angle || done) {
        // Clears the turn lock with the change of motion; left set, the test at the top would go
        // on handing his frames to the turn.
        p->facing = toward(p->facing, p->locomotion_angle, 0x2000);
        set_motion(mp, 2, 16);
        turn_lock(p) = 0;
      }
      return 0;
    case 188: case 189:
      if (done) {
        p->speed = 0;
        set_motion(mp, 0, 0);
        return 1;
      }
      // Turns by a fixed step to the mirror's side without testing for the target angle;
      // face_general_rule set the step when it started the motion.
      p->facing = a16(mp->mirror ? p->facing - p->turn_step : p->facing + p->turn_step);
      player_motion_step(p);
      return 0;
    case 191:
      if (frame > W2 + 2.0f) return stop_player_motion(p, 0) ? 1 : 0;
      break;
    case 192:
      p->facing = toward_scaled(a16(p->move_angle + (mp->mirror ? -0x4000 : 0x4000)), p->facing, 2048);
      player_motion_step(p);
      if (done) {
        set_motion(mp, 0, 0);
        // The motion ends with him the other way round, so the mirror flips and the stored
        // direction becomes his new running direction.
        mp->mirror ^= 1;
        p->move_angle = p->run_base_angle = p->stored_direction;
        return 1;
      }
      return 0;
    case 193:
      update_locomotion(p, p->move_angle, p->stored_direction, 2048, 2048);
      brake_player(p, 256);
      if (mp->frame >= 14.0f) {
        set_motion(mp, 0, 0);
        return 1;
      }
      return 0;
    case 200:
      // From frame 14 the turn is sped up to 4096 a frame so that he reaches the stored direction
      // before the motion is over.
      if (frame >= 14.0f) p->turn_step = 4096;
      p->facing = toward(p->stored_direction, p->facing, p->turn_step);
      player_motion_step(p);
      if (done) {
        set_motion(mp, 0, 0);
        return 1;
      }
      return 0;
    case 276:
      if (done) {
        start(p, 0, 0, 4);
        return 1;
      }
      if (frame > W2) {
        const std::uint16_t side_dir = a16(p->move_angle + (mp->mirror ? -0x4000 : 0x4000));
        // He turns to the side of his run, leaning toward T by at most 4608.
        p->facing = toward_scaled(toward(T, side_dir, 4608), p->facing, 2048);
        player_motion_step(p);
        return 0;
      }
      if (p->speed < 2048 || frame < 8.0f) {
        // Blends longer the faster he is: a speed of 1800 gives 1 + 1 = 2 frames, and the hold
        // lasts as long. The general rule still runs afterwards.
        const int n = p->speed / 1024 + 1;
        start_motion_with_prev(mp, 0, 0, static_cast<std::uint8_t>(n));
        run_hold(p) = static_cast<std::uint8_t>(n);
      }
      break;
    case 283: case 284: case 285: case 286: case 287:
      // The running turns 283 to 287 settle into motion 0, the slower ones below into 423; the
      // hold set there keeps him at 0 until it runs out.
      settle_into(p, 0);
      return 0;
    case 296: case 297: case 298: case 299: case 300: case 301: case 420: case 421: case 978:
      settle_into(p, 423);
      return 0;
    case 422: {
      const int n = p->speed / 1024;
      start_motion_with_prev(mp, 423, 0, static_cast<std::uint8_t>(n));
      run_hold(p) = static_cast<std::uint8_t>(n);
      return 0;
    }
    case 643:
      set_motion(mp, 422, 0);
      p->speed = p->speed * 85 / 100;
      return 0;
    case 706:
      if (done) {
        set_motion(mp, 0, 0);
        return 1;
      }
      player_motion_update(p);
      return 0;
    case 707: case 709:
      player_motion_update(p);
      if (done) {
        set_motion(mp, 0, 0);
        return 1;
      }
      return 0;
    case 708:
      player_motion_step(p);
      if (done) {
        p->speed = 0;
        set_motion(mp, 0, 0);
        return 1;
      }
      return 0;
    default:
      break;
  }
  return face_general_rule(p, T);
}

namespace {

constexpr std::uint16_t kShieldSide = 714, kShieldSideOther = 717, kShieldBack = 715, kShieldBackWide = 716;
constexpr std::uint16_t kShieldHold = 718, kShieldStep = 719, kShieldRun = 720, kShieldTurn = 766;

// Where the shielding player has nothing better to do: steer on, or, at the
// ball, come to a stand and then turn on the spot toward b. While the stop
// still runs it is his step for the frame: steering on as well would start
// a fresh turn from the stand that the stop brakes out of again next frame,
// and he would never come round to a ball lying at his side.
void shield_fallback(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::int32_t speed, std::int32_t distance,
                     bool near) {
  if (!near) steer_player_motion(p, a, b, speed, distance);
  else if (stop_and_face_ball(p)) turn_on_spot(p, b, 0);
}

// Plays the shielding motion m, starting it from the frame when he is not
// in it already.
bool begin_shield(MatchPlayer* p, std::uint16_t m, int frame) {
  // True only on the frame the motion starts, which lets callers blend once and not on each frame.
  if (motion_now(p) == m) return false;
  set_motion(motion_of_player(p), m, static_cast<std::uint8_t>(frame));
  return true;
}

}  // namespace

// Carries the ball with an opponent in mind. Turns, motions that must play out and a fast straight
// run go to the ordinary steering; otherwise the nearest presser's distance and his angle to the
// wanted facing select a shielding motion.
void dribble_locomotion(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::int32_t speed,
                        std::int32_t distance) {
  if (turn_took_frame(p, a, b, distance)) return;
  MotionPlayer* mp = motion_of_player(p);
  const std::uint16_t id = mp->motion_id;
  if (is(id, {24, 36}) && mp->frame <= 12.0f) {
    update_locomotion(p, a, b, speed, distance);
    return;
  }
  if (is(id, {19, 108, 109, 183, 193, 282, 693})) {
    update_locomotion(p, a, b, speed, distance);
    return;
  }
  const bool runs_on = is(id, {3, 107, 720, 24, 36});
  if ((id >= 39 && id <= 42) ||
      (!runs_on && p->speed > level(p, 4352) && gap(p->facing, p->move_angle) <= 32)) {
    steer_player_motion(p, a, p->ball_angle, speed, distance);
    return;
  }

  const MatchPlayer* q = pressing_leader_for_point(p, p->x, p->z);
  // Aims at where the opponent will be one step of his velocity later.
  const std::uint16_t lo = angle_to_point(p->x, p->z, q->x + q->vx, q->z + q->vz);
  const bool near = distance < 128;
  const std::uint32_t k = squared_distance(p->x, p->z, q->x, q->z);
  // 147457 is one more than 384 squared: an opponent more than 384 units away needs no shielding.
  if (k >= 147457) {
    shield_fallback(p, a, b, speed, distance, near);
    return;
  }

  const std::int32_t h = static_cast<std::int32_t>(p->fatigue);
  std::uint32_t e = gap(b, lo);
  // Motion 766 has its first 10 frames to itself at no more than half his level speed; after that
  // a gap of up to 48 counts as 31, which leads into the first case below.
  if (id == kShieldTurn) {
    if (mp->frame <= 10.0f) {
      p->facing = toward(b, p->facing, 4096);
      p->move_angle = a;
      approach_speed(p, std::min(level(p, 6400) / 2, speed), h + 12);
      return;
    }
    if (e <= 48) e = 31;
  }
  if (id == kShieldHold || id == kShieldStep) {
    if (id == kShieldHold && e >= 88) e = 105;
    p->facing = toward_scaled(id == kShieldHold ? b : lo, p->facing, 2048);
    p->move_angle = a;
    // Holding or stepping over the ball limits him to 1024, and the lower speed also counts in the
    // cases that follow.
    speed = std::min(speed, 1024);
    approach_speed(p, speed, h + 12);
    if (near) return;
  }

  const std::int32_t mspeed = std::min(speed, 2048);
  // The opponent stands where he wants to face. Past 256 units he is ignored; nearer, distance
  // decides between the step at the ball and the shielding run.
  if (e < 32) {
    if ((distance > 384 || k > 0x23fff) && k > 0xffff) {
      if (distance > 63) steer_player_motion(p, a, b, speed, 256);
      else if (near && stop_and_face_ball(p)) turn_on_spot(p, b, 0);
    } else if (distance <= 64) {
      // 25599 is just under 160 squared, so at the ball he shields only when the opponent is
      // closer than 160.
      if (k > 25599) return shield_fallback(p, a, b, speed, distance, near);
      if (begin_shield(p, kShieldStep, 6)) reblend_motion(mp, 4);
      approach_speed(p, mspeed, h + 12);
    } else if (gap(p->facing, b) > 47) {
      steer_player_motion(p, a, b, speed, distance);
    } else {
      begin_shield(p, kShieldRun, 10);
      player_motion_step(p);
      p->move_angle = toward_scaled(a, p->move_angle, 8192);
    }
    return;
  }
  if (e < 80) {
    if (distance < 97 || (k > 0xffff && speed < 4097)) return shield_fallback(p, a, b, speed, distance, near);
    if (gap(p->facing, b) > 47) return steer_player_motion(p, a, b, speed, distance);
    // The opponent is off to one side: which side of the running direction he is on picks the
    // motion, so the mirror is always cleared.
    if (begin_shield(p, static_cast<std::uint16_t>(lo - a) > 0x8000 ? kShieldSide : kShieldSideOther, 0))
      reblend_motion(mp, 4);
    mp->mirror = 0;
    player_motion_step(p);
    p->move_angle = toward_scaled(a, p->move_angle, 8192);
    return;
  }
  if (!is(id, {111, kShieldHold}) && (distance > 63 || k > 82943)) {
    // The opponent is behind the wanted facing. Beyond 320 units (102400 is 320 squared), or with
    // the body still turned away from b, he steers on as usual.
    if (k > 102400 || gap(p->facing, b) > 47) return steer_player_motion(p, a, b, speed, distance);
    begin_shield(p, gap(a, lo) > 64 ? kShieldBackWide : kShieldBack, 0);
    player_motion_step(p);
    p->move_angle = toward(a, p->move_angle, 8192);
    return;
  }
  // At the ball the hold starts only with the opponent inside 224 units, as 50176 is 224 squared.
  // If it already plays, the facing and speed were set further up.
  if (k >= 50176) return shield_fallback(p, a, b, speed, distance, near);
  if (begin_shield(p, kShieldHold, 0)) {
    reblend_motion(mp, 4);
    p->facing = toward(b, p->facing, 4096);
    p->move_angle = a;
    approach_speed(p, mspeed, h + 12);
  }
}
