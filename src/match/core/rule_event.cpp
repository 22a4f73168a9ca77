// Posting and committing rule events. A poster fills the current slot; the
// ball update ends with commit_rule_event, which stamps the contact part and
// frame, lets a pending event wait out its hold countdown, drops events
// outside play, refines the event by its code, counts the player's run and
// pushes the event into the history (the oldest of the ten drops out).
//
// The refinement of a pass measures its direction and the frame at which the
// predicted ball comes closest to the target, then looks at its kind: a
// cross that leaves far off the passer's facing is posted again with its
// lane flags recomputed; a square or through ball (kinds 5 and 7) from a
// defender in danger becomes a possession change, and one from wide into
// the goal mouth becomes a cross into the box (kind 8); any other pass from a
// defender in danger becomes a possession change, and a touch toward an
// empty goal mouth is posted again as a pending pass. A pass whose lane
// toward the ball direction is blocked is marked covered.
//
// All positions are compared side-signed: side 0 attacks +x and side 1 -x,
// so "ahead" and "deeper" read the same for both. Distances are squared
// integers of truncated differences.
#include "match/core/match_shorthands.h"
#include "match/core/rule_event.h"

#include <cstdlib>
#include <cstring>

#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/goal_net.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/play_on_watch.h"
#include "match/core/proximity.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/sectors_and_lanes.h"
#include "match/setpieces/set_piece_points.h"
#include "platform/byte_order.h"


namespace {
// Counted down once per commit: four commits pass with the pass held, and the fifth lets it
// through to evaluate_current.
constexpr std::uint8_t kPendingPassFrames = 4;
// Compared with |x| of the predicted ball; it lies 31 units past the out-of-play line of 13490.
constexpr std::int32_t kShotOnTargetLine = 13521;
// Squared, so it compares directly with goal_dist_sq: a shot of kind 6 from nearer than 2304 units
// is logged as kind 1.
constexpr std::uint32_t kNearGoalSq = 2304u * 2304u;

// Pitch geometry (side-signed x) beyond the lines of pitch.h.
// Half-width of the band before the goal a pass into the goal mouth crosses.
constexpr float kPassIntoMouthZ = 1963.0f;
// The three depths are one half, one third and two thirds of 13465. They are positive distances;
// code that means the player's own half negates them, as in sx < -kDefenceDeep.
constexpr float kDeepInHalf = 6732.5f;
constexpr float kDefenceDeep = 4488.33f;
constexpr float kDefenceVeryDeep = 8976.67f;

// Pass kinds told apart here.
constexpr std::uint8_t kKindCross = 4;
constexpr std::uint8_t kKindSquare = 5;
constexpr std::uint8_t kKindThrough = 7;
constexpr std::uint8_t kKindIntoBox = 8;
constexpr std::uint8_t kKindKeeperLong = 15;

// Pass flag bits (payload word 12).
constexpr std::uint32_t kPassFlagAlways = 0x01;
// The lane value sits in bits 1 to 3 of the flags word: open (2) is stored as 0x04 and covered (3)
// as 0x06. A value of 0 means that neither test held.
constexpr int kPassLaneShift = 1;
constexpr std::uint32_t kPassLaneMask = 0x0e;
constexpr std::uint32_t kLaneOpen = 2;
constexpr std::uint32_t kLaneCovered = 3;
constexpr std::uint32_t kPassBeyondWing = 0x10;
constexpr std::uint32_t kPassBeyondCentre = 0x20;

// Carry flag bits (payload byte 8).
constexpr std::uint8_t kCarryAfterKeeperBall = 0x01;
// Also a marker for later carries: carry_advanced_5120 stops its backward search at the newest
// entry with this bit, so the next advance is measured from there.
constexpr std::uint8_t kCarryAdvanced = 0x02;
constexpr std::uint8_t kCarryAttackOpen = 0x04;
constexpr std::uint8_t kCarryBeatFirst = 0x08;
constexpr std::uint8_t kCarryBeatSecond = 0x10;
constexpr std::uint8_t kCarryFastRun = 0x20;
constexpr std::uint8_t kCarryIntoBox = 0x40;
constexpr std::uint8_t kCarryKeeperClosing = 0x80;

// Shot flag bits (payload byte 5).
constexpr std::uint8_t kShotOnTarget = 0x01;
constexpr std::uint8_t kShotFromRun = 0x02;
constexpr std::uint8_t kShotLowAndTrue = 0x08;

// recent_flagged_carry looks at no more than this many of the newest history entries.
constexpr int kRunLimit = 4;
// Squares of 256 and 512 units, for comparison with the squared distances of dist_sq.
constexpr std::uint32_t kClosingNearSq = 0x10000;
constexpr std::uint32_t kClosingFarSq = 0x40000;
// The largest 32-bit value, passed as the squared length so that the lane test has no practical
// limit.
constexpr std::uint32_t kAnyLength = 0xffffffffu;

// The 32-bit product holds for v up to 65535; larger values wrap.
constexpr std::uint32_t sq(std::uint32_t v) { return v * v; }

float sign_of(std::uint8_t id) { return side_of_id(id) == 0 ? 1.0f : -1.0f; }
// The first id of a side is its keeper, which is why loops over outfield players start at first +
// 1.
std::uint8_t keeper_of(std::uint8_t id) { return first_id_of_side(side_of_id(id)); }
// Only a is checked for being a player id, so an empty history entry or 255 gives false. b must
// already be a valid id.
bool other_side(std::uint8_t a, std::uint8_t b) { return is_player_id(a) && side_of_id(a) != side_of_id(b); }

// How far x lies toward the goal the player attacks.
float ahead_x(std::uint8_t id, float x) { return sign_of(id) * x; }
float ahead_x(const MatchPlayer& p) { return ahead_x(p.id, p.x); }

std::uint16_t goal_direction(const MatchPlayer& p) {
  return angle_to_point(p.x, p.z, sign_of(p.id) * kGoalLineX, 0.0f);
}
std::uint16_t own_goal_direction(const MatchPlayer& p) {
  return angle_to_point(p.x, p.z, -sign_of(p.id) * kGoalLineX, 0.0f);
}
std::uint32_t goal_distance_sq(const MatchPlayer& p) {
  return squared_distance(p.x, p.z, sign_of(p.id) * kGoalLineX, 0.0f);
}


// Only x carries the unset mark, so focus_point_z may be read only after this returns true.
bool focus_point_set() { return g_ball_play.focus_point_x != kNoPoint; }
bool team_lacks_possession(const MatchPlayer& p) { return g_ball_play.out_of_possession[p.team & 1] != 0; }
using match_shorthands::fps;

// There is a single current slot, and the references handed out all alias it. A post_ function
// called during refinement rewrites the very event its caller holds, so values needed afterwards
// have to be read beforehand.
RuleEventEntry& cur() { return g_rule_event.current; }
const RuleEventEntry& hist(int i) { return g_rule_event.history[i]; }

// Changes the code and ends any pending state, but leaves player, payload and hold countdown
// alone. Posters that need an empty payload clear it after this call, and a pending state has to
// be set after it too.
void set_code(std::uint32_t code) {
  cur().code = code;
  cur().post_state = kPostNew;
}

bool in_state(const MatchPlayer* p, int a, int b) { return p->action_state == a || p->action_state == b; }

std::uint16_t motion_of(const MatchPlayer& p) {
  const MotionPlayer* mp = motion_player_of(p);
  return mp ? mp->motion_id : 0;
}
bool closing_motion(const MatchPlayer& p) {
  const std::uint16_t m = motion_of(p);
  return m == 40 || m == 42 || m == 760;
}

// The nearest (k = 0) or second nearest opponent by the figure's distance
// lists, 255 none, and his squared distance.
std::uint8_t nearest_opponent(const MatchPlayer& p, int k = 0) { return p.near_ids[side_of_id(p.id) ^ 1][k]; }
// Reads the distance stored with the figure instead of measuring it now. The id must be a valid
// player id, so callers test a nearest_opponent result for 255 first.
std::uint32_t distance_to(const MatchPlayer& p, std::uint8_t id) { return p.dist_sq[player_slot(id)]; }

// Whether any opponent on the pitch stands within the squared distance.
bool opponent_within(const MatchPlayer& p, std::uint32_t dist_sq) {
  // Walks all slots of the other side, keeper included, and measures from current positions. The
  // limit is exclusive: an opponent exactly at the distance does not count.
  const int first = first_id_of_side(side_of_id(p.id) ^ 1);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if (player_is_active(&o) && squared_distance(o.x, o.z, p.x, p.z) < dist_sq) return true;
  }
  return false;
}

