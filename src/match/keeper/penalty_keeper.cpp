/*
 * Prepares the keeper who faces a penalty: his pose while the kick is pending, then his answer to
 * it. Both steps are handed the taker and find the keeper as the first opponent of the taker's id.
 * The answer sets a guessed direction against the zone in g_penalty_kick, so that zone must be
 * written before the dive is chosen. The result is left in the keeper's record, in g_keeper_step
 * and in the loose-ball clock, and the action state given here carries the movement on.
 */
#include "match/keeper/penalty_keeper.h"

#include <cstdint>

#include "match/actions/kick/penalty_kick.h"
#include "match/actions/shared/action_local.h"
#include "match/core/action_codes.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_random.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_rush.h"
#include "match/keeper/keeper_step.h"
#include "match/keeper/shot_stopping.h"
#include "match/motion/pad_commands.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_services.h"
#include "match/motion/motion_table.h"

namespace {

using action_local::fr;
using action_local::st;

// The keeper's set motion before the run-up ends, and his ready motion.
constexpr std::uint16_t kKeeperSetKind = 54;
constexpr std::uint16_t kKeeperReadyKind = 55;
constexpr std::uint16_t kCrouchMotion = 1000;
constexpr std::uint8_t kCrouchBlend = 4;
constexpr std::uint8_t kReadyReblend = 8;
constexpr float kCrouchRate = 0.7f;
constexpr float kReadyRate = 0.8f;
constexpr std::int32_t kCrouchSpeed = 2048;
// Sub-states of state 54 that the keeper's stance puts him in.
constexpr std::uint16_t kStanceCrouch = 17;
constexpr std::uint16_t kStanceReady = 22;
// The dive at the strike. A computer keeper guesses one of four directions
// (command bits 0xe0) or stands; the guess against the zone aimed at gives
// a dive, a late dive, a run across his line or a stand.
constexpr std::uint8_t kNoKeeperState = 255;
constexpr std::uint8_t kLastPadController = 7;
// Within these three bits 32 stands for his right and 128 for his left, and adding 64 makes the
// guess low: 32 + 64 = 96, 128 + 64 = 192. A 64 with neither side matches no guess and falls to
// the standing case.
constexpr std::uint32_t kGuessMask = 0xe0;
// The guesses by the dive they bring when he dives at once: high to his
// right (toward -z for side 0), low to his right, high and low to his left.
constexpr std::uint32_t kGuessHighRight = 32, kGuessLowRight = 96, kGuessHighLeft = 128, kGuessLowLeft = 192;
constexpr std::uint8_t kContactWalking = 3;
constexpr float kReturnInward = 64.0f;
constexpr std::int32_t kClockUnset = 255;
constexpr std::int32_t kRunSpeed = 3584, kRunSpeedSpread = 512;
constexpr float kLowDiveHeight = -32.0f, kHighDiveHeight = -512.0f;
constexpr std::uint16_t kLowPenaltyDive = 969, kHighPenaltyDive = 963;
constexpr std::uint16_t kLateDiveMotion = 432;
constexpr int kLateDiveKind = 58;

// The direction his side attacks.
std::uint16_t guide_direction(const MatchPlayer& k) { return k.side == 0 ? 0 : 0x8000; }

}  // namespace

// The kind of the motion now playing picks the pose: kind 54 blends into the crouch, kind 55
// becomes the ready stance, and another kind leaves him untouched. Without a motion player nothing
// is written.
void keeper_penalty_stance(MatchPlayer* taker) {
  MatchPlayer& k = player_by_id(opponent_first_id(taker->id));
  MotionPlayer* mp = motion_player_of(k);
  if (!mp) return;
  const std::uint16_t kind = kind_for_motion(mp->motion_id);
  if (kind == kKeeperSetKind) {
    start_motion_blend(mp, kCrouchMotion, 0, kCrouchBlend);
    mp->rate = kCrouchRate * g_motion_table.base_rate;
    k.move_angle = k.facing;
    k.move_speed = kCrouchSpeed;
    k.action_state = kActPenaltyKick;
    k.sub_state = kStanceCrouch;
    return;
  }
  // Once he is in the ready sub-state a repeated call stops here, so his frame is not moved and
  // his motion is not blended again.
  if (kind != kKeeperReadyKind || (k.action_state == kActPenaltyKick && k.sub_state == kStanceReady)) return;
  // The record gives half the break frame, so a value of 11 means frame 22. A motion that has not
  // got that far jumps to it, and the reblend after the jump smooths the change of pose.
  const float early = 2.0f * static_cast<float>(record_break_frame_half(motion_record(mp->motion_id)));
  if (mp->frame < early) {
    set_motion_at_frame(mp, mp->motion_id, early);
    reblend_motion(mp, kReadyReblend);
  }
  mp->rate = kReadyRate * g_motion_table.base_rate;
  k.action_state = kActPenaltyKick;
  k.sub_state = kStanceReady;
}

