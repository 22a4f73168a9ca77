/*
 * Picks the motion a player jumps with and keeps his kick off his own goal. For each contact frame
 * it tries, the planner in jump_start.cpp calls choose_jump_motion, which takes a header by the
 * turn, replaces it with a duel motion if the opposing active player goes up too, then swaps it if
 * a team-mate or that opponent already plays it. vary_jump_motion runs later, after the planner's
 * own run variants. Besides the returned motion, results travel through the player's wanted_angle
 * and the mirror in g_kick_motion_choice, which keep their new values even when the planner then
 * rejects the frame.
 */
#include "match/actions/kick/jump_plan.h"

#include "match/actions/kick/kick_motion_choice.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/core/active_player_pair.h"
#include "match/core/pitch.h"

using namespace action_local;
using match_shorthands::bearing_to;
using match_shorthands::dist_sq_to;

namespace {

constexpr std::uint32_t kOwnGoalNearSq = 4096u * 4096u;
constexpr std::uint32_t kAttackGap = 96;
constexpr std::int32_t kTouchLineTurn = 10240;
constexpr std::uint32_t kDuelFarSq = 384u * 384u;
constexpr std::uint32_t kDuelCloseSq = 256u * 256u;
constexpr std::uint32_t kDuelFacingGap = 80;
constexpr std::uint32_t kFarSideGap = 111;

// The three heading motions that stand in for one another.
constexpr std::uint16_t kHeadPlain = 121, kHeadTurned = 138, kHeadSide = 139;

// The side's active player, or its second when the player is the active.
const MatchPlayer* mate_to_compare(const MatchPlayer* p) {
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  const std::uint8_t id = pair.active == p->id ? pair.second : pair.active;
  // Null when the pair holds no valid id or names the player himself; callers then skip the swap.
  return is_player_id(id) && id != p->id ? player_if_any(id) : nullptr;
}

constexpr std::uint32_t kBackHeaderTurn = 96;
constexpr std::int32_t kFastCross = 0x3000;
constexpr std::int32_t kSlowNeed = 1536;
constexpr std::int32_t kDuelNeed = 3072;
constexpr std::int32_t kTurnedRunSpeed = 2560;

// The heading motions by the turn the kick asks for.
constexpr std::uint16_t kHeadBack = 119, kHeadBackLow = 120, kHeadStanding = 118, kHeadStandingTurned = 129,
                        kHeadAcross = 130, kHeadStraight = 136, kHeadOverShoulder = 143;
constexpr std::uint16_t kDuelStraight = 145, kDuelBack = 146, kDuelSide = 147, kDuelWide = 148;

// The difference wraps at 16 bits, so 0x1000 against 0xf000 gives 0x2000 and counts as clockwise;
// equal and exactly opposite angles do too.
bool clockwise(std::uint32_t d, std::uint32_t c) { return static_cast<std::uint16_t>(d - c) <= 0x8000; }
std::uint16_t by_turn(std::uint32_t m) { return m <= 15 ? kHeadStraight : (m < 48 ? kHeadTurned : kHeadSide); }

// The plain header by the turn (steps 1 and 2).
std::uint16_t plain_header(std::uint16_t q, MatchPlayer* p, std::uint32_t m, float x, std::int32_t s, std::uint32_t e,
                           std::uint16_t ab, std::uint16_t g, bool l) {
  const std::uint16_t bd = ball_dir();
  // His own x is tested here, while the branch further down tests x, where the ball is met.
  if (m >= kBackHeaderTurn && gap(p->facing, bd) >= 80 &&
      (gap(bd, p->attack_angle) <= 32 || !in_own_penalty_depth(p, p->x))) {
    if (gap(q, bd) >= kBackHeaderTurn && ball_speed() > kFastCross) {
      p->wanted_angle = static_cast<std::uint16_t>(bd + 0x8000);
      return kHeadBack;
    }
    return kHeadBackLow;
  }
  if (in_own_penalty_depth(p, x)) {
    const bool active = g_active_player_pair[p->side & 1].active == p->id;
    if (active && l == clockwise(q, ab) && m >= 48 && m <= 96 && gap(p->facing, q) <= 48) {
      if (m <= 64 && match_random_below(3) != 0) return kHeadAcross;
      return kHeadSide;
    }
    if (match_random_below(2) == 0 || e > 32) return by_turn(m);
    if (s < kSlowNeed) return m < 16 ? kHeadStandingTurned : kHeadPlain;
    return m < 16 ? kHeadStanding : kHeadPlain;
  }
  if (match_random_below(2) == 0 || m > 32 || e > 32) {
    const std::uint32_t u = gap(p->facing, g);
    if (p->speed > kTurnedRunSpeed && u >= kBackHeaderTurn) {
      p->wanted_angle = p->facing;
      return kHeadOverShoulder;
    }
    // The larger turn decides: with m 10 and u 50 the motion is 139, although the jump's own
    // facing is nearly in line with the kick.
    return by_turn(m > u ? m : u);
  }
  // Here m and e are both at most 32, so by_turn can only give 136 or 138.
  if (s < kSlowNeed) return by_turn(m);
  return m < 16 ? kHeadStanding : kHeadTurned;
}

}  // namespace