// The player's run: his newest consecutive history entries.
int run_length(std::uint8_t id) {
  // Stops at the first entry of someone else, so one touch by another player ends the run. The
  // is_player_id test keeps an id that is no player from matching empty entries, which gives 0.
  int n = 0;
  while (n < kRuleEventHistory && hist(n).player == id && is_player_id(id)) ++n;
  return n;
}

std::int16_t payload_s16(const RuleEventEntry& e, int at) { return static_cast<std::int16_t>(payload_u16(e, at)); }

// The closest approach of the predicted ball to a player, tested every second
// frame; 255 when it is not found below frame 256.
std::uint8_t closest_approach_frame(const MatchPlayer& target) {
  const BallPrediction& p = g_ball.prediction;
  const int n = prediction_length();
  float best = 0.0f;
  int best_i = -1;
  // Uses |dx| + |dz| rather than a squared distance. The strict comparison below keeps the
  // earliest frame when two are equally close.
  for (int i = 0; i < n; i += 2) {
    const float d = std::abs(p.x[i] - target.x) + std::abs(p.z[i] - target.z);
    if (best_i < 0 || d < best) {
      best = d;
      best_i = i;
    }
  }
  // The minimum is taken over the whole prediction before the limit applies, so a closest point at
  // frame 300 gives 255 even if the ball passed fairly near at frame 100. Tested frames are even,
  // so the highest real result is 254 and 255 stays unambiguous.
  return best_i < 0 || best_i >= 256 ? 255 : static_cast<std::uint8_t>(best_i);
}

}  // namespace

// Tests cones that widen as they shorten: 16 over the full pass length, 32 over the first 2048
// units and 48 over the first 1024. The receiver must also have no opponent within 256 units. All
// lengths are passed squared.
bool pass_lane_open(const MatchPlayer& passer, const MatchPlayer& target) {
  const std::uint32_t d = squared_distance(passer.x, passer.z, target.x, target.z);
  const std::uint16_t a = angle_to_point(passer.x, passer.z, target.x, target.z);
  return lane_is_clear(&passer, a, 16, d) && lane_is_clear(&passer, a, 32, sq(2048)) &&
         lane_is_clear(&passer, a, 48, sq(1024)) && !opponent_within(target, sq(256));
}

// Not the opposite of pass_lane_open: it looks only at a narrow cone of 8 along the pass. A pass
// can be neither open nor covered, for example when only the wide short cone is blocked.
bool pass_lane_covered(const MatchPlayer& passer, const MatchPlayer& target) {
  const std::uint32_t d = squared_distance(passer.x, passer.z, target.x, target.z);
  const std::uint16_t a = angle_to_point(passer.x, passer.z, target.x, target.z);
  return !lane_is_clear(&passer, a, 8, d) || count_players_in_cone(&passer, a, 8, d, 1) >= 2;
}