// Runs in three steps: take the guess, note the points he holds and returns to, then turn guess
// and aim zone into an action state. A keeper whose state is 255 is left alone, and so are the
// clock and the random draws.
void choose_penalty_dive(MatchPlayer* taker) {
  MatchPlayer& k = player_by_id(opponent_first_id(taker->id));
  if (k.action_state == kNoKeeperState) return;
  const bool shootout = get_game_state(1) == kSituationShootout;
  // Sign for the z targets, which are written for side 0. Side 1 mirrors them, so -768 becomes
  // 768, except in a shootout, where both sides use side 0's signs.
  const std::int32_t G = shootout || k.side == 0 ? 1 : -1;
  float& clock = g_loose_ball.frames_since_touch;
  // 1. His guess: a pad's direction, or a draw for a computer keeper.
  clock = static_cast<float>(st(0));
  k.wanted_angle = shootout ? 0 : guide_direction(k);
  if (k.controller_index <= kLastPadController) {
    load_pad_commands(&k);
  } else {
    const std::int32_t r = match_random_below(9);
    // Of the nine draws, 0 to 7 give each direction two chances and 8 leaves no bits set, so he
    // stands one time in nine.
    k.command_bits = r < 2 ? kGuessLowLeft : r < 4 ? kGuessLowRight : r < 6 ? kGuessHighLeft : r < 8 ? kGuessHighRight : 0;
  }
  // 2. He is set: the point he springs back to and the one he holds.
  k.wait_timer = 255;
  k.collision_class = kContactWalking;
  // Moves 64 toward the middle of the pitch from either end: x = -13000 gives -12936, and 13000
  // gives 12936.
  k.job_target_x = static_cast<std::int16_t>(k.x - (k.x < 0.0f ? -1.0f : 1.0f) * kReturnInward);
  keeper_fields::kept_x(&k) = static_cast<std::int32_t>(k.x);
  keeper_fields::kept_z(&k) = static_cast<std::int32_t>(k.z);
  // The immediate dives and the jump replace this value below; a run, a late dive and the reflex
  // stance keep 255.
  clock = static_cast<float>(kClockUnset);
  // 3. The dive of his guess against the zone the kick is aimed at.
  const std::uint32_t code = k.command_bits & kGuessMask;
  g_keeper_step.penalty_dive_code = static_cast<std::uint8_t>(code);
  const std::uint8_t s = g_penalty_kick.aim_zone;
  if (code == kGuessHighRight || code == kGuessLowRight) keeper_fields::dive_side(&k) = 1;
  if (code == kGuessHighLeft || code == kGuessLowLeft) keeper_fields::dive_side(&k) = 0;
  const std::int32_t side_byte = keeper_fields::dive_side(&k);
  auto return_z = [&](std::int32_t z) { keeper_fields::keeper_target_z(&k) = z; };
  // Copies the return point into the dive point, so return_z has to run first or the dive would
  // take an older z.
  auto aim_at_return = [&]() {
    keeper_fields::dive_x(&k) = static_cast<float>(k.job_target_x);
    keeper_fields::dive_z(&k) = static_cast<float>(keeper_fields::keeper_target_z(&k));
    keeper_fields::hurried(&k) = 0;
    keeper_fields::start_frame(&k) = 0;
  };
  // The speed is drawn from 3584 to 4095, so runs differ a little in pace.
  auto run = [&](std::uint16_t angle) {
    k.action_state = kActKeeperRush;
    k.sub_state = kSubEntry;
    k.move_angle = angle;
    k.speed = kRunSpeed + match_random_below(kRunSpeedSpread);
  };
  // The side byte is 1 for his right and 0 for his left, so before frame scaling the wait is 5 to
  // 7 to the right and 4 to 6 to the left.
  auto late_dive = [&](std::int32_t z, std::uint16_t motion) {
    k.wait_timer = static_cast<std::uint8_t>(fr(4 + side_byte + match_random_below(3)));
    return_z(z);
    keeper_fields::keeper_motion(&k) = motion;
    aim_at_return();
    k.action_state = kActKeeperRush;
    k.sub_state = static_cast<std::uint16_t>(KeeperRushStep::kLateDive);
  };
  // He moves sideways while still facing the way he did. The clock starts at 15 less his ability
  // grade, shifted by side and draw: with grade 3, before scaling, the right side (w = 3) gives 11
  // to 13 and the left (w = 5) gives 12 to 16.
  auto dive = [&](std::uint16_t turn, std::int32_t w, std::int32_t z) {
    keeper_fields::dive_height(&k) = kLowDiveHeight;
    return_z(z);
    k.move_angle = static_cast<std::uint16_t>(k.facing + turn);
    k.wanted_angle = k.facing;
    keeper_fields::keeper_motion(&k) = kLowPenaltyDive;
    aim_at_return();
    k.action_state = kActKeeperDiveLow;
    k.sub_state = kSubEntry;
    clock = static_cast<float>(fr(15 - ability_grade(&k)) - fr(side_byte - match_random_below(w)));
    g_keeper_step.penalty_flag = 0;
  };
  // Unlike the low dive, the clock here takes a fixed start and ignores his ability; c sets the
  // wait, 2 for the right and 4 for the left before scaling.
  auto early_dive = [&](std::uint16_t turn, std::int32_t z, int c) {
    k.move_angle = static_cast<std::uint16_t>(k.facing + turn);
    k.wanted_angle = k.facing;
    keeper_fields::dive_height(&k) = kHighDiveHeight;
    return_z(z);
    keeper_fields::keeper_motion(&k) = kHighPenaltyDive;
    aim_at_return();
    k.action_state = kActKeeperDiveHigh;
    k.sub_state = kSubEntry;
    clock = static_cast<float>(st(4));
    k.wait_timer = static_cast<std::uint8_t>(st(c));
    g_keeper_step.penalty_flag = 0;
  };
  const std::uint16_t kind58 = motion_for_kind(kLateDiveKind);
  // One zone brings each guess's immediate dive for certain: 2 for high right, 5 for low right, 0
  // for high left, 3 for low left. That match is tested first and uses up no random draw. Against
  // another zone he still dives at once one time in three; otherwise the other zone on his guessed
  // side (2 with 5, 0 with 3) gives a late dive and the rest a run.
  switch (code) {
    case kGuessHighRight:
      if (s != 2 && match_random_below(3) != 0) {
        if (s == 5) {
          late_dive(-512 * G, kind58);
          g_keeper_step.penalty_flag = 0;
        } else {
          run(G == 1 ? 0x4000 : 0xc000);
        }
      } else {
        early_dive(0x4000, -768 * G, 2);
      }
      break;
    case kGuessLowRight:
      if (s == 5 || match_random_below(3) == 0) dive(0x4000, 3, -768 * G);
      else if (s == 2) late_dive(-512 * G, kLateDiveMotion);
      else run(static_cast<std::uint16_t>(k.facing + 0x4000));
      break;
    case kGuessHighLeft:
      if (s != 0 && match_random_below(3) != 0) {
        if (s == 3) {
          late_dive(512 * G, kind58);
          g_keeper_step.penalty_flag = 0;
        } else {
          run(G == 1 ? 0xc000 : 0x4000);
        }
      } else {
        early_dive(0xc000, 752 * G, 4);
      }
      break;
    case kGuessLowLeft:
      if (s != 3 && match_random_below(3) != 0) {
        if (s == 0) {
          late_dive(512 * G, kLateDiveMotion);
          keeper_fields::dive_height(&k) = kLowDiveHeight;
          k.wanted_angle = k.facing;
        } else {
          run(static_cast<std::uint16_t>(k.facing - 0x4000));
        }
      } else {
        dive(0xc000, 5, 768 * G);
      }
      break;
    default:
      // Replaces the inward point set above with his own spot, since he is not diving away from
      // it.
      k.job_target_x = static_cast<std::int16_t>(k.x);
      return_z(static_cast<std::int32_t>(k.z));
      if (s == 1 || s == 4) {
        // He stands his ground and saves by reflex: the stance without its wait.
        k.action_state = kActKeeperStance;
        k.sub_state = static_cast<std::uint16_t>(KeeperSaveStep::kChoose);
        k.wait_timer = 0;
        g_keeper_step.penalty_flag = 0;
      } else {
        k.action_state = kActKeeperJump;
        k.sub_state = kSubEntry;
        clock = static_cast<float>(side_byte);
      }
      break;
  }
}
void penalty_kick_cue(MatchPlayer*) { note_neighbour_call("penalty_kick_cue"); }
void penalty_ball_angle_step(MatchPlayer*) { note_neighbour_call("penalty_ball_angle_step"); }