std::uint16_t choose_jump_motion(std::uint16_t q, MatchPlayer* p, std::uint32_t m, float x, std::int32_t s,
                                 std::uint32_t e, std::uint16_t o, std::uint16_t ab, std::uint16_t g, bool l) {
  // Must run before the duel test even if a duel motion replaces its result, because it may set
  // wanted_angle, which the duel conditions read.
  std::uint16_t k = plain_header(q, p, m, x, s, e, ab, g, l);
  // 3. The duel with the opposing active player going up with him.
  const MatchPlayer* opp = player_if_any(opposing_active_id(p));
  if (opp != nullptr) {
    const std::uint16_t to_opp = bearing_to(p, opp);
    const std::uint32_t v = gap(o, to_opp);
    if ((v <= 96 || gap(p->wanted_angle, p->own_goal_angle) <= 64) && gap(g, to_opp) <= 32 && s >= kDuelNeed &&
        opponent_contests_jump(p)) {
      g_kick_motion_choice.mirror = l ? 1 : 0;
      if (p->speed > pace_limit(p, 4352) && gap(p->facing, p->move_angle) <= 32) {
        // Changed only after opponent_contests_jump has judged the opponent's facing against the
        // earlier wanted_angle.
        p->wanted_angle = p->move_angle;
        g_kick_motion_choice.mirror = clockwise(g, to_opp) ? 1 : 0;
      }
      // A gap v of 30 gives 147; if the opponent is already in 147, it becomes 148.
      k = v <= 16 ? kDuelStraight : (v > 96 ? kDuelBack : (v > 48 ? kDuelWide : kDuelSide));
      if (motion_of(opp) == k) {
        if (k == kDuelBack) k = kHeadBack;
        else if (k == kDuelSide) k = kDuelWide;
        else k = kDuelSide;
      }
    }
  }
  // 4. Not the motion a team-mate or the opponent already plays.
  if (const MatchPlayer* mate = mate_to_compare(p); mate != nullptr && motion_of(mate) == k) {
    // 121, 138 and 139 pass through unchanged, since the planner hands its final motion to
    // vary_jump_motion, which deals with those three.
    switch (k) {
      case kHeadStanding: case kHeadStandingTurned: k = kHeadStraight; break;
      case kHeadStraight: case kDuelStraight: k = kHeadStandingTurned; break;
      case kDuelBack: k = kHeadBack; break;
      case kDuelSide: k = kDuelWide; break;
      case kDuelWide: k = kDuelSide; break;
      default: break;
    }
  }
  // Tests the motion as the team-mate swap left it: 118 with a mate in 118 is 136 by now, and an
  // opponent in 136 turns it into 129.
  if (opp != nullptr && motion_of(opp) == k && k >= kHeadStanding && k <= kDuelBack) {
    switch (k) {
      case kHeadStanding: case kHeadStandingTurned: k = kHeadStraight; break;
      case kHeadStraight: k = kHeadStandingTurned; break;
      case kDuelBack: k = kHeadBack; break;
      default: break;
    }
  }
  return k;
}

// The side sign puts his own goal at negative x for both sides; z is not tested, so the strip
// spans the full width of the pitch.
bool in_own_penalty_depth(const MatchPlayer* p, float x) { return side_sign_of(p) * x <= -kBoxLineX; }

std::uint16_t jump_direction_off_own_goal(MatchPlayer* p, std::uint16_t d) {
  if (p->own_goal_dist_sq >= kOwnGoalNearSq || gap(d, p->goal_angle) <= kAttackGap) return d;
  const std::uint16_t touch_line = p->z < 0.0f ? 0x4000 : 0xc000;
  // The draw is 0 to 10239, so step runs from 10240 down to 1 and is never zero.
  const std::int32_t step = kTouchLineTurn - match_random_below(kTouchLineTurn);
  return static_cast<std::uint16_t>(turn_angle_toward(touch_line, d, static_cast<std::uint32_t>(step)));
}

bool opponent_contests_jump(const MatchPlayer* p) {
  const MatchPlayer* o = player_if_any(opposing_active_id(p));
  if (o == nullptr || o->action_state == kActContactReaction || g_ball.state == kBallDeflected) return false;
  if (gap(o->facing, p->wanted_angle) > kDuelFacingGap) return false;
  const std::uint32_t d = dist_sq_to(p, o);
  if (d > kDuelFarSq) return false;
  if (d < kDuelCloseSq) return true;
  // Reached from exactly 256 up to 384: at 300, say, the opponent counts only if the ball is
  // farther away than that and he lies more than 111 off its direction.
  return d < p->ball_dist_sq && gap(bearing_to(p, o), ball_dir()) > kFarSideGap;
}

std::uint16_t vary_jump_motion(std::uint16_t k, const MatchPlayer* p) {
  if (k != kHeadPlain && k != kHeadTurned && k != kHeadSide) return k;
  const MatchPlayer* mate = mate_to_compare(p);
  if (mate == nullptr || motion_of(mate) != k) return k;
  // Drawn only when the mate really plays k. For 121 a draw of 1 gives 139 and 0 gives 138; the
  // new motion is not compared with the opponent's.
  const bool other = match_random_below(2) != 0;
  switch (k) {
    case kHeadPlain: return other ? kHeadSide : kHeadTurned;
    case kHeadTurned: return other ? kHeadSide : kHeadPlain;
    default: return other ? kHeadPlain : kHeadTurned;
  }
}