namespace {

// Open/covered value (bits 1-3) and the beyond-the-defence bits of a pass
// from the passer to a valid target.
std::uint32_t pass_target_flags(const MatchPlayer& passer, const MatchPlayer& target) {
  std::uint32_t flags = 0;
  // Open is tested first and covered only when that fails, so one lane value at most is written.
  if (pass_lane_open(passer, target)) {
    flags |= kLaneOpen << kPassLaneShift;
  } else if (pass_lane_covered(passer, target)) {
    flags |= kLaneCovered << kPassLaneShift;
  }
  const float tx = ahead_x(passer.id, target.x);
  // The receiver must be further forward than the passer and more than 6732.5 up the pitch, with
  // no opponent within 2048 units and nobody counted in the cone from him to the goal.
  const bool beyond = tx > ahead_x(passer) && tx > kDeepInHalf && !opponent_within(target, sq(2048)) &&
                      count_players_in_cone(&target, goal_direction(target), 32, goal_distance_sq(target), 1) == 0;
  // The two bits exclude each other, and a receiver exactly on kBoxHalfWidth gets neither.
  if (beyond && std::abs(target.z) > kBoxHalfWidth) flags |= kPassBeyondWing;
  if (beyond && std::abs(target.z) < kBoxHalfWidth) flags |= kPassBeyondCentre;
  return flags;
}

void set_pass_target_flags(RuleEventEntry& e, const MatchPlayer& passer, std::uint8_t target) {
  // A pass without a valid target stores just this bit, so its flags word is 1.
  std::uint32_t flags = kPassFlagAlways;
  if (is_player_id(target)) flags |= pass_target_flags(passer, player_by_id(target));
  set_payload_u32(e, kPassFlagsAt, flags);
}

// The cross whose ball leaves more than this off the passer's facing is
// posted again.
std::uint32_t cross_deviation_limit(const MatchPlayer& passer) {
  constexpr std::uint32_t kBase = 10240;
  constexpr std::uint32_t kCap = 0x3800;
  // In the own half or on the halfway line the limit stays 10240. Further up it grows by half the
  // distance: 13240 at 6000, and the cap of 14336 is reached at 8192.
  if (ahead_x(passer) <= 0.0f) return kBase;
  const std::uint32_t v = kBase + static_cast<std::uint32_t>(std::abs(passer.x)) / 2;
  return v > kCap ? kCap : v;
}

// Refines a pass (codes 1 and 13). Returns false when the event was posted
// again as a pending pass and must wait.
bool evaluate_pass(RuleEventEntry& e) {
  MatchPlayer& passer = player_by_id(e.player);
  // The direction is taken when the event is refined, not when it was posted, so a held pass gets
  // the ball's direction after the wait.
  const std::uint16_t direction = g_ball.m.direction;
  set_payload_u16(e, kPassDirectionAt, direction);
  set_payload_u16(e, kPassLaunchDirectionAt, direction);
  // Target and kind are copied out here because the posting calls below may clear the payload they
  // come from.
  const std::uint8_t target = payload_u8(e, kPassTargetAt);
  const std::uint8_t kind = payload_u8(e, kPassKindAt);
  set_payload_u8(e, kPassApproachAt, is_player_id(target) ? closest_approach_frame(player_by_id(target)) : 255);

  if (kind == kKindCross) {
    if (angle_distance(direction, passer.facing) > cross_deviation_limit(passer)) {
      // True means the slot now holds an interception or a ball won, whose payload has another
      // layout. Returning at once keeps the pass fields below from being written over it.
      if (post_possession_change(&passer, 1)) return true;
      e.code = is_player_id(target) ? kEventPass : kEventPassNoTarget;
      set_pass_target_flags(e, passer, target);
    }
  } else if (kind == kKindSquare || kind == kKindThrough) {
    // When the possession change does not apply, because the last logged player was not an
    // opponent, the pass keeps its kind and goes on to the lane test.
    if (defender_in_danger(&passer)) {
      if (post_possession_change(&passer, 2)) return true;
    } else {
      std::int32_t px = 0, pz = 0;
      ball_state1_point(px, pz);
      const float sx = ahead_x(passer);
      // The passer must be wide, between 2048 and 7705 up the pitch, and the ball-state-1 point
      // inside the box depth and within 2344 of the centre. A passer at 6000 outside the box width
      // aiming at z = 1000 qualifies if the point's x is past the box line.
      if (sx > 2048.0f && sx < 7705.0f && std::abs(passer.z) > kBoxHalfWidth &&
          ahead_x(passer.id, static_cast<float>(px)) > kBoxLineX && std::abs(pz) < 2344)
        set_payload_u8(e, kPassKindAt, kKindIntoBox);
    }
  } else if (defender_in_danger(&passer)) {
    if (post_possession_change(&passer, 1)) return true;
  } else if (e.post_state != kPostPending && pass_into_goal_mouth(target, &passer)) {
    // Posted once more, it is looked at again when its hold runs out.
    post_pass_event(&passer, target, kind, kPostPending);
    // post_pass_event may have turned the event into a possession change instead. That one is not
    // pending, so true lets it be logged now; a pending pass returns false and stays in the slot.
    return e.post_state != kPostPending;
  }

  // Two cones along the actual ball direction: a narrow one of any length and a wider one over the
  // first 1024 units. Either being blocked is enough.
  if (!lane_is_clear(&passer, direction, 10, kAnyLength) || !lane_is_clear(&passer, direction, 16, sq(1024))) {
    // The old lane value is cleared first because open and covered share bits. Flags of 0x15
    // (always, open, beyond wing) become 0x11 and then 0x17.
    const std::uint32_t flags = payload_u32(e, kPassFlagsAt) & ~kPassLaneMask;
    set_payload_u32(e, kPassFlagsAt, flags | (kLaneCovered << kPassLaneShift));
  }
  return true;
}

// Refines the current event by its code; false when it must wait.
bool evaluate_current() {
  RuleEventEntry& e = cur();
  switch (e.code) {
    case kEventPass:
    case kEventPassNoTarget:
      return evaluate_pass(e);
    case kEventTouch: {
      // A touch after an opponent's event is logged as a ball won or an interception; the touch
      // kinds below matter only when this does not apply.
      if (post_possession_change(&player_by_id(e.player), 0)) break;
      // Touches of kind 2 and 1 enter the history as passes without a target. They skip
      // evaluate_pass, but measure_current sees the new code and stores a pass distance for them.
      if (payload_u8(e, kTouchKindAt) == 2) {
        e.code = kEventPass;
        set_payload_u8(e, kPassTargetAt, 255);
        set_payload_u8(e, kPassKindAt, kKindSquare);
      } else if (payload_u8(e, kTouchKindAt) == 1) {
        e.code = kEventPassNoTarget;
        set_payload_u8(e, kPassTargetAt, 255);
      }
      break;
    }
    case kEventShot: {
      set_payload_u16(e, kShotDirectionAt, g_ball.m.direction);
      // Starts from the stored flags so that kShotFromRun, set by post_shot_event, survives.
      std::uint8_t flags = payload_u8(e, kShotFlagsAt);
      if (shot_on_target()) flags |= kShotOnTarget;
      if (shot_low_and_true(&player_by_id(e.player))) flags |= kShotLowAndTrue;
      set_payload_u8(e, kShotFlagsAt, flags);
      // Kind 6 survives only when the vertical speed is -6016 or lower; otherwise the shot is
      // logged as kind 1.
      if (payload_u8(e, kShotKindAt) == 6 && g_ball.m.vertical_speed > -6016.0f) set_payload_u8(e, kShotKindAt, 1);
      break;
    }
    case kEventSave:
    case kEventBlock:
      // Byte 10 of a save holds the keeper's facing flag.
      set_payload_u16(e, kSaveDirectionAt, g_ball.m.direction);
      break;
    case kEventBallWon: {
      MatchPlayer& winner = player_by_id(e.player);
      // The result is not needed. Either the event was rebuilt, possibly as an interception, or it
      // is unchanged, and both go on to the history.
      if (in_own_box(&winner) && defender_in_danger(&winner)) post_possession_change(&winner, 1);
      break;
    }
    default:
      break;
  }
  return true;
}

// Squared distance measured at commit: a pass to its target (or without one
// to the aim point or the ball-state-1 point), a touch to the frozen landing
// point or the aim point.
void measure_current(RuleEventEntry& e) {
  const MatchPlayer& p = player_by_id(e.player);
  const SetPiecePoints& aim = g_set_piece_points;
  if (e.code == kEventPass || e.code == kEventPassNoTarget) {
    // Read after the refinement, so touches turned into passes arrive here with 255 and take the
    // aim or the ball point. won_ball_from_short_play and recent_team_event later read the stored
    // distance.
    const std::uint8_t target = payload_u8(e, kPassTargetAt);
    std::uint32_t d = 0;
    if (is_player_id(target)) {
      const MatchPlayer& t = player_by_id(target);
      d = squared_distance(p.x, p.z, t.x, t.z);
    } else if (aim.has_aim()) {
      d = squared_distance(p.x, p.z, static_cast<float>(aim.aim_x), static_cast<float>(aim.aim_z));
    } else {
      std::int32_t ax = 0, az = 0;
      ball_state1_point(ax, az);
      d = squared_distance(p.x, p.z, static_cast<float>(ax), static_cast<float>(az));
    }
    set_payload_u32(e, kPassDistanceAt, d);
  } else if (e.code == kEventTouch) {
    // The frozen point takes precedence over the aim point. With neither, the distance field is
    // left untouched.
    if (focus_point_set()) {
      set_payload_u32(e, kTouchDistanceAt,
                      squared_distance(p.x, p.z, static_cast<float>(g_ball_play.focus_point_x),
                                       static_cast<float>(g_ball_play.focus_point_z)));
    } else if (aim.has_aim()) {
      set_payload_u32(e, kTouchDistanceAt,
                      squared_distance(p.x, p.z, static_cast<float>(aim.aim_x), static_cast<float>(aim.aim_z)));
    }
  }
}

// Byte 1 of a ball won: 3 when the pressure of both his facing and his goal
// direction is low, 1 when both are high, else 2.
std::uint8_t won_ball_pressure(const MatchPlayer& p) {
  // The sector lookups below take only an angle, so this call has to prepare the sectors for this
  // player first.
  evaluate_direction_sectors(&p);
  const std::uint8_t a = direction_sector_value(p.facing);
  const std::uint8_t b = direction_sector_value(goal_direction(p));
  // Values of 30 and 30 give 3 and 51 and 51 give 1, while a mixed pair such as 10 and 60 gives 2.
  if (a <= 30 && b <= 30) return 3;
  if (a > 50 && b > 50) return 1;
  return 2;
}

// The opponent a carry is measured against: the other side's active player
// when he lies within 0x2fff of the facing, else the nearest opponent.
std::uint8_t carry_opponent(const MatchPlayer& p) {
  // The active opponent is preferred even if another one is nearer, provided the carrier roughly
  // faces him. The fallback can be 255, so callers check the result.
  const std::uint8_t active = active_player_of_side(side_of_id(p.id) ^ 1);
  if (is_player_id(active)) {
    const MatchPlayer& o = player_by_id(active);
    if (angle_distance(p.facing, angle_to_point(p.x, p.z, o.x, o.z)) <= 0x2fff) return active;
  }
  return nearest_opponent(p);
}

bool fast_run(const MatchPlayer& p) {
  // Fatigue lowers the speed he has to exceed by 12 per point: at fatigue 100 the limit is 6400 -
  // 1200 = 5200.
  constexpr std::int32_t kRunCap = 6400;
  return angle_distance(p.facing, p.attack_angle) <= 4095 && p.speed > kRunCap - 12 * p.fatigue &&
         count_players_in_cone(&p, goal_direction(p), 32, sq(static_cast<std::uint32_t>(kGoalLineX)), 1) < 3 && ahead_x(p) > 3008.0f;
}
}  // namespace

// Resets the whole record, including the open lanes and the processed mark that clear_rule_event
// keeps.
void reset_rule_event_record() { g_rule_event = RuleEvent{}; }

