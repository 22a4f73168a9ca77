/*
 * Helpers for touches on an arriving ball and for body contact. Some only calculate, turning a
 * direction, converting motion frames to simulation frames or sizing extra power, and leave the
 * result to the caller. The others write directly to the player, the opponent or the shared
 * restart countdown.
 */
#include "match/actions/receive/touch_services.h"

#include "match/actions/contest/contest_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/player_predicates.h"
#include "match/core/action_codes.h"
#include "match/core/match_random.h"
#include "match/setpieces/restarts.h"
#include "match/motion/motion_geometry.h"

using namespace action_local;

namespace {
constexpr std::int32_t kDashPush = 4096;
constexpr std::uint32_t kShiftLimit = 6144;
}  // namespace

std::int32_t restart_claim_countdown() {
  g_restart_wait.ball_claim_countdown = static_cast<std::uint8_t>(st(8));
  return g_restart_wait.ball_claim_countdown;
}

std::uint16_t shift_by_turn_from_move(const MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::uint32_t limit) {
  const std::uint32_t t = angle_distance(a, p->move_angle);
  if (t >= kShiftLimit) return b;
  const std::uint32_t s = t < limit ? t : limit;
  // The 16-bit difference wraps, so a value up to 0x8000 puts a on the plus side: move_angle 65000
  // and a 200 differ by 736, and with limit 512 b grows by 512.
  const bool plus = static_cast<std::uint16_t>(a - p->move_angle) <= 0x8000;
  return static_cast<std::uint16_t>(plus ? b + s : b - s);
}

std::int32_t logic_frames_for_motion_frames(const MatchPlayer* p, std::int32_t n) {
  const MotionPlayer* mp = motion_player_of(*p);
  const float base = g_motion_table.base_rate;
  const float rate = mp ? mp->rate : base;
  if (rate == base) return n * g_sim_rate.sim_fps / 60;
  // Counts steps until the midpoint of the next one passes n, which rounds n / rate: rate 2 and n
  // 10 stop at 5. The cap ends the loop when the rate is zero or tiny.
  std::int32_t k = 0;
  while (k < kMotionStepCap && rate * (static_cast<float>(k) + 0.5f) <= static_cast<float>(n)) ++k;
  return k;
}

std::int32_t dash_touch_push(const MatchPlayer* p) {
  const std::uint8_t owner = g_ball_play.ball_owner;
  if ((p->command_bits & kDashCommand) && is_player_id(owner) && side_of_id(owner) == (p->side & 1))
    return kDashPush;
  return 0;
}

int carrier_speed_under_pressure(MatchPlayer* p, std::uint16_t, std::int32_t cap) {
  if (p->speed > cap) p->speed = cap;
  return 0;
}

void start_shoulder_stagger(MatchPlayer* p) {
  start_motion(p, 386, 2);
  enter_state(p, kActContactFall, sub_code(ContactFallStep::kKnock));
}

bool try_body_check_reaction(MatchPlayer* p, MatchPlayer* other) {
  if (player_is_busy(other)) return false;
  // Kept squared because it is compared with dist_sq, which saves a root.
  const std::uint32_t reach = other->speed > 4095 ? 512u * 512u : 352u * 352u;
  const int slot = player_slot(p->id);
  if (other->dist_sq[slot] > reach) return false;
  const std::uint16_t bearing = other->bearings[slot];
  if (gap(other->facing, bearing) > 64) return false;
  start_motion(other, static_cast<std::uint16_t>(bearing - other->facing) <= 0x8000 ? 560 : 559, 0);
  return true;
}

void start_carrying_ball(MatchPlayer* p, int flag) {
  if (flag) enter_state(p, kActRunWithBall, kSubEntry);
}

std::int32_t excess_power_share(std::int32_t v) {
  // Integer division: v 1000 gives a fixed 400, and the random draw is bounded by that same 400.
  const std::int32_t part = v * 2 / 5;
  return part + match_random_below(part);
}
