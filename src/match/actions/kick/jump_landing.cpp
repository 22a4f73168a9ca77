// The landing from a jump for a high ball (see jump_plan.h): a clash with
// the opponent who went up with him, and a stumble as he comes down.

#include "match/actions/contest/contact_judgement.h"
#include "match/actions/kick/jump_plan.h"
#include "match/actions/kick/kick_fields.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/mode5_queries.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/motion/movement_routines.h"

using namespace action_local;

namespace {

constexpr std::uint32_t kClashSq = 224u * 224u;
constexpr std::uint32_t kClashFacingGap = 48;
constexpr std::int32_t kClashChance = 10;
constexpr std::uint16_t kLandingStumbleMotion = 153;
constexpr int kStumbleBlend = 8;

// Motions 119, 120, 143 and 146, which choose_jump_motion can also pick, are not in this set, so
// an opponent playing one of them causes no clash.
bool in_jumping_motion(const MatchPlayer* q) {
  const std::uint16_t m = motion_of(q);
  return m == 118 || (m >= 121 && m <= 125) || (m >= 129 && m <= 131) || (m >= 133 && m <= 139) || m == 142 ||
         m == 145 || (m >= 147 && m <= 151);
}

}  // namespace

bool landing_contest(MatchPlayer* p) {
  if (!ball_in_play() || (mode5_active() && !mode5_rule_a())) return false;
  MatchPlayer* q = opposing_presser_for_point(p, p->x, p->z);
  if (q == nullptr || !in_jumping_motion(q)) return false;
  const int slot = player_slot(q->id);
  // A raised contact_flag waives the distance limit; otherwise the squared distance must be under
  // 224 * 224 = 50176, so exactly 224 is already too far.
  if (p->contact_flag == 0 && p->dist_sq[slot] >= kClashSq) return false;
  if (gap(p->bearings[slot], p->facing) > kClashFacingGap) return false;
  // The chance is rolled last, only once every other condition holds.
  if (in_own_box(p) || !match_random_chance(kClashChance)) return false;
  resolve_contest(q, p, 0, 1);
  return true;
}

bool jump_landing_stumble(MatchPlayer* p) {
  if (gap(p->facing, p->move_angle) > 32) return false;
  // Two in three (a draw of 1 or 2 out of 0 to 2) when fast or after a contact, else one in ten.
  // The draw precedes the motion test, so swapping the two would change the random sequence for
  // players in other motions.
  const bool falls = (p->speed >= 3072 || p->contact_flag != 0) ? match_random_below(3) > 0 : match_random_below(10) == 0;
  if (!falls || !is(motion_of(p), {118, 129, 136})) return false;
  start_motion(p, kLandingStumbleMotion, 0);
  reblend(p, kStumbleBlend);
  enter_state(p, kActContactReaction, sub_code(ContactReactionStep::kLandingStumble));
  set_landing_speed(p);
  return true;
}