std::uint8_t payload_u8(const RuleEventEntry& e, int at) { return e.payload[at]; }
std::uint16_t payload_u16(const RuleEventEntry& e, int at) {
  return plat::load_u16_le(e.payload + at);
}
std::uint32_t payload_u32(const RuleEventEntry& e, int at) {
  return plat::load_u32_le(e.payload + at);
}
void set_payload_u8(RuleEventEntry& e, int at, std::uint8_t v) { e.payload[at] = v; }
void set_payload_u16(RuleEventEntry& e, int at, std::uint16_t v) {
  plat::store_u16_le(e.payload + at, v);
}
void set_payload_u32(RuleEventEntry& e, int at, std::uint32_t v) {
  plat::store_u32_le(e.payload + at, v);
}

// Decides from the newest history entry whether the ball changed sides. If an opponent made that
// entry, the current slot is overwritten with an interception or a ball won and true is returned;
// callers that get true must not write their own payload. The flag only selects the interception
// kind, 2 when set and 1 otherwise. Player and position of the slot are not set here.
bool post_possession_change(MatchPlayer* player, int flag) {
  const RuleEventEntry& last = hist(0);
  if (other_side(last.player, player->id)) {
    RuleEventEntry& e = cur();
    if (touch_intercepts_event(player)) {
      set_code(kEventInterception);
      std::memset(e.payload, 0, sizeof e.payload);
      set_payload_u8(e, kInterceptionKindAt, flag ? 2 : 1);
    } else {
      set_code(kEventBallWon);
      std::memset(e.payload, 0, sizeof e.payload);
      // 1 for an ordinary win, 2 out of a challenge, 3 out of a first-time play.
      std::uint8_t how = 1;
      if (player->action_state == kActChallenge) how = 2;
      else if (player->action_state == kActFirstTimePlay) how = 3;
      set_payload_u8(e, kBallWonHowAt, how);
      set_payload_u8(e, kBallWonPressureAt, won_ball_pressure(*player));
      // Packs four results: bits 0-1 the direction value, bit 2 the open pass, bits 3-4 the box
      // entry grade, bit 5 the pressing opponent. Direction 2 with grade 1 and a pressing opponent
      // gives 2 + 8 + 32 = 42. The helpers read the history and the players, not the payload just
      // cleared.
      std::uint8_t bits = static_cast<std::uint8_t>(won_ball_direction() & 3);
      if (won_after_open_pass(player)) bits |= 0x04;
      bits |= static_cast<std::uint8_t>((box_entry_grade() & 3) << 3);
      if (keeper_pressing_in_state_33(player)) bits |= 0x20;
      set_payload_u8(e, kBallWonBitsAt, bits);
    }
    return true;
  }
  // Marks an empty slot as touched without replacing an event already posted. commit_rule_event
  // discards a plain touch, so nothing is logged unless a poster sets another code.
  if (cur().code == 0) set_code(kEventPlainTouch);
  return false;
}

// A possession change takes precedence and drops the pass. Otherwise pending picks the mode:
// kPostPending holds the new pass back, and kPostKeepOpen only updates the target of a pass
// already pending. In that update kind, flags and countdown stay as they were. With no pass
// pending, kPostKeepOpen posts an ordinary new one.
void post_pass_event(MatchPlayer* passer, std::uint8_t target, std::uint8_t kind, int pending) {
  if (post_possession_change(passer, 1)) return;
  RuleEventEntry& e = cur();
  if (pending == kPostKeepOpen && e.post_state == kPostPending &&
      (e.code == kEventPass || e.code == kEventPassNoTarget)) {
    set_payload_u8(e, kPassTargetAt, target);
    return;
  }
  // The code without target is used only for kind 1. A square pass with no receiver is still
  // kEventPass, with the target field holding kNoPlayer.
  set_code(target == kNoPlayer && kind == 1 ? kEventPassNoTarget : kEventPass);
  std::memset(e.payload, 0, sizeof e.payload);
  set_payload_u8(e, kPassTargetAt, target);
  set_payload_u8(e, kPassKindAt, kind);
  // Not measured yet; evaluate_pass fills in the closest approach at commit.
  set_payload_u8(e, kPassApproachAt, 255);
  set_pass_target_flags(e, *passer, target);
  // Must follow set_code, which sets the state to kPostNew.
  if (pending == kPostPending) {
    e.post_state = kPostPending;
    e.hold_countdown = kPendingPassFrames;
  }
}

// Stores a snapshot of the carry: facing, opponent and where he stood. Later carries of the same
// run read it back from the history to tell whether that opponent was beaten.
void post_carry_event(MatchPlayer* player) {
  post_possession_change(player, 0);
  set_code(kEventCarry);
  RuleEventEntry& e = cur();
  std::memset(e.payload, 0, sizeof e.payload);
  set_payload_u8(e, kCarryKindAt, 1);
  const std::uint8_t opponent = carry_opponent(*player);
  set_payload_u8(e, kCarryOpponentAt, opponent);
  set_payload_u16(e, kCarryFacingAt, player->facing);
  if (is_player_id(opponent)) {
    const MatchPlayer& o = player_by_id(opponent);
    // Truncates to a signed 16-bit value and keeps its bit pattern, which payload_s16 reverses:
    // -1234.7 is stored as 0xFB2E and read back as -1234. Converting a negative float straight to
    // an unsigned type would be undefined.
    set_payload_u16(e, kCarryOpponentXAt, static_cast<std::uint16_t>(static_cast<std::int16_t>(o.x)));
    set_payload_u16(e, kCarryOpponentZAt, static_cast<std::uint16_t>(static_cast<std::int16_t>(o.z)));
  }
  std::uint8_t flags = 0;
  if (carry_after_keeper_ball(player)) flags |= kCarryAfterKeeperBall;
  if (carry_advanced_5120(player)) flags |= kCarryAdvanced;
  if (attack_open_on_side(side_of_id(player->id))) flags |= kCarryAttackOpen;
  // Judged against the history alone. This carry is not in it yet, so an opponent has to have been
  // approached in an earlier entry of the run.
  const std::uint8_t beat = carry_beat_opponent(player, opponent);
  if (beat == 1) flags |= kCarryBeatFirst;
  if (beat == 2) flags |= kCarryBeatSecond;
  if (fast_run(*player)) flags |= kCarryFastRun;
  if (carry_into_box(player)) flags |= kCarryIntoBox;
  if (keeper_closing_in(player)) flags |= kCarryKeeperClosing;
  set_payload_u8(e, kCarryFlagsAt, flags);
  std::uint8_t holder_state = 255;
  const std::uint8_t controller = g_ball_play.ball_controller;
  if (is_player_id(controller)) {
    const MatchPlayer& c = player_by_id(controller);
    const std::uint8_t s = c.state_bytes[0];
    // The state is kept only during a skill move and only for 0 to 4 or 6; everything else,
    // including no controller, stays 255.
    if (c.action_state == kActSkillMove && (s <= 4 || s == 6)) holder_state = s;
  }
  set_payload_u8(e, kCarryHolderStateAt, holder_state);
}

void post_reception_event(MatchPlayer* player, std::uint8_t value) {
  post_possession_change(player, 0);
  set_code(kEventReception);
  set_payload_u8(cur(), kTouchKindAt, value);
  // Stores 2 for an open run with no opponent within 1024 units, else 1.
  const bool open = player_has_open_run_to_goal(player) && !opponent_within(*player, sq(1024));
  set_payload_u8(cur(), kReceptionOpenAt, open ? 2 : 1);
}

