// The closing ball of an attack: a low pass into the box to a team-mate
// near the penalty spot's line, or a cross.
#include "match/ai/decisions/attack_task_calls.h"

#include "match/ai/decisions/attack_task_local.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"

using namespace attack_task;
using namespace decision_fields;

namespace {
constexpr float kBoxPassX = 12057.0f, kBoxPassReach = 2344.0f;
constexpr std::uint8_t kBoxPassVariant = 5;
constexpr std::int32_t kWideBandInner = 2344, kWideBandOuter = static_cast<std::int32_t>(kBoxHalfWidth);
constexpr float kGoalMouthReach = 2344.0f, kNearGoalReach = 2048.0f, kFreeOfOpponents = 1024.0f;
constexpr std::uint32_t kWeakHeaderReach = 22, kFairHeaderReach = 27;
// The cross kinds: 0 the plain cross, 1 and 2 the other two kinds the kick
// plays.
enum CrossVariant : std::uint8_t { kPlainCross = 0, kCrossKind1 = 1, kCrossKind2 = 2 };

// Whether an outfield team-mate of p (active, not p himself) passes the
// test, trying them in id order and stopping at the first that does.
template <typename F>
bool any_outfield_mate(const MatchPlayer* p, F&& test) {
  const int first = first_id_of_side(p->side & 1);
  for (int i = 1; i < kPlayersPerSide; ++i) {
    const MatchPlayer& m = player_by_id(static_cast<std::uint8_t>(first + i));
    if (m.id == p->id || !player_is_active(&m)) continue;
    if (test(m)) return true;
  }
  return false;
}

bool mate_near_point(const MatchPlayer* p, float x, float z, float reach) {
  return any_outfield_mate(p, [&](const MatchPlayer& m) {
    return decision_geometry::trunc_abs(m.x - x) < reach && decision_geometry::trunc_abs(m.z - z) < reach;
  });
}

// A team-mate within reach of the middle of the goal p attacks.
bool mate_near_goal(const MatchPlayer* p, float reach) {
  return mate_near_point(p, decision_geometry::side_sign(p) * kGoalLineX, 0.0f, reach);
}

// The header reach of a squad player (ability word 9, bits 14-19).
std::int32_t header_reach(const MatchPlayer& m) {
  return static_cast<std::int32_t>(squad_ability_bits(squad_player_of(m), 9, 14, 6));
}
}  // namespace

// The kind of lofted ball a cross is, by who waits in the box, who stands
// near the goal and how wide he stands; short of the opponents' line with
// the way inside shut he may also bend the plain one (the modifier held
// with the press).
void choose_cross_variant(MatchPlayer* p) {
  const SideAiState& s = side_ai(p);
  const float sgn = decision_geometry::side_sign(p);
  // 1. A weak header of the ball among the men in the box.
  const bool weak_header = any_outfield_mate(p, [](const MatchPlayer& m) {
    if (!in_attacking_box(&m) || match_random_below(3) != 0) return false;
    const std::int32_t reach = header_reach(m);
    return reach < static_cast<std::int32_t>(kWeakHeaderReach) ||
           (reach < static_cast<std::int32_t>(kFairHeaderReach) && match_random_below(2) != 0);
  });
  // 2.
  const std::int32_t az = abs_z(p);
  const std::int32_t e = (weak_header ? 1 : 0) + (az > kWideBandInner && az < kWideBandOuter ? 1 : 0) +
                         (p->action_state == kActRunAtSpeed ? 1 : 0);
  const int other = (p->side & 1) ^ 1;
  const float line = g_team_positions.lines.offside_x[other];
  const std::uint16_t middle = inward(p);
  std::uint8_t variant = kPlainCross;
  if (sgn * p->x <= sgn * line && !lane_is_clear(p, middle, 8, sq(4096))) {
    // 3.
    bool free_man = e > 0;
    if (!free_man)
      free_man = any_outfield_mate(p, [](const MatchPlayer& m) {
        return in_attacking_box(&m) && !opponent_within(&m, kFreeOfOpponents) &&
               lane_is_clear(&m, m.wanted_angle, 8, sq(2048));
      });
    const std::int32_t v = match_random_below(8 - 3 * (free_man ? 1 : 0));
    const auto kind_by_the_box = [&] {
      return count_box_runners(p, 0) > 2 || mate_near_goal(p, kNearGoalReach) ? kCrossKind2 : kCrossKind1;
    };
    if (v <= 1)
      variant = kCrossKind1;
    else if (v == 2)
      variant = !match_random_chance(rated(p, kAbilityF, 30)) ? kCrossKind1 : kind_by_the_box();
    else if (v == 3)
      variant = kind_by_the_box();
    if (variant == kPlainCross &&
        match_random_chance(rated(p, kAbilityE, 40) / 4 + 5 * static_cast<std::int32_t>(skill()))) {
      add_to_saved(p, kCmdModA);
    }
  } else if (match_random_below(4 * static_cast<std::int32_t>(s.active_turned_away) - e + 3) == 0) {
    // 4.
    if (match_random_below(4) != 0) {
      variant = kCrossKind1;
    } else {
      const bool near_mouth = mate_near_goal(p, kGoalMouthReach);
      if (match_random_below(3) == 0 || near_mouth) {
        if (count_box_runners(p, 0) > 2 && match_random_below(2) != 0)
          variant = kPlainCross;
        else
          variant = mate_near_goal(p, kNearGoalReach) ? kCrossKind2 : kCrossKind1;
      }
    }
  }
  kick_variant(p) = variant;
}

void ai_cross_or_box_pass(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  const float px = decision_geometry::side_sign(p) * kBoxPassX;
  if (s.active_turned_away == 0 && abs_z(p) < static_cast<std::int32_t>(kBoxHalfWidth) && match_random_below(3) == 0 &&
      mate_near_point(p, px, 0.0f, kBoxPassReach)) {
    pass_receiver(p) = 255;
    p->new_press_bits = static_cast<std::int32_t>(kCmdPass);
    kick_variant(p) = kBoxPassVariant;
  } else {
    pass_receiver(p) = 0;
    p->new_press_bits = static_cast<std::int32_t>(kCmdLoft);
    choose_cross_variant(p);
  }
  ai_set_task(p, kTaskChoose);
  s.frames_since_kick_task = 0;
}
