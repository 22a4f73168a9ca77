#include "match/setpieces/shot_curl.h"

#include "match/actions/shared/action_local.h"
#include "match/actions/kick/kick_flight.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/ball.h"
#include "match/core/match_random.h"

using meeting_fields::mirror_of;
using meeting_fields::pct;

namespace {

constexpr std::uint32_t kCurlRight = 0x20;
constexpr std::uint32_t kCurlLeft = 0x80;
constexpr std::uint32_t kStickGap = 32;
constexpr std::int32_t kStyleTwoMan = 2;
constexpr std::uint16_t kPlainCurl = 160;

std::int32_t curl_skill(const MatchPlayer* p) { return pct(p, 104, 0, 50); }

// The curl bit a computer taker holds for his style: the bit that bends the
// ball away from his kicking foot, toward it, or none.
std::uint32_t computer_curl_bit(const MatchPlayer* p) {
  const std::uint32_t away = mirror_of(p) == 0 ? kCurlLeft : kCurlRight;
  const std::uint32_t toward = away == kCurlLeft ? kCurlRight : kCurlLeft;
  const std::int32_t style = p->action_param_a;
  switch (style) {
    case 0:
    case 1:
      // The free-kick skill field of the player record is not kept by the
      // match (it reads as 0).
      return match_random_chance(curl_skill(p) + 20) || match_random_below(3) == 0 ? away : 0;
    case kStyleTwoMan:
      // The set-piece record's curl mark is not kept by the match: the
      // two-man routine bends toward the foot.
      return toward;
    case 3:
    case 4:
    case 5:
    case 8: return away;
    default: {
      const std::int32_t v = curl_skill(p);
      return v >= 75 || match_random_below(v) >= 35 ? away : 0;
    }
  }
}

}  // namespace

void choose_shot_curl(MatchPlayer* p, std::uint16_t aim) {
  if (p->control_kind != 0) p->command_bits |= computer_curl_bit(p);
  const bool stick = p->stick_magnitude != 0;
  const bool right = (p->command_bits & kCurlRight) || (stick && action_local::gap(p->stick_angle, 0) <= kStickGap);
  const bool left = (p->command_bits & kCurlLeft) || (stick && action_local::gap(p->stick_angle, 0x8000) <= kStickGap);
  if (!right && !left) {
    set_kick_side_spin(p, aim, 0);
    return;
  }
  g_ball.m.curl_side = right && !left ? 0 : 1;
  if (p->action_param_a != kStyleTwoMan && mirror_of(p) == g_ball.m.curl_side) {
    g_ball.m.curl = static_cast<std::uint16_t>(kPlainCurl - match_random_below(48));
    return;
  }
  set_kick_quality(p);
}

void set_kick_quality(MatchPlayer* p) {
  std::int32_t c = 98;
  if (match_random_chance(curl_skill(p))) {
    // The team sheet's designated kicker and the player's condition are not
    // kept by the match: no bonus, no tired strike.
    std::int32_t g = pct(p, 108, 14, 60);
    if (g >= 100) g = 99;
    if (match_random_chance(g)) c = 94;
  }
  // The 6-bit finesse field of ability word 15 is not kept by the match (0).
  std::int32_t amount = c - 10 * curl_skill(p) / 99;
  if (p->control_kind != 0) amount += match_random_below(amount / 3 + g_computer_players.skill_level);
  else amount += match_random_below(amount / 5);
  g_ball.m.curl = static_cast<std::uint16_t>(amount);
}