void post_shot_event(MatchPlayer* player, std::uint8_t kind) {
  set_code(kEventShot);
  RuleEventEntry& e = cur();
  std::memset(e.payload, 0, sizeof e.payload);
  // The kind is corrected by at most one branch: a kind 2 that becomes 1 is not then turned into
  // 9. The corrected kind is what shot_grade gets below, so the order matters.
  if (kind == 2 && g_ball.m.y > -56.0f) kind = 1;
  else if (kind == 6 && player->goal_dist_sq < kNearGoalSq) kind = 1;
  else if (kind == 1 && player->action_state == kActGaugeKick &&
           (player->sub_state == 22 || player->sub_state == 27 || player->sub_state == 29 || player->sub_state == 36))
    kind = 9;
  set_payload_u8(e, kShotKindAt, kind);
  set_payload_u8(e, kShotGradeAt, shot_grade(player, kind));
  set_payload_u8(e, kShotFlagsAt, shot_from_attacking_run(player) ? kShotFromRun : 0);
  // 1 when the shooter is not free, or is free with neither bonus below. 3 needs a clear lane to
  // the goal as well; 2 is a blocked lane after his own previous event.
  std::uint8_t chance = 1;
  if (player_free_to_shoot(player)) {
    // The addition is made to the squared length, so the lane reaches slightly past the goal: from
    // 2048 units it is about 2111 long.
    if (lane_is_clear(player, goal_direction(*player), 16, player->goal_dist_sq + 0x40000)) chance = 3;
    else if (hist(0).player == player->id) chance = 2;
  }
  set_payload_u8(e, kShotChanceAt, chance);
  // Bounces since the last event entered the history, as commit_rule_event zeroes the counter
  // after each push.
  set_payload_u8(e, kShotBouncesAt, g_rule_event.bounce_count);
  set_payload_u32(e, kShotGoalDistanceAt, player->goal_dist_sq);
  const std::uint8_t near = nearest_opponent(*player);
  set_payload_u32(e, kShotOpponentDistanceAt, is_player_id(near) ? distance_to(*player, near) : 0xffffffffu);
}

void post_save_event(MatchPlayer* keeper, std::uint8_t kind, std::uint8_t value) {
  set_code(kEventSave);
  RuleEventEntry& e = cur();
  std::memset(e.payload, 0, sizeof e.payload);
  set_payload_u8(e, kSaveKindAt, kind);
  std::uint8_t motion_class = 1;
  const std::uint16_t motion = motion_of(*keeper);
  // The dive test is a range, so it relies on the action codes from kActKeeperDiveMiddle to
  // kActKeeperDiveLow being consecutive. The cross dive counts only with motions 963 to 966.
  if ((keeper->action_state == kActKeeperCrossDive && motion >= 963 && motion <= 966) ||
      (keeper->action_state >= kActKeeperDiveMiddle && keeper->action_state <= kActKeeperDiveLow))
    motion_class = 2;
  else if (keeper->action_state == kActKeeperBodySave || keeper->action_state == kActKeeperBodySaveLate)
    motion_class = 3;
  set_payload_u8(e, kSaveMotionClassAt, motion_class);
  set_payload_u8(e, kSaveValueAt, value);
  // Set when the keeper faces well away from his own goal.
  if (angle_distance(keeper->facing, own_goal_direction(*keeper)) > 20480) set_payload_u8(e, kSaveFacingAt, 0x02);
}

void post_deflection_event(MatchPlayer* player, std::uint8_t value) {
  const RuleEventEntry& last = hist(0);
  // Only a shot by the other side as the newest entry makes a block. Kind 2 is an outfield player
  // inside his own box, kind 1 any other blocker.
  if (last.code == kEventShot && other_side(last.player, player->id)) {
    set_code(kEventBlock);
    std::memset(cur().payload, 0, sizeof cur().payload);
    set_payload_u8(cur(), kDeflectionKindAt, !is_keeper_id(player->id) && in_own_box(player) ? 2 : 1);
    set_payload_u8(cur(), kDeflectionValueAt, value);
  } else {
    set_code(kEventDeflection);
  }
}

void post_frame_hit_event(std::uint8_t part) {
  set_code(kEventFrameHit);
  set_payload_u8(cur(), kFrameHitPartAt, part);
  const std::uint8_t kind = g_goal_contact.kind;
  set_payload_u8(cur(), kFrameHitKindAt, kind >= 5 && kind <= 8 ? 1 : 0);
}

// The value decides what the touch becomes at commit: evaluate_current turns kinds 2 and 1 into
// passes unless a possession change comes first.
void post_rule_event_2(MatchPlayer* player, std::uint8_t value) {
  set_code(kEventTouch);
  set_payload_u8(cur(), kTouchKindAt, value);
  set_payload_u8(cur(), kTouchAfterCarryAt, recent_flagged_carry(player) ? 1 : 0);
}

void post_rule_event_6() {
  set_code(kEventDeflection);
  g_rule_event.processed = 0;
}
void post_rule_event_12() { set_code(kEventKickOff); }
// Replaces whatever event the slot held with a code that commit_rule_event discards, so the touch
// leaves no history entry.
void post_rule_event_16() { set_code(kEventPlainTouch); }

// Empties history, slot and bounce counter, but keeps the rest of the record, such as the open
// lanes.
void clear_rule_event() {
  for (auto& e : g_rule_event.history) e = RuleEventEntry{};
  g_rule_event.current = RuleEventEntry{};
  g_rule_event.bounce_count = 0;
}

// Wraps from 255 to 0.
void count_ball_bounce() { g_rule_event.bounce_count = static_cast<std::uint8_t>(g_rule_event.bounce_count + 1); }

// Compares the newest entry's frame with the current one and keeps the answer in the current slot.
// A commit that pushes an event clears the slot, so rule_event_this_frame reports it only after
// this has run again.
void mark_rule_event_frame() {
  const RuleEventEntry& last = hist(0);
  cur().committed_this_frame = last.code != 0 && last.frame == g_match_frame.frame_counter ? 1 : 0;
}

bool rule_event_this_frame() { return cur().committed_this_frame != 0; }

void commit_rule_event() {
  RuleEventEntry& e = cur();
  // Stamped on each call, also while a pass is held, so the logged frame is that of the final
  // commit and not of the posting. The time windows elsewhere count from it.
  e.contact_part = g_ball.contact_part;
  e.frame = g_match_frame.frame_counter;
  // Comes before the other checks, so a held pass is not examined, not even for the phase, until
  // its countdown reaches 0.
  if (e.post_state == kPostPending && e.hold_countdown > 0) {
    e.hold_countdown -= 1;
    return;
  }
  // Player 0 means nobody; a code without a player is dropped and not logged.
  if (e.player == 0) {
    e.code = 0;
    return;
  }
  if (e.code == 0) return;
  const std::uint8_t situation = g_match_frame.stack.level[1];
  // Wipes the whole slot, a pending pass included, so nothing posted outside play leaks into the
  // next spell of play.
  if (g_match_frame.stack.level[0] != kPhasePlay || situation == kSituationPeriodEnd ||
      situation == kSituationDropped) {
    e = RuleEventEntry{};
    return;
  }
  if (e.code == kEventPlainTouch) {
    e.code = 0;
    e.player = 0;
    return;
  }
  // False leaves the freshly posted pending pass in the slot for later commits. A pass that is
  // already pending is not posted again, so this cannot repeat without end.
  if (!evaluate_current()) return;
  // Has to follow the refinement, which can change both the code and the target the distance
  // depends on.
  measure_current(e);
  const RuleEventEntry& last = hist(0);
  // Carries the count over from the newest entry, so it can exceed the ten entries kept;
  // box_entry_grade relies on that. It must be taken before the shift below, since last refers to
  // history[0].
  e.run_count = last.player == e.player && last.code != 0 ? last.run_count + 1 : 1;
  // Runs from the oldest end so that each entry is copied before it is overwritten.
  for (int i = kRuleEventHistory - 1; i > 0; --i) g_rule_event.history[i] = g_rule_event.history[i - 1];
  g_rule_event.history[0] = e;
  g_rule_event.history[0].committed_this_frame = 0;
  e = RuleEventEntry{};
  g_rule_event.bounce_count = 0;
}

