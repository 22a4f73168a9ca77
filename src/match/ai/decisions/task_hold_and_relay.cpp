// Task 6, hold and relay: the player keeps running along his wanted
// direction while it is free; otherwise he looks for a team-mate free of
// opponents and plays to him, or, when that team-mate is not ready or too
// far, to a ready team-mate near the line to him with a relay planned (the
// ready one passes on to the free one when he gets the ball), and else to a
// near receiver in his heading. The longer the task lasts, the nearer the
// opponents may be to a team-mate who still counts as free.
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/attack_task_calls.h"
#include "match/ai/decisions/attack_task_local.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/core/match_random.h"
#include "match/motion/computer_input.h"
#include "match/motion/movement_local.h"

using namespace attack_task;
using namespace decision_fields;

namespace {

constexpr std::uint16_t kStrideRunMotion = 52;
constexpr std::uint32_t kFreeTestTightening = 0x800;
constexpr std::uint8_t kRelayKind = 1, kHoldPlan = 12;
constexpr float kFreeRadius = 3072.0f;

bool relay_to_free_mate(MatchPlayer* p, const MatchPlayer& m) {
  const int first = first_id_of_side(p->side & 1);
  const int ms = player_slot(m.id);
  for (int i = 1; i < kPlayersPerSide; ++i) {
    MatchPlayer& n = player_by_id(static_cast<std::uint8_t>(first + i));
    if (n.id == p->id || !player_is_active(&n) || pass_readiness(&n) <= 1) continue;
    const int ns = player_slot(n.id);
    if (p->dist_sq[ns] >= sq(6144)) continue;
    if (!lane_is_clear(&n, n.bearings[ms], 32, n.dist_sq[ms])) continue;
    if (angle_distance(p->bearings[ns], p->bearings[ms]) >= 0x3000) continue;
    ai_set_pass_task(p, n.id, 1, 0);
    SideAiState& s = side_ai(p);
    s.one_two[0][0] = n.id;
    s.one_two[0][1] = kRelayKind;
    s.one_two[0][2] = m.id;
    return true;
  }
  return false;
}

void step_hold(MatchPlayer* p, std::uint32_t q) {
  const std::uint16_t wd = p->wanted_angle, h = ai_player_heading(p);
  // 1.
  if (side_ai(p).attack_plan == kHoldPlan && try_pass(p, 0)) return;
  // 2. Keep running while the way is free.
  std::uint16_t run = kNoAngle;
  if (!opponent_within(p, 1536.0f) && lane_is_clear(p, wd, 32, sq(4096)) && lane_is_clear(p, wd, 48, sq(3072))) run = wd;
  if (run != kNoAngle && (p->facing != run || p->speed == 0)) {
    set_wanted_direction(p, run, 0);
    return;
  }
  // 3.
  if (p->facing != run && movement::motion_id_of(p) == kStrideRunMotion) p->command_bits |= kCmdDash;
  // 4. A free team-mate, directly or through a ready one.
  const float radius = kFreeRadius - static_cast<float>(q);
  const int first = first_id_of_side(p->side & 1);
  for (int i = 1; i < kPlayersPerSide; ++i) {
    const MatchPlayer& m = player_by_id(static_cast<std::uint8_t>(first + i));
    if (m.id == p->id || !player_is_active(&m) || nearest_opponent_within(&m, radius)) continue;
    const bool near = p->dist_sq[player_slot(m.id)] < sq(6144);
    if (pass_readiness(&m) >= 2 && near) {
      ai_set_pass_task(p, m.id, 1, 0);
      return;
    }
    if (relay_to_free_mate(p, m)) return;
  }
  // 5.
  if (p->command_bits != 0) return;
  // 6.
  if (choose_pass_receiver_near(p, h, 80, 0x2000)) return;
  if (!opponent_within(p, static_cast<float>(q + 1536))) return;
  // 7.
  std::uint16_t d = pick_sector_entry(straight_list(p->side), 8, 0);
  if (d == kNoAngle) d = pick_sector_entry(straight_list(p->side), 8, 30);
  if (d != kNoAngle) {
    set_wanted_direction(p, d, 0);
    return;
  }
  // 8.
  static constexpr struct {
    std::uint8_t k;
    std::uint32_t window;
  } kTries[] = {{80, 0x3000}, {50, 0x3000}, {50, 0x4000}, {80, 0x8000}, {50, 0x8000}};
  for (const auto& t : kTries)
    if (choose_pass_receiver_near(p, h, t.k, t.window)) return;
}

}  // namespace

bool ai_task_hold_and_relay(MatchPlayer* p) {
  if (p->ai_subtask == 0) ai_set_subtask(p, 1);
  std::uint32_t q = 6 * side_ai(p).frames_since_kick_task;
  if (q > kFreeTestTightening) q = kFreeTestTightening;
  p->ai_saved_bits = 0;
  switch (p->ai_subtask) {
    case 1: step_hold(p, q); break;
    case 2:
      if (!choose_pass_receiver_near(p, 0x4000, 80, 0x2000)) choose_pass_receiver_near(p, 0x4000, 80, 0x3000);
      break;
    default: break;
  }
  return true;
}