// Separates an interception from a ball won. An opponent's event other than a pass gives true;
// after a pass the kind decides. Action states 12 and 13 rule an interception out altogether.
bool touch_intercepts_event(const MatchPlayer* toucher) {
  const RuleEventEntry& e0 = hist(0);
  if (!other_side(e0.player, toucher->id)) return false;
  if (in_state(toucher, 12, 13)) return false;
  if (e0.code != kEventPass) return true;
  const std::uint8_t kind = payload_u8(e0, kPassKindAt);
  if (kind == 9 || kind == 10) return true;
  // For these kinds the entry before the pass must belong to the toucher's side, meaning the
  // passer's side had only just got the ball. Kinds such as 5 and 7 fall through to false.
  if ((kind >= 1 && kind <= 4) || (kind >= 13 && kind <= 15)) {
    const RuleEventEntry& e1 = hist(1);
    return is_player_id(e1.player) && side_of_id(e1.player) == side_of_id(toucher->id);
  }
  return false;
}

// Several conditions must hold together: an opponent near, the player more than 4488.33 into his
// own half, and a threat. After that either the focus point or a fast opposing pass has to confirm
// the danger.
bool defender_in_danger(const MatchPlayer* player) {
  const MatchPlayer& p = *player;
  if (team_lacks_possession(p) && team_pressure_value(p.team) > 64) return false;
  if (count_opponents_near(player, 2560.0f) == 0) return false;
  const float sx = ahead_x(p);
  if (!(sx < -kDefenceDeep)) return false;
  bool threat = opponent_within(p, sq(1024));
  // Besides an opponent within 1024 units, an opponent's event among the four newest entries
  // counts as a threat.
  for (int i = 0; i < 4 && !threat; ++i) threat = other_side(hist(i).player, p.id);
  if (!threat) return false;
  if (focus_point_set()) {
    const float fx = ahead_x(p.id, static_cast<float>(g_ball_play.focus_point_x));
    const float fz = static_cast<float>(g_ball_play.focus_point_z);
    // Three ways to confirm: a very deep player sending the ball out of the deep zone, a point
    // behind his own goal line, or one beyond the touch line. A player at -9500 with the point at
    // -3000 meets the first, as -3000 is not below -6732.5.
    if ((sx < -kDefenceVeryDeep && !(fx < -kDeepInHalf)) || fx < -kGoalLineX || std::abs(fz) > kTouchLineZ)
      return true;
  }
  const RuleEventEntry& e0 = hist(0);
  // Used when the focus point settles nothing: an opponent's pass still travelling fast, with the
  // defender in his own box and facing the ball.
  return e0.code == kEventPass && other_side(e0.player, p.id) && in_own_box(&p) && g_ball.m.speed > 0x4000 &&
         angle_distance(p.facing, angle_to_point(p.x, p.z, g_ball.m.x, g_ball.m.z)) <= 8192;
}

bool pass_into_goal_mouth(std::uint8_t target, const MatchPlayer* player) {
  const MatchPlayer& p = *player;
  // Applies only to a pass without a receiver, by a player at least 6732.5 up the pitch whose team
  // is flagged as out of possession.
  if (is_player_id(target) || !team_lacks_possession(p) || ahead_x(p) < kDeepInHalf) return false;
  if (focus_point_set() && ahead_x(p.id, static_cast<float>(g_ball_play.focus_point_x)) > kGoalLineX &&
      std::abs(static_cast<float>(g_ball_play.focus_point_z)) < kPassIntoMouthZ)
    return true;
  if (!g_rule_event.open_lane[side_of_id(p.id)]) return false;
  if (count_players_in_cone(player, goal_direction(p), 16, goal_distance_sq(p), 2) != 0) return false;
  const BallPrediction& b = g_ball.prediction;
  const int n = prediction_length();
  for (int i = 0; i < n; ++i) {
    // The first predicted point past the goal line decides; later points are not looked at.
    if (ahead_x(p.id, b.x[i]) > kGoalLineX) return std::abs(b.z[i]) < kPassIntoMouthZ;
  }
  return false;
}

bool holder_unpressed(const MatchPlayer* player) {
  const MatchPlayer& p = *player;
  const std::uint8_t near = nearest_opponent(p);
  if (is_player_id(near)) {
    const MatchPlayer& o = player_by_id(near);
    // Widened to 64 bits so that adding 0x10000 below cannot wrap.
    const std::uint64_t own = squared_distance(p.x, p.z, g_ball.m.x, g_ball.m.z);
    const std::uint64_t theirs = squared_distance(o.x, o.z, g_ball.m.x, g_ball.m.z);
    // The opponent must be clearly farther from the ball. The margin applies to squares: with the
    // holder 100 units away, the opponent has to be more than about 275 away.
    if (theirs <= own + 0x10000) return false;
  }
  // After three events in a row by him the required space shrinks from 768 and 1280 units to 512
  // and 1024.
  const bool made_recent = hist(0).player == p.id && hist(1).player == p.id && hist(2).player == p.id;
  const std::uint32_t reach = made_recent ? 512 : 768;
  const std::uint32_t cone = made_recent ? 1024 : 1280;
  if (opponent_within(p, sq(reach))) return false;
  return count_players_in_cone(player, p.facing, 48, sq(cone), 1) == 0;
}

bool carry_after_keeper_ball(const MatchPlayer* player) {
  const MatchPlayer& p = *player;
  const std::uint8_t keeper = keeper_of(p.id);
  if (p.id == keeper || ahead_x(p) < -2048.0f) return false;
  // Beyond the other side's most advanced outfield player.
  const int first = first_id_of_side(side_of_id(p.id) ^ 1);
  // Seen in the carrier's direction, the most advanced opponent has the smallest value, so the
  // search takes the minimum. Starting at the goal line means that with no outfield opponents he
  // would have to be past that line.
  float most_advanced = kGoalLineX;
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if (player_is_active(&o) && ahead_x(p.id, o.x) < most_advanced) most_advanced = ahead_x(p.id, o.x);
  }
  if (!(ahead_x(p) > most_advanced)) return false;
  for (const RuleEventEntry& e : g_rule_event.history) {
    // His own entries are skipped, and the first other entry decides: it has to be his keeper's
    // pass of kind 15. An empty entry therefore ends in false.
    if (e.player == p.id) continue;
    return e.player == keeper && e.code == kEventPass && payload_u8(e, kPassKindAt) == kKindKeeperLong;
  }
  return false;
}

// Returns 1 for the first opponent beaten in the run, 2 for a second and different one, else 0.
// The carry flags already in the history keep the same grade from being given twice while those
// entries last.
std::uint8_t carry_beat_opponent(const MatchPlayer* player, std::uint8_t opponent) {
  const MatchPlayer& p = *player;
  if (!is_player_id(opponent) || ahead_x(p) < 0.0f) return 0;
  const MatchPlayer& o = player_by_id(opponent);
  const float gx = sign_of(p.id) * kGoalLineX;
  if (squared_distance(o.x, o.z, gx, 0.0f) < squared_distance(p.x, p.z, gx, 0.0f)) return 0;
  // Needed beside the distance test above: a wide player can be nearer the goal without being
  // further forward than the opponent, and the reverse.
  if (!(ahead_x(p) > ahead_x(p.id, o.x))) return 0;
  bool approached = false, beat_first = false, beat_other = false, beat_second = false;
  const int run = run_length(p.id);
  for (int i = 0; i < run; ++i) {
    const RuleEventEntry& e = hist(i);
    if (e.code != kEventCarry) continue;
    const std::uint8_t flags = payload_u8(e, kCarryFlagsAt);
    if (flags & kCarryBeatFirst) {
      beat_first = true;
      if (payload_u8(e, kCarryOpponentAt) != opponent) beat_other = true;
    }
    if (flags & kCarryBeatSecond) beat_second = true;
    if (payload_u8(e, kCarryOpponentAt) != opponent) continue;
    const float ox = payload_s16(e, kCarryOpponentXAt), oz = payload_s16(e, kCarryOpponentZAt);
    // The earlier carry must show the opponent close, further forward and roughly in front. With
    // side 0, a carry at x = 1000 and the opponent at 2000 on the same z passes if the carrier
    // faced him.
    if (squared_distance(e.x, e.z, ox, oz) < sq(1536) && ahead_x(p.id, ox) > ahead_x(p.id, e.x) &&
        angle_distance(payload_u16(e, kCarryFacingAt), angle_to_point(e.x, e.z, ox, oz)) < 0x3d00)
      approached = true;
  }
  if (!approached) return 0;
  if (!beat_first) return 1;
  // The second grade needs the first beat to have been against someone else and no second beat
  // flagged yet.
  if (beat_other && !beat_second) return 2;
  return 0;
}

bool carry_advanced_5120(const MatchPlayer* player) {
  const MatchPlayer& p = *player;
  const int run = run_length(p.id);
  for (int i = 0; i < run; ++i) {
    const RuleEventEntry& e = hist(i);
    if (e.code != kEventCarry) continue;
    // Tested before the stop below, so the last flagged carry still serves as the starting point.
    // After carries at 1000 and a flagged one at 6200, the next flag needs a position beyond
    // 11320.
    if (ahead_x(p) - ahead_x(p.id, e.x) > 5120.0f) return true;
    if (payload_u8(e, kCarryFlagsAt) & kCarryAdvanced) break;
  }
  return false;
}

bool attack_open_on_side(int side) {
  if (!g_rule_event.open_lane[side & 1]) return false;
  const std::uint8_t controller = g_ball_play.ball_controller;
  if (!is_player_id(controller)) return false;
  // The id serves only to give ahead_x the side's sign.
  const std::uint8_t first = first_id_of_side(side);
  const float bx = ahead_x(first, g_ball.m.x);
  if (bx < -6016.0f || std::abs(g_ball.m.z) >= kBoxHalfWidth) return false;
  const MatchPlayer& c = player_by_id(controller);
  if (ahead_x(first, c.x) - bx > kDeepInHalf) return false;
  const int opp = first_id_of_side(side ^ 1);
  int ahead = 0;
  for (int id = opp + 1; id < opp + kPlayersPerSide; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if (!player_is_active(&o)) continue;
    // Counts outfield opponents more than 256 units ahead of the ball and within 3328 sideways of
    // it. Three or more close the attack unless the holder is unpressed.
    if (std::abs(o.z - g_ball.m.z) < 3328.0f && ahead_x(first, o.x) - bx > 256.0f) ++ahead;
  }
  return ahead < 3 || holder_unpressed(&c);
}

bool carry_into_box(const MatchPlayer* player) {
  const MatchPlayer& p = *player;
  // Grade 1 means deep but not yet inside the box, where the grade would be 2.
  if (pass_into_box_grade(side_of_id(p.id), p.x, p.z) != 1 || ahead_x(p) < 0.0f) return false;
  const int run = run_length(p.id);
  for (int i = 0; i < run; ++i) {
    const RuleEventEntry& e = hist(i);
    // Looks at flags of carries already logged, so the carry being posted cannot qualify through
    // its own flags.
    if (e.code == kEventCarry && (payload_u8(e, kCarryFlagsAt) & (kCarryAdvanced | kCarryAttackOpen))) return true;
  }
  return false;
}

std::uint8_t box_entry_grade() {
  const RuleEventEntry& e0 = hist(0);
  if (!is_player_id(e0.player)) return 0;
  const int side = side_of_id(e0.player);
  const MatchPlayer& p = player_by_id(e0.player);
  if (pass_into_box_grade(side, p.x, p.z) != 2) return 0;
  const int run = run_length(e0.player);
  for (int i = 0; i < run; ++i) {
    const RuleEventEntry& e = hist(i);
    // A logged carry of the run made outside the box rules the grade out.
    if (e.code == kEventCarry && pass_into_box_grade(side, e.x, e.z) != 2) return 0;
  }
  // Uses the stored count because the history holds only ten entries and could not show a longer
  // run.
  return e0.run_count > 10 ? 2 : 1;
}

std::uint8_t won_ball_direction() {
  const RuleEventEntry& e0 = hist(0);
  if (e0.code != kEventCarry || !is_player_id(e0.player)) return 0;
  for (int i = 1; i < kRuleEventHistory; ++i) {
    const RuleEventEntry& e = hist(i);
    // Skips back over the carrier's own entries to the event before his run, which must be a pass
    // of kind 1 or a cross no more than one second old.
    if (e.player == e0.player) continue;
    if (e.code != kEventPass) return 0;
    const std::uint8_t kind = payload_u8(e, kPassKindAt);
    if (kind != 1 && kind != kKindCross) return 0;
    if (e0.frame - e.frame > static_cast<std::uint32_t>(fps())) return 0;
    const MatchPlayer& p = player_by_id(e0.player);
    const std::uint16_t pass_direction = payload_u16(e, kPassDirectionAt);
    // 2 when the pass went against his attacking direction while he still faces along it; any
    // other such pass gives 1.
    if (angle_distance(p.attack_angle, pass_direction) > 0x4000 && angle_distance(p.facing, pass_direction) <= 8192)
      return 2;
    return 1;
  }
  return 0;
}

bool won_after_open_pass(const MatchPlayer* player) {
  const RuleEventEntry& e0 = hist(0);
  // The open run belongs to the opponent who made the cross, not to the player who won the ball.
  return e0.code == kEventPass && payload_u8(e0, kPassKindAt) == kKindCross && other_side(e0.player, player->id) &&
         player_has_open_run_to_goal(&player_by_id(e0.player));
}

bool keeper_pressing_in_state_33(const MatchPlayer* player) {
  const std::uint8_t id = nearest_opponent(*player);
  if (!is_player_id(id)) return false;
  // Looks at the nearest opponent in action state 33 or 34 within 512 units.
  return in_state(&player_by_id(id), 33, 34) && distance_to(*player, id) < sq(512);
}

bool shot_on_target() {
  const BallPrediction& p = g_ball.prediction;
  const int n = prediction_length();
  for (int i = 0; i < n; i += 4) {
    // Every fourth frame is sampled, and the first sample past the line decides. The absolute x
    // accepts either goal. A y greater than kCrossbarHeight counts as under the bar.
    if (std::abs(p.x[i]) > static_cast<float>(kShotOnTargetLine))
      return std::abs(p.z[i]) < kPostZ && p.y[i] > kCrossbarHeight;
  }
  return false;
}

bool shot_low_and_true(const MatchPlayer* player) {
  const float vs = g_ball.m.vertical_speed;
  const std::uint8_t part = g_ball.contact_part;
  return vs > -4700.0f && vs < 3384.0f && g_ball.m.speed >= 0x4000 &&
         angle_distance(g_ball.m.direction, goal_direction(*player)) <= 4096 && (part == 12 || part == 13);
}

bool shot_from_attacking_run(const MatchPlayer* player) {
  const MatchPlayer& p = *player;
  if (!in_attacking_box(&p)) return false;
  const int run = run_length(p.id);
  // Ten seconds in frames. The run must include a carry in that time from short of 8217, so a
  // player whose carries all began nearer the goal gets no credit.
  const std::uint32_t window = fps() * 10;
  for (int i = 0; i < run; ++i) {
    const RuleEventEntry& e = hist(i);
    if (e.code == kEventCarry && g_match_frame.frame_counter - e.frame <= window && ahead_x(p.id, e.x) < 8217.0f)
      return true;
  }
  return false;
}

std::uint8_t shot_grade(const MatchPlayer* shooter, std::uint8_t kind) {
  const RuleEventEntry& e0 = hist(0);
  const RuleEventEntry& e1 = hist(1);
  const auto full_save = [](const RuleEventEntry& e) { return e.code == kEventSave && payload_u8(e, kSaveKindAt) == 2; };
  // A rebound from a full save counts both directly and when the shooter has one event of his own
  // in between. It is tested before the other grades.
  if (full_save(e0) || (e0.player == shooter->id && full_save(e1))) return 2;
  if (e0.code == kEventFrameHit && (kind == 1 || kind == 2)) return 1;
  if (e0.code == kEventDeflection && other_side(e0.player, shooter->id)) return 3;
  return 0;
}

bool player_free_to_shoot(const MatchPlayer* player) {
  const MatchPlayer& p = *player;
  if (!g_rule_event.open_lane[side_of_id(p.id)]) return false;
  std::uint8_t id = nearest_opponent(p);
  // The stored list can still name a player who is no longer active; the second nearest is then
  // used instead.
  if (is_player_id(id) && !player_is_active(&player_by_id(id))) id = nearest_opponent(p, 1);
  if (!is_player_id(id)) return true;
  const std::uint32_t d = distance_to(p, id);
  // Beyond 512 units he is free, at 256 or less he is not. In between, for example at 300, fewer
  // than two players counted in the cone toward the goal are needed.
  return d > sq(512) || (d > sq(256) && count_players_in_cone(player, goal_direction(p), 40, goal_distance_sq(p), 1) < 2);
}

// The result is a code, not a plain count: 0 none, 2 both nearest opponents closing, and for a
// single one 3 when he faces the holder and 1 when he does not.
std::uint8_t defenders_near_holder() {
  const std::uint8_t holder = g_ball_play.ball_controller;
  if (!is_player_id(holder)) return 0;
  const MatchPlayer& h = player_by_id(holder);
  int count = 0;
  const MatchPlayer* closing = nullptr;
  for (int k = 0; k < 2; ++k) {
    const std::uint8_t id = nearest_opponent(h, k);
    if (!is_player_id(id)) continue;
    const MatchPlayer& o = player_by_id(id);
    if (closing_motion(o) && distance_to(h, id) < sq(256)) {
      ++count;
      closing = &o;
    }
  }
  if (count == 0) return 0;
  if (count == 2) return 2;
  return angle_distance(closing->facing, angle_to_point(closing->x, closing->z, h.x, h.z)) <= 0x3000 ? 3 : 1;
}

bool won_ball_from_short_play(const MatchPlayer* player) {
  const RuleEventEntry& e0 = hist(0);
  const RuleEventEntry& e1 = hist(1);
  const RuleEventEntry& e2 = hist(2);
  if (!is_player_id(e0.player) || !is_player_id(e1.player) || !is_player_id(e2.player)) return false;
  // Expects two opposing events followed by this player's own event as the newest entry.
  if (e0.player != player->id || !other_side(e1.player, player->id) || !other_side(e2.player, player->id))
    return false;
  const bool short_pass = (e1.code == kEventPass && payload_u32(e1, kPassDistanceAt) <= sq(6144)) ||
                          (e1.code == kEventTouch && payload_u32(e1, kTouchDistanceAt) <= sq(6144));
  if (!short_pass) return false;
  if (e0.code == kEventBallWon) return true;
  // A ball won is enough after the short play; a deflection or interception also needs the
  // opponents to have carried the ball before it.
  return (e0.code == kEventDeflection || e0.code == kEventInterception) && e2.code == kEventCarry;
}

// Returns 1 or 2 for a recent recovery by the player's side, 0 for a holder under pressure and 255
// otherwise. out is written only when two opponents close in, so the caller has to initialise it.
std::uint8_t recent_team_event(const MatchPlayer* player, std::uint8_t& out) {
  const std::uint32_t window = 3 * fps();
  for (int i = 0; i < kRuleEventHistory; ++i) {
    const RuleEventEntry& e = hist(i);
    if (e.code == 0) continue;
    // Entries run from newest to oldest, so the first one older than three seconds ends the
    // search. The checks after the loop still run.
    if (g_match_frame.frame_counter - e.frame > window) break;
    if ((e.code == kEventDeflection || e.code == kEventBallWon || e.code == kEventInterception) &&
        is_player_id(e.player) && side_of_id(e.player) == side_of_id(player->id)) {
      // Index i + 1 is the event just before the recovery. A pass longer than 4096 units there
      // gives 2.
      const bool after_long_pass = i + 1 < kRuleEventHistory && hist(i + 1).code == kEventPass &&
                                   payload_u32(hist(i + 1), kPassDistanceAt) > sq(4096);
      return after_long_pass ? 2 : 1;
    }
  }
  const RuleEventEntry& e0 = hist(0);
  if (e0.code == kEventPass) {
    const std::uint32_t lane = (payload_u32(e0, kPassFlagsAt) & kPassLaneMask) >> kPassLaneShift;
    // Flags of 0x05 hold lane value 2 and go on to the holder check; 0x07 holds 3, covered, and
    // ends with 255.
    if (lane != 1 && lane != 2) return 255;
  }
  const std::uint8_t holder = g_ball_play.ball_controller;
  if (is_player_id(holder) && !holder_unpressed(&player_by_id(holder))) {
    if (defenders_near_holder() == 2) out = 1;
    return 0;
  }
  return 255;
}

// Down too long (2) is tested before the open-play case (1); 255 is left when players are down and
// neither applies.
std::uint8_t players_down_grade() {
  if (players_down_mask() == 0) return 0;
  if (player_down_too_long()) return 2;
  if (open_play_flag() && watch_kind_known()) return 1;
  return 255;
}

std::uint8_t open_play_grade() {
  if (!open_play_flag()) return 0;
  if (ball_leaving_play()) return 1;
  return watch_expired() ? 2 : 255;
}

std::uint8_t pass_into_box_grade(int side, float x, float z) {
  const float sx = side == 0 ? x : -x;
  // The grades are labels and not a ranking: 2 is inside the box, 1 deeper than 7680, 3 deeper
  // than 3840. The box comes first because a point inside it can also pass the depth tests. A
  // side-signed x of 4000 gives 3.
  if (sx > kBoxLineX && std::abs(z) < kBoxHalfWidth) return 2;
  if (sx > 7680.0f) return 1;
  if (sx > 3840.0f) return 3;
  return 0;
}

bool player_dominates_log(const MatchPlayer* player) {
  int count = 0;
  for (const RuleEventEntry& e : g_rule_event.history) {
    if (e.player == player->id) {
      ++count;
    } else if (is_player_id(e.player) && side_of_id(e.player) == side_of_id(player->id) && e.code != kEventFrameHit) {
      break;
    }
  }
  return count > 3;
}

bool recent_flagged_carry(const MatchPlayer* player) {
  // His newest entries must be unbroken: an entry by anyone else among them ends the search.
  for (int i = 0; i < kRuleEventHistory && i < kRunLimit; ++i) {
    const RuleEventEntry& e = hist(i);
    if (e.player != player->id) break;
    if (e.code == kEventCarry && (payload_u8(e, kCarryFlagsAt) & kCarryKeeperClosing)) return true;
  }
  return false;
}

// Tests whichever opponent is nearest, keeper or not: in a closing motion within 256 units, or in
// a challenge within 512.
bool keeper_closing_in(const MatchPlayer* player) {
  const std::uint8_t id = nearest_opponent(*player);
  if (!is_player_id(id)) return false;
  const MatchPlayer& o = player_by_id(id);
  const std::uint32_t d = distance_to(*player, id);
  if (closing_motion(o) && d < kClosingNearSq) return true;
  return d < kClosingFarSq && o.action_state == kActChallenge;
}

bool last_own_side_touch_was_player(const MatchPlayer* player) {
  const RuleEventEntry& e0 = hist(0);
  // The newest event must be an opponent's; the search then finds the latest event of the player's
  // own side and checks that it was his.
  if (!other_side(e0.player, player->id)) return false;
  for (const RuleEventEntry& e : g_rule_event.history) {
    if (is_player_id(e.player) && side_of_id(e.player) == side_of_id(player->id)) return e.player == player->id;
  }
  return false;
}
