/*
 * Answers the questions the action states ask before they act: whether a figure is busy, who is
 * first to the ball, whether a motion may be broken off, whether a kick or a scene takeover is
 * possible. Most tests read a figure's motion and action state together with shared match state
 * such as the ball and its prediction, the active pairs and the pads. Some also write: the turn,
 * motion-step and claim helpers drive the figure, the scene test may change his state, and one
 * ball test keeps its answer in a per-frame memo. The contact measurements leave their result in
 * g_bone_world_position, so it has to be read before the next measurement.
 */
#include "match/actions/shared/player_predicates.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "graphics/data/skeleton_post.h"
#include "match/actions/carry/carry_states.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/off_ball/off_ball_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/drill_and_direction.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/turn_motions.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/core/action_codes.h"
#include "match/core/pitch_zones.h"
#include "match/core/rule_event.h"
#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_scores.h"
#include "match/core/abilities.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/controller_rows.h"
#include "match/core/mode5_queries.h"
#include "match/core/pitch.h"
#include "match/core/proximity.h"
#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_services.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"
#include "match/keeper/keeper_contacts.h"

using namespace action_local;

namespace {

// The table's length is deduced from the array itself, so entries can be added without touching a
// count. The scan is linear and needs no sorted order.
template <std::size_t N>
bool in_list(std::uint32_t v, const std::uint16_t (&list)[N]) {
  for (std::uint16_t x : list)
    if (x == v) return true;
  return false;
}

// Motion 239 is left out because it makes a player busy for part of its length only;
// player_is_busy tests its frame window apart.
constexpr std::uint16_t kBusyMotions[] = {9,   12,  205, 398, 584, 585,  644,  674,  689, 690,
                                          733, 774, 775, 776, 778, 868, 882, 1099, 1109};
// States 36 and 37 are missing because their sub-state decides. From 128 up a state is busy by
// default, so a new high state counts as busy even if it is not entered here.
constexpr std::uint16_t kBusyStates[] = {12, 13, 16, 17, 18, 20, 31, 32, 33, 34, 41, 44, 48, 50, 51, 53, 55, 66, 68,
                                         70, 71, 82, 131, 133, 134, 135, 137, 138, 140, 141, 142, 143, 144, 145, 154,
                                         159, 160, 161, 255};
// 130, 157 and 253 are the exceptions to the rule that states from 128 up are busy. A new high
// state that should leave the player free has to be added here.
constexpr std::uint16_t kFreeHighStates[] = {38, 39, 40, 130, 157, 253};

constexpr std::uint16_t kEngagedMotions[] = {362, 398, 689, 690, 733, 774, 775, 868, 882, 1099, 1109, 1132};
// States 5, 24 and 48 are absent because player_is_engaged settles them by further conditions
// before it looks here.
constexpr std::uint16_t kEngagedStates[] = {2,  4,  6,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 25, 26,
                                            28, 30, 31, 32, 33, 34, 36, 37, 38, 39, 40, 41, 42, 44, 46, 50, 51,
                                            53, 54, 55, 64, 65, 66, 67, 68, 70, 72, 82};
constexpr std::uint16_t kSceneStates[] = {46, 50, 51, 70, 71, 72, 73, 74, 81, 225};
constexpr std::uint16_t kKeeperKickStates[] = {48, 131, 132, 158};
constexpr std::uint16_t kTopSpeedMotions[] = {17, 20, 21, 22, 23, 190};
constexpr std::uint16_t kInterruptibleMotions[] = {0, 447, 897, 899, 900};
constexpr std::uint16_t kForwardRunMotions[] = {3,   17,  18,  20,  21,  22,  23,  34,  35,  49,  104, 106, 107,
                                                109, 110, 182, 183, 187, 190, 191, 194, 195, 196, 197, 198, 199,
                                                200, 554, 692, 693, 694, 695, 698, 704};
constexpr std::uint16_t kRunSetMotions[] = {20, 38, 43, 45, 50, 51, 52, 554, 555, 562, 692};
constexpr std::uint16_t kStepSetMotions[] = {39, 42, 365, 378, 379};
constexpr std::uint16_t kTurnSetMotions[] = {38, 50, 51, 52, 64, 68};
constexpr std::uint16_t kBone0PlayMotions[] = {3,   29,  31,  46,  54,  57,  58,  61,  62,  77,
                                               80,  86,  88,  91,  97,  183, 193, 200, 304, 565,
                                               566, 662, 728, 729, 735, 739, 741, 774, 780};
constexpr std::uint16_t kBone6PlayMotions[] = {28, 79, 89, 90, 92, 99, 362, 552, 726, 727, 910};
constexpr std::uint16_t kLockMotions[] = {54, 57, 88, 566};
constexpr std::uint16_t kMotionChainFollowTurn[] = {836, 842};

// An index into state_bytes, whose bytes serve different states differently;
// ball_first_time_goal_chance uses byte 1 of the same array.
constexpr int kTurnGestureFlagByte = 5;
constexpr std::uint32_t kControlRangeSq = 0x100000;  // 1024 squared
constexpr std::uint32_t kClaimRangeSq = 0x240000;    // 1536 squared
constexpr std::uint32_t kClaimSlowRangeSq = 0x90000;  // 768 squared
constexpr float kChaseLimitX = 13721.0f;
constexpr float kChaseLimitZ = 8857.0f;
// Two bits of player_frame_memo. The first says an answer exists and the second holds it, so that
// a stored "no" can be told from "not worked out yet".
constexpr std::uint32_t kMemoComputed = 0x10;
constexpr std::uint32_t kMemoAnswer = 0x20;
// Either bit alone is enough for a skip.
constexpr std::uint32_t kPadSkipBits = (1u << 8) | (1u << 30);

// The motion class of a record: 2 and 3 are the turning classes.
bool turn_class(const MatchPlayer* p) {
  const std::uint8_t c = motion_class_of(p);
  return c == 2 || c == 3;
}

// The angle between where he faces and where he runs: small when running forward, large when
// backing away.
std::uint16_t move_gap(const MatchPlayer* p) { return static_cast<std::uint16_t>(gap(p->facing, p->move_angle)); }

bool pad_row_in_use(const ControllerSlot& row) { return row.controller_index < kPadControllers; }

}  // namespace

int imax(int a, int b) { return a > b ? a : b; }
int imin(int a, int b) { return a < b ? a : b; }

// --- State and pair tests -------------------------------------------------

bool player_is_busy(const MatchPlayer* p) {
  // The motion is judged before the state. A missing or inactive motion player counts as busy, and
  // a listed motion does so whatever the state.
  const MotionPlayer* mp = motion_player_of(*p);
  if (!mp || mp->active == 0) return true;
  if (in_list(mp->motion_id, kBusyMotions)) return true;
  if (mp->motion_id == 239) {
    const MotionRecord* r = motion_record(239);
    // The record holds its key and break frames halved, so both are doubled: stored values 10 and
    // 20 make him busy from frame 20 to frame 40, both included. A break frame of 0 means there is
    // no such window and the whole motion is busy.
    const std::uint32_t interrupt = record_break_frame_half(r);
    if (interrupt == 0) return true;
    const float lo = 2.0f * static_cast<float>(record_key_frame_half(r));
    const float hi = 2.0f * static_cast<float>(interrupt);
    if (mp->frame >= lo && mp->frame <= hi) return true;
  }
  const std::uint8_t s = p->action_state;
  if (in_list(s, kBusyStates)) return true;
  // Sub-states 0 and 1 of these two states still leave him free.
  if (s == 36 || s == 37) return p->sub_state >= 2;
  if (in_list(s, kFreeHighStates)) return false;
  // What remains is decided by range: unlisted states below 128 are free and those from 128 up are
  // busy.
  return s >= 128;
}

bool player_is_engaged(const MatchPlayer* p) {
  // A stricter or looser cousin of player_is_busy depending on the state: it has its own tables,
  // and here too a missing or inactive motion player gives yes.
  const MotionPlayer* mp = motion_player_of(*p);
  if (!mp || mp->active == 0) return true;
  if (in_list(mp->motion_id, kEngagedMotions)) return true;
  const std::uint8_t s = p->action_state;
  if (s == 5) {
    // In state 5 five sub-states leave him free. In the others he is still free if the ball's
    // state history holds 1 at position 2 and touch entry 1 is his own.
    const std::uint16_t sub = p->sub_state;
    if (sub == 1 || sub == 128 || sub == 129 || sub == 130 || sub == 144) return false;
    return !(g_ball.state_history[2] == 1 && g_ball_play.touch_ids[1] == p->id);
  }
  // While his own side made the newest touch he is not engaged. Once the other side made it, or
  // nobody is recorded, he is, except in the three motions named below.
  if (s == 24) {
    if (!last_touch_not_own_side(p)) return false;
    const std::uint16_t m = mp->motion_id;
    return !(m == 36 || m == 706 || m == 709);
  }
  if (s == 48) return !(mode5_active() && mode5_variant1());
  if (in_list(s, kEngagedStates)) return true;
  // The range starts at 131 here, not at 128 as in player_is_busy, so states 128 and 129 are busy
  // but not engaged.
  return s >= 131 && s != 157 && s != 253;
}

bool state_allows_chase(const MatchPlayer* p) {
  const std::uint8_t s = p->action_state;
  return !(s == 16 || s == 17 || s == 20 || s == 24 || s == 69);
}

bool player_in_scene_state(const MatchPlayer* p) { return in_list(p->action_state, kSceneStates); }

int count_side_players_in_state(int side, std::uint8_t state) {
  int n = 0;
  // Slot 0 is the referee and is passed over. Figures without an active motion are not counted.
  for (int slot = 1; slot < kMatchPlayerSlots; ++slot) {
    const MatchPlayer& q = player_slot_record(slot);
    if (motion_active(&q) && q.side == side && q.action_state == state) ++n;
  }
  return n;
}

bool is_near_ball_player(const MatchPlayer* p) {
  // The id test keeps a figure who is not a player from matching an entry of the pair by accident.
  const std::uint8_t* pair = g_team_positions.near_ball_pair[p->side & 1];
  return is_player_id(p->id) && (pair[0] == p->id || pair[1] == p->id);
}

bool is_active_or_near_ball_player(const MatchPlayer* p) {
  return g_active_player_pair[p->side & 1].active == p->id || is_near_ball_player(p);
}

bool player_free_to_support(const MatchPlayer* p) {
  const int side = p->side & 1;
  // Possession by his own side settles it at once, even for the active or a pad-driven player; the
  // refusals below apply only without it.
  if (someone_in_possession() && own_side_touched_last(p)) return true;
  if (g_team_analysis.no_cover_flag[side] || is_near_ball_player(p) || is_active_or_controlled(p) ||
      g_rule_event.open_lane[side ^ 1])
    return false;
  const ActivePlayerPair& pair = g_active_player_pair[side];
  return pair.active != p->id && pair.second != p->id;
}

bool in_active_pair(const MatchPlayer* p) {
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  if (pair.active == p->id || pair.second == p->id) return true;
  const MatchPlayer* a = player_if_any(pair.active);
  // When pads drive both men of the pair, the answer is yes for any figure of that side, also for
  // one who is neither of them.
  const MatchPlayer* b = player_if_any(pair.second);
  return a && b && is_pad_controlled(a) && is_pad_controlled(b);
}

bool second_covers_downed_first(const MatchPlayer* p) {
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  if (pair.second != p->id) return false;
  const std::uint8_t s = player_by_id(pair.active).action_state;
  return s == 13 || s == 16 || s == 17 || s == 55 || s == 68;
}

MatchPlayer* opposing_active_player(const MatchPlayer* p) {
  const ActivePlayerPair& pair = g_active_player_pair[(p->side & 1) ^ 1];
  // Without a valid first man the answer is null even if the second is valid, so a caller has to
  // test the result.
  if (!player_id_valid_in_mode(pair.active)) return nullptr;
  MatchPlayer* first = &player_by_id(pair.active);
  // The second man stands in only when the first is reacting to contact or cannot act. If there is
  // no valid second, the first is returned although he is out of action.
  if ((first->action_state == kActContactReaction || !player_can_act(first)) && player_id_valid_in_mode(pair.second))
    return &player_by_id(pair.second);
  return first;
}

bool opposing_keeper_in_kick_state(const MatchPlayer* p) {
  return in_list(player_by_id(opponent_first_id(p->id)).action_state, kKeeperKickStates);
}

bool own_keeper_in_kick_state(const MatchPlayer* p) {
  return in_list(player_by_id(team_first_id(p->id)).action_state, kKeeperKickStates);
}

// A figure at x of exactly 0 is in his own half for side 1 but not for side 0.
bool player_in_own_half(const MatchPlayer* p) { return p->side == 0 ? p->x < 0.0f : p->x >= 0.0f; }

bool last_touch_not_own_side(const MatchPlayer* p) {
  // No recorded toucher counts as "not own side" here, whereas touch_by_other_side answers no in
  // the same case.
  const std::uint8_t t = newest_toucher();
  return t == kNoPlayer || side_of_id(t) != p->side;
}

bool touch_by_other_side(const MatchPlayer* p, int position) {
  // A position outside the history gives no instead of reading past the array.
  if (position < 0 || position >= kBallHistory) return false;
  const std::uint8_t t = g_ball_play.touch_ids[position];
  if (t == kNoPlayer) return false;
  return side_of_id(t) != p->side;
}

bool player_has_ball_control(const MatchPlayer* p) {
  // The owner has control at any distance; the other two ways also need the ball within 1024 of
  // him.
  if (g_ball_play.ball_owner == p->id) return true;
  if (newest_toucher() == p->id && (g_ball.state == kBallControlled || g_ball.state == kBallTouched) && p->ball_dist_sq < kControlRangeSq)
    return true;
  return p->action_state == kActRunWithBall && p->ball_dist_sq < kControlRangeSq;
}

bool resume_return_state(MatchPlayer* p) {
  // 255 means that no state is waiting. It is written back after enter_state, so each stored state
  // is resumed once and anything that call leaves in return_state is overwritten.
  if (p->return_state == 255) return false;
  enter_state(p, static_cast<std::uint8_t>(p->return_state), 0);
  p->return_state = 255;
  return true;
}

std::uint32_t command_bits_unless_blocked(const MatchPlayer* p, std::uint32_t mask) {
  // A held modifier hides every command. Otherwise the result is the masked bits themselves, so it
  // is to be tested against 0 and not compared with 1.
  if (p->command_bits & kPadModifier) return 0;
  return p->command_bits & mask;
}

bool ball_not_free_for(const MatchPlayer* p) {
  // Owner 0 stands for nobody. His own ownership is no obstacle, but a ball_controller other than
  // 0 blocks him as well.
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (owner != 0 && owner != p->id) return true;
  if (g_ball_play.ball_controller != 0) return true;
  return !ball_in_play();
}

bool ball_chase_ends(const MatchPlayer* p) {
  // The order matters: a gauge shot keeps the chase alive before anything else can end it.
  if (p->action_state == kActGaugeShot) return false;
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  const std::uint8_t owner = g_ball_play.ball_owner;
  // A field player chases only as owner, as active or pad-driven player, or as second of the pair.
  // The keeper is exempt from this rule.
  if (p->role != kKeeperRole && owner != p->id && !is_active_or_controlled(p) && pair.second != p->id) return true;
  if (std::abs(pred_x(0)) > kChaseLimitX || std::abs(pred_z(0)) >= kChaseLimitZ ||
      get_game_state(1) == kSituationGoal)
    return true;
  // A deflected ball with too few free frames ends the chase even for the owner, because it is
  // tested ahead of the ownership rules below.
  const float free = ball_free_frames();
  if (g_ball.state == kBallDeflected && free <= static_cast<float>(st(2))) return true;
  if (player_ball_approach_state(p) == 65) return false;
  if (owner == p->id) return false;
  if (keeper_possession() || owner != 0) return true;
  // Reached only with no owner and no keeper in possession. The last toucher goes on however few
  // free frames are left.
  if (newest_toucher() == p->id) return false;
  return free <= static_cast<float>(st(2));
}

namespace {

constexpr std::uint32_t kSwitchGoalNearSq = 26214400;   // 5120 squared
constexpr std::uint32_t kSwitchFacingNearSq = 102400;   // 320 squared
constexpr std::uint32_t kSwitchFarRunSq = 147456;       // 384 squared
constexpr std::uint32_t kSwitchMateFarSq = 589824;      // 768 squared
constexpr std::uint8_t kMarkedHoldsRole = 3;

bool approach_state_on_ball(std::uint16_t s) { return one_of(s, {4, 5, 6, 8, 9, 10, 65}); }

// Step 5.1: a pressing player whose man carries marking mode 3 keeps the role
// where the zone asks for it.
bool marked_man_holds_role(const MatchPlayer* p) {
  // Zones 0 and 1 count as they are; zones 2 and 3 count only while the other side's open_lane
  // entry is set.
  const std::uint8_t z = player_zone_code(p->id);
  const bool zone_counts = z == 0 || z == 1 || ((z == 2 || z == 3) && g_rule_event.open_lane[(p->side & 1) ^ 1] != 0);
  if (!zone_counts) return false;
  // The man examined is the first of the side's pressing pair, who need not be p. His job_bytes[1]
  // gives the id of the man he marks, and a missing link anywhere means no.
  const MatchPlayer* first = player_if_any(g_team_positions.pressing_pair[p->side & 1][0]);
  if (!first) return false;
  const MatchPlayer* marked = player_if_any(first->job_bytes[1]);
  return marked && marked->marking_mode == kMarkedHoldsRole;
}

}  // namespace

bool active_switch_wanted(std::int32_t w, const MatchPlayer* p, const MatchPlayer* e, const MatchPlayer* o, float h,
                          std::uint32_t o2, std::uint32_t m, std::uint32_t c, std::int32_t d, std::int32_t n) {
  // The first rule that applies decides, so moving one changes the reach of those after it. s is
  // the side's sign: multiplied by it, x grows toward the goal the player attacks. e has to be a
  // figure, while o may be null.
  const float s = side_sign_of(p);
  const bool possession = someone_in_possession();
  const std::uint16_t bs = g_ball.state;
  // 1. A team-mate who cannot take the ball.
  if (std::abs(e->x) > kGoalLineX + 128.0f || std::abs(e->z) > kTouchLineZ + 64.0f) return false;
  if (g_ball_play.ball_owner == e->id || motion_of(e) == 112 || motion_of(e) == 670) return false;
  const std::uint16_t ea = player_ball_approach_state(e);
  // States 5 and 6 rule the team-mate out only until their follow part starts.
  if ((ea == 5 || ea == 6) && e->sub_state < sub_code(KickRunStep::kFollowStart)) return false;
  if (ea == 17 || ea == 20 || ea == 26) return false;
  if (ea >= 36 && ea <= 40 && newest_toucher() == e->id) return false;
  // 2. He gets there before the player and the opponent.
  if (p->goal_dist_sq <= kSwitchGoalNearSq && n < d) return true;
  // With d 20, n 15 and w 18 this says yes. With w 14 it does not, and the switch then comes at
  // this point only for a player within 5120 of the goal he attacks, by the test above.
  if (w < d && n < w) return true;
  // 3. The player faces the ball close by.
  if (gap(p->facing, p->ball_angle) <= 64 && p->ball_dist_sq < kSwitchFacingNearSq) return false;
  // 4. The player far from his point, the team-mate next to the ball.
  if (!approach_state_on_ball(player_ball_approach_state(p)) && o2 > kSwitchFarRunSq &&
      e->ball_dist_sq < kSwitchFacingNearSq)
    return true;
  // 5. Someone on the ball, or a pass under way.
  if (possession || bs == 1) {
    // The marked man's hold comes ahead of the distance tests, so it refuses the switch however
    // near the team-mate is.
    if (marked_man_holds_role(p)) return false;
    const float bx = pred_x(st(10)), bz = pred_z(st(10));
    const std::uint32_t mine = dist_sq_int(p->x, p->z, bx, bz);
    const MatchPlayer* a = player_if_any(g_active_player_pair[(p->side & 1) ^ 1].active);
    // With no active opponent the player counts as the nearer one. m and o2 are still squared
    // distances in the next test, unlike sm and so further down.
    const bool nearer_than_opponent = !a || mine < dist_sq_int(a->x, a->z, bx, bz);
    if (nearer_than_opponent && m + 256 > o2) return false;
  }
  // 6.-8. By the distances to the meeting points.
  const std::int32_t so = distance_of_squared(o2), sm = distance_of_squared(m), sc = distance_of_squared(c);
  // A keeper takes over only with a wide margin: with sm 1000, an sc of 2400 refuses and 2536 lets
  // the later rules decide.
  if (e->role == kKeeperRole && sc < sm + 1536) return false;
  // The opponent would reach the point before the team-mate and stands nearer the player, and the
  // ball is not more than 256 behind the player, so he stays on.
  if (sm > sc && o && p->dist_sq[o->id] < e->dist_sq[o->id] && s * pred_x(0) + 256.0f > s * p->x) return false;
  // Past this line the team-mate is at least 256 nearer his point than the player is to his: so
  // 1000 passes with sm 744 but not with 745. The rules below build on that.
  if (one_of(e->action_state, {16, 20, 24, 67}) || sm + 256 > so) return false;
  // 9. A ball in flight away from the player.
  if (g_ball_play.landing_point_x != kNoPoint && bs != 8 && bs != 11) {
    // Both the bearing to the ball and the one to its simulated place must be well off its
    // direction before the player keeps the role.
    const std::uint16_t to_point = angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
    if (gap(g_ball.m.direction, p->ball_angle) >= 96 && gap(g_ball.m.direction, to_point) >= 96) return false;
  }
  // 10. A fixed point of play.
  if (g_ball_play.frozen_landing_x != kNoPoint && sm + 384 > so) return false;
  // 11. A loose ball the team-mate is clearly nearer.
  if (!possession && !(bs == 1 && sm >= 512)) {
    // With so 3000 the team-mate needs sm below 1464 and the two must be at least 768 apart, so
    // that men standing together do not swap on this rule.
    if (sm + 1536 < so && p->dist_sq[e->id] >= kSwitchMateFarSq) return true;
    if (sm + 256 < so && p->ball_dist_sq > e->ball_dist_sq) return true;
  }
  // 12. The player's point is farther than the opponent's.
  if (so > sc) {
    // Ball moving almost straight against his bearing to it, and he is there before the opponent:
    // he keeps the role although his point is farther.
    if (d < n && gap(g_ball.m.direction, p->ball_angle) >= 112) return false;
    if (one_of(p->action_state, {16, 20, 24}) && possession &&
        gap(g_ball.ball_goal_angle, p->ball_angle) < gap(g_ball.ball_goal_angle, e->ball_angle))
      return true;
  }
  // 13. A loose ball in a penalty area.
  if (!possession && std::abs(e->x) > kBoxLineX && std::abs(e->z) < kBoxHalfWidth) return true;
  // 14.-15. Where the ball's point lies.
  const float work_x = s * g_ball.sim.x;
  if (newest_toucher() == p->id && work_x > s * p->x && so < sc) return false;
  // From here on only a loose ball is left; with someone in possession a switch has to come from
  // the rules above.
  if (possession) return false;
  if (so > sc || work_x > s * e->x) return true;
  // 16. The ball turned across him, close by.
  if (so < 1536 && gap(g_ball.m.direction, body_direction(p)) >= 80 && s * p->x > s * h) return true;
  // 17.
  return sm < 512 && so > 1024;
}

void flag_turn_gesture(MatchPlayer* p) {
  // This only sets the flag. On every other path the byte stays as the calling state left it.
  const std::uint16_t m = motion_of(p);
  if (m == 85 || m == 86 || rescale_percent(ability(p, 92, 14), 40) < 80) return;
  if (g_match_pads.current_direction == 0) return;
  // The scratch fields of the calling state: its gesture angle and flag.
  const std::uint16_t angle = p->aim_angle_c;
  const MotionPlayer* mp = motion_player_of(*p);
  // The wanted direction lies an eighth of a circle from the aim angle, on the plus side in a
  // mirrored motion: aim 0x4000 gives 0x2000, or 0x6000 mirrored. The cast wraps, so aim 0x1000
  // gives 0xF000. The pad has to match exactly.
  const std::uint16_t want = static_cast<std::uint16_t>(mp && mp->mirror ? angle + 0x2000 : angle - 0x2000);
  if (pad_direction(p) == want) p->state_bytes[kTurnGestureFlagByte] = 1;
}

// --- Motion tests ----------------------------------------------------------

bool player_at_top_speed(const MatchPlayer* p) {
  // Turning motions are excluded first, so a fast turn is not top speed. A listed motion then
  // counts whatever the speed is.
  if (turn_class(p)) return false;
  if (in_list(motion_of(p), kTopSpeedMotions)) return true;
  return p->speed > pace_limit(p, 6656);
}

bool motion_lock_over(const MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  if (!in_list(m, kLockMotions)) return true;
  // The lock lasts until 12 frames before the end: a motion of 40 frames releases him from frame
  // 28.
  return motion_frame_of(p) >= static_cast<float>(motion_length(m) - 12);
}

bool motion_interruptible(const MatchPlayer* p) {
  // Outside open play, or while a keeper has the ball, nothing may be broken off, not even the
  // listed motions.
  if (get_game_state(1) != kSituationOpenPlay || keeper_possession()) return false;
  const std::uint16_t m = motion_of(p);
  if (in_list(m, kInterruptibleMotions)) return true;
  const float f = motion_frame_of(p);
  if (m == 188) return f >= 15.0f;
  // The break frame is stored halved: a stored 12 opens the motion from frame 24. A stored 0 means
  // it cannot be interrupted at all.
  const std::uint32_t interrupt = record_break_frame_half(motion_record(m));
  return interrupt != 0 && f >= 2.0f * static_cast<float>(interrupt);
}

bool moving_sideways(const MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  if (m == 46 || m == 193) return true;
  const std::uint16_t g = move_gap(p);
  // Both ends are included, so a gap of exactly 32 is sideways here and can be forward in
  // running_forward too.
  return g >= 32 && g <= 96;
}

bool running_forward(const MatchPlayer* p) {
  if (in_list(motion_of(p), kForwardRunMotions)) return true;
  return !turn_class(p) && move_gap(p) <= 32;
}

bool motion_in_turn_class(const MatchPlayer* p) { return turn_class(p); }
bool motion_in_run_set(const MatchPlayer* p) { return in_list(motion_of(p), kRunSetMotions); }
bool motion_in_step_set(const MatchPlayer* p) { return in_list(motion_of(p), kStepSetMotions); }
// Goes by the table of motion ids, not by the record's class that motion_in_turn_class reads, so
// the two need not agree on a motion.
bool motion_id_in_turn_set(const MatchPlayer* p) { return in_list(motion_of(p), kTurnSetMotions); }
bool motion_is_not_106(const MatchPlayer* p) { return motion_of(p) != 106; }

std::uint16_t player_play_facing(const MatchPlayer* p) {
  // In the listed motions a bone's facing stands in for the figure's own. No motion is in both
  // lists, so their order does not matter.
  const std::uint16_t m = motion_of(p);
  if (in_list(m, kBone0PlayMotions)) return bone_facing(p, 0);
  if (in_list(m, kBone6PlayMotions)) return bone_facing(p, 6);
  return p->facing;
}

// --- Ball tests --------------------------------------------------------------

bool in_penalty_area_band(const MatchPlayer* p) { return std::abs(p->z) < kBoxHalfWidth && std::abs(p->x) > kBoxLineX; }

bool ball_high_or_fast_vertical(const MatchPlayer* p) {
  // Height is negative y, so "below" is a y greater than the negated limit. The limit is 420
  // scaled by the player's ability.
  const bool below = g_ball.m.y > static_cast<float>(-scale_by_ability(p, 420));
  return !(below && std::abs(g_ball.m.vertical_speed) < 4512.0f);
}

bool ball_hard_to_meet(MatchPlayer* p, std::uint16_t a, int i) {
  // The first call fixes the answer: until the memo bits are cleared, later calls get it back
  // whatever a and i they pass, and whichever player they ask for.
  std::uint32_t& memo = g_player_frame.player_frame_memo;
  if (memo & kMemoComputed) return (memo & kMemoAnswer) != 0;
  memo |= kMemoComputed;
  // Each way out after this point goes through this helper; a bare return of true would leave the
  // memo holding "no" for the next caller.
  const auto answer = [&memo](bool r) {
    if (r) memo |= kMemoAnswer;
    return r;
  };
  const std::uint16_t ball_dir = g_ball.m.direction;
  // If the ball will be past a goal line, only its direction against a counts and the speed tests
  // are skipped.
  if (std::abs(pred_x(st(8) + i)) > kGoalLineX) return answer(gap(ball_dir, a) <= 48);
  const std::uint16_t c = angle_to_point(p->x, p->z, pred_x(i), pred_z(i));
  // The speed and height arrays are read directly, so the step has to be turned into their index
  // first.
  const int f = prediction_frame(i);
  if (gap(ball_dir, c) <= 48 && g_ball.prediction.speed[f] > 8192) {
    if (g_ball.prediction.vertical_speed[f] < -4512) return answer(true);
    if (g_ball.prediction.y[f] < static_cast<float>(-scale_by_ability(p, 144))) return answer(true);
  }
  const std::uint32_t d = gap(a, c);
  const std::uint32_t g = gap(a, ball_dir);
  // The ball's place at step i must lie close to direction a. Between 40 and 56 off, a player at
  // pace is let through as well.
  if (d > 56) return answer(false);
  if (d > 40 && p->speed >= pace_limit(p, 3840)) return answer(false);
  const bool far_from_goals = p->own_goal_dist_sq > 16777216u && p->goal_dist_sq > 16777216u;
  // More than 4096 from both goals the ball must be faster to count as hard. If nothing above
  // decides, a ball at 11000 crossing at a gap of 50 gives yes near a goal and no in midfield.
  const std::int32_t needed = far_from_goals ? 12288 : 10240;
  if (g_ball.prediction.speed[f] <= needed) return answer(false);
  return answer(g >= 16 && g <= 96);
}

std::int32_t approach_delay(const MatchPlayer* p) {
  // The better the ability, the shorter the delay. With r 79 a close opponent gives 768 to 927 and
  // a distant one 0 to 39.
  const std::int32_t r = static_cast<std::int32_t>(rescale_percent(ability(p, 108, 0), 40));
  const MatchPlayer* o = opposing_active_player(p);
  // The 1 is only a filler: without an opponent, far is already true before the slot is used.
  const std::uint8_t slot = o ? static_cast<std::uint8_t>(player_slot(o->id)) : 1;
  const bool far = !o || gap(p->facing, p->bearings[slot]) > 80 ||
                   (o->action_state != kActChallenge && p->dist_sq[slot] > 147456u);
  if (far) {
    // In the later keeper phases there is no delay and no random number is drawn.
    if (g_ball.keeper_ball_phase > 1) return 0;
    return match_random_below((99 - r) * 2);
  }
  return match_random_below((99 - r) * 8) + 768;
}

bool any_pad_holds_flag_8() {
  for (const ControllerSlot& row : g_controller_slots.rows)
    if (pad_row_in_use(row) && (g_match_pads.records[row.controller_index].held & (1u << 8))) return true;
  return false;
}

bool pad_skip_requested() {
  const std::uint32_t kind = match_run_kind();
  // Tells "pads in use but none pressing" from "no pads in use": the first answers no, the second
  // falls back to the first pad record, as the other run kinds do.
  bool rows = false;
  if (kind == 0 || kind == 1 || kind == 4) {
    for (const ControllerSlot& row : g_controller_slots.rows) {
      if (!pad_row_in_use(row)) continue;
      rows = true;
      if (g_match_pads.records[row.controller_index].held & kPadSkipBits) return true;
    }
    if (rows) return false;
  }
  return (g_match_pads.records[0].held & kPadSkipBits) != 0;
}

// --- Abilities and rolls -----------------------------------------------------

std::int32_t player_stamina_percent(const MatchPlayer* p) {
  // A maximum of 0 gives 0 instead of a division by zero. The product is taken in 64 bits because
  // stamina times 100 may not fit in 32.
  const std::uint32_t max = squad_player_of(*p).max_stamina;
  if (max == 0) return 0;
  return static_cast<std::int32_t>(static_cast<std::int64_t>(squad_player_of(*p).stamina) * 100 /
                                   static_cast<std::int64_t>(max));
}

bool squad_trait_b18(const MatchPlayer* p) { return (squad_word(p, 116) >> 18) & 1u; }

bool carrying_skill_check(const MatchPlayer* p) {
  // The trait bit or an ability of 90 passes without a roll. Otherwise each ability gets its own
  // chance: 70 and 60 roll match_random_chance(30) and, if that fails, match_random_chance(20).
  if ((squad_word(p, 116) >> 20) & 1u) return true;
  const std::int32_t a = static_cast<std::int32_t>(ability(p, 148, 0));
  const std::int32_t b = static_cast<std::int32_t>(ability(p, 132, 14));
  if (a >= 90 || b >= 90) return true;
  if (match_random_chance(a - 40)) return true;
  return match_random_chance(b - 40);
}

bool fast_touch_fails(const MatchPlayer* p) {
  // With a contact mark, speed alone decides and there is no luck in it. Without one the limit is
  // higher, two of three draws let him off, and his ability can still save the touch.
  if (p->contact_mark != 0) return p->speed > pace_limit(p, 6400);
  if (p->speed <= pace_limit(p, 7424)) return false;
  if (match_random_below(3) != 0) return false;
  return !match_random_chance(static_cast<std::int32_t>(rescale_percent(ability(p, 88, 0), 50)));
}

// --- Actions -----------------------------------------------------------------

bool finish_motion_step(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return false;
  const std::uint16_t m = mp->motion_id;
  // True means that a new motion was started. While the motion runs the answer is no, except for
  // 492, which is cut short once its doubled break frame has passed.
  if (!motion_finished(mp)) {
    if (m == 492 && mp->frame > 2.0f * static_cast<float>(record_break_frame_half(motion_record(m)))) {
      set_motion(mp, 0, 0);
      p->speed = 0;
      reblend_motion(mp, 4);
      return true;
    }
    return false;
  }
  // These three end in motion 0 at a standstill instead of going on to the motion chained in their
  // record.
  if (m >= 816 && m <= 818) {
    p->speed = 0;
    set_motion(mp, 0, 0);
    reblend_motion(mp, 4);
  } else if (in_list(m, kMotionChainFollowTurn)) {
    // The facing is read after the next motion has been started, so the turn target includes any
    // change that start makes to it.
    play_next_motion_blended(mp);
    p->stored_direction = p->facing;  // the turn target
  } else if (m == 881) {
    set_motion(mp, 554, 10);
    // The flip comes after set_motion, so it applies to the new motion.
    mp->mirror ^= 1;
    reblend_motion(mp, 4);
  } else {
    play_next_motion_blended(mp);
  }
  return true;
}

bool claim_kick_as_nearest(MatchPlayer* p) {
  // The halving puts classes in pairs: 0 to 5 and 22 to 23 qualify.
  const auto run_class = [](const MatchPlayer* q) {
    const int c = motion_class_of(q) / 2;
    return c <= 2 || c == 11;
  };
  if (p->ball_dist_sq >= kClaimRangeSq) return false;
  // The ball has to be within a sixteenth of a circle of his facing.
  if (angle_distance(p->facing, p->ball_angle) > 0x1000) return false;
  // The reach depends on pace: a slow player may claim within 768, a fast one within 1536.
  if (p->speed < pace_limit(p, 4864) && p->ball_dist_sq > kClaimSlowRangeSq) return false;
  if (!run_class(p)) return false;
  // Both sides are searched. Anyone else already in the gauge shot blocks the claim. An equal
  // distance does not, so of two level players the first to ask gets it and the second is then
  // refused.
  for (int slot = 1; slot < kMatchPlayerSlots; ++slot) {
    const MatchPlayer& q = player_slot_record(slot);
    if (&q == p) continue;
    if (q.action_state == kActGaugeShot) return false;
    if (run_class(&q) && q.ball_dist_sq < p->ball_dist_sq) return false;
  }
  // A player already in the state keeps his progress, since entering again would put him back to
  // the first sub-state.
  if (p->action_state != kActGaugeShot) enter_state(p, kActGaugeShot, kSubEntry);
  return true;
}

int turn_on_spot(MatchPlayer* p, std::uint16_t t, int stop_flag) {
  // Returns 1 while the turn has hold of the figure and 0 when the caller may carry on. Call it
  // each frame: the first call picks motion 897, 898 or 899 and the later ones advance it,
  // ignoring t until it ends.
  MotionPlayer* mp = motion_player_of(*p);
  if (mode5_kind1() && read_drill_state(&g_drill_flags.drill_state_word) != 4) return 0;
  if (p->speed == 0) p->run_base_angle = p->facing;
  if (!mp) return 0;
  const std::uint16_t m = mp->motion_id;
  if (m < 897 || m > 899) {
    const std::uint32_t g = angle_distance(p->facing, t);
    const bool loose_and_fresh =
        !someone_in_possession() && p->action_state != kActReceivePass && ball_free_frames() <= static_cast<float>(st(12));
    // Up to 6144, about 34 degrees, no turn is played. He only slows down, and his run direction
    // is set to his facing once he has stopped.
    if (g <= 6144 || loose_and_fresh) {
      if (stop_flag && m != 0 && m != 274) {
        set_motion(mp, 0, 0);
        reblend_motion(mp, 6);
      }
      reduce_player_speed(p, 1024);
      if (p->speed == 0) p->move_angle = p->facing;
      return 0;
    }
    // The mirror flag carries the side of the turn and is read again on each later step, so it
    // must stay as set until the motion ends.
    mp->mirror = static_cast<std::uint16_t>(t - p->facing) <= 32768 ? 1 : 0;
    p->stored_direction = t;  // the turn target
    // From 135 degrees up the facing jumps by 10240 at once, between the two blends, and turn_step
    // then comes from the motion instead of from the angle.
    if (g >= 24576) {
      set_motion(mp, 898, 0);
      reblend_motion(mp, 8);
      p->facing = static_cast<std::uint16_t>(mp->mirror ? p->facing + 10240 : p->facing - 10240);
      reblend_motion(mp, 4);
      p->turn_step = turn_step_for_motion(p, 180);
      return 1;
    }
    if (g >= 12288) {
      set_motion(mp, 899, 0);
      reblend_motion(mp, 4);
    } else {
      set_motion(mp, 897, 0);
      reblend_motion(mp, 4);
      // The rate is varied from 1.00 to 1.49 times. This comes before the frame count below, which
      // needs the final rate to spread the turn over the right number of frames.
      mp->rate = mp->rate * static_cast<float>(100 + match_random_below(50)) / 100.0f;
    }
    const int frames = frames_to_cover(static_cast<float>(motion_length(mp->motion_id) - 2), mp->rate);
    // A turn of 8192 over 16 frames gives steps of 512. The division drops the remainder, so he
    // can end a few units short of t.
    p->turn_step = static_cast<std::uint16_t>(g / static_cast<std::uint32_t>(safe_divisor(frames)));
    return 1;
  }
  p->facing = static_cast<std::uint16_t>(mp->mirror ? p->facing + p->turn_step : p->facing - p->turn_step);
  player_motion_step(p);
  // The last frame still returns 1; the caller gets control back on the next call.
  if (motion_finished(mp)) {
    set_motion(mp, 0, 0);
    reblend_motion(mp, 4);
    p->speed = 0;
  }
  return 1;
}

void turn_in_place_walk(MatchPlayer* p, std::uint16_t t) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  const std::uint32_t g = angle_distance(p->facing, t);
  // The turn takes several calls: from standing it is set up, in motion 900 it advances, and any
  // other motion is first replaced by standing, so the turn can begin one call later at the
  // earliest.
  if (mp->motion_id == kStandingMotion) {
    p->speed = 0;
    // 11832.889 is 65 degrees of a 65536-unit circle; smaller turns are not played.
    if (static_cast<float>(g) >= 11832.889f) {
      set_motion(mp, 900, 0);
      mp->mirror = static_cast<std::uint16_t>(t - p->facing) <= 32768 ? 1 : 0;
      // One turn covers 135 degrees at most. A rest of 65 degrees or more starts another turn once
      // he stands again.
      const std::uint32_t capped = g < 24576 ? g : 24576;
      p->turn_step = static_cast<std::uint16_t>(capped / static_cast<std::uint32_t>(safe_divisor(motion_length(900) - 2)));
    }
    return;
  }
  if (mp->motion_id == 900) {
    // The step is scaled by the playback rate, so the facing keeps pace with a motion played
    // faster or slower.
    const auto step = static_cast<std::int32_t>(static_cast<float>(p->turn_step) * mp->rate);
    p->facing = static_cast<std::uint16_t>(mp->mirror ? p->facing + step : p->facing - step);
    player_motion_step(p);
    if (motion_finished(mp)) set_motion(mp, kStandingMotion, 0);
    return;
  }
  set_motion(mp, kStandingMotion, 0);
  reblend_motion(mp, 6);
}

// --- Ball points and meeting motions -------------------------------------------

namespace {

// Squared distance from the figure moved n frames by his velocity to (x, z).
std::uint32_t moved_dist_sq(const MatchPlayer* q, int n, float x, float z) {
  return dist_sq_int(q->x + q->vx * static_cast<float>(n), q->z + q->vz * static_cast<float>(n), x, z);
}

}  // namespace

int ball_point_contested(const MatchPlayer* p, int i, std::uint32_t a) {
  // The result is 2 when a keeper threatens the point, 1 when an opposing field player does and 0
  // when it is free. The keeper is asked first, so 2 wins over 1.
  const float px = pred_x(i), pz = pred_z(i);
  const float s = side_sign_of(p);
  const int own = p->side & 1;
  // The keeper examined is the one whose half the ball is in: the opponents' if it is in the
  // attacking half, otherwise the player's own.
  const int keeper_side = s * g_ball.m.x > 0.0f ? own ^ 1 : own;
  const MatchPlayer& keeper = player_by_id(first_id_of_side(keeper_side));
  if (keeper.id != p->id && motion_active(&keeper) && s * px > -13401.0f) {
    // a is a squared distance, and the keeper gets 4096 more. The sum is taken in 64 bits so that
    // a large a cannot wrap round to a small reach.
    const std::uint64_t reach = static_cast<std::uint64_t>(a) + 4096u;
    if (moved_dist_sq(&keeper, i, px, pz) < reach || dist_sq_int(keeper.x, keeper.z, px, pz) < reach) return 2;
  }
  const int other = own ^ 1;
  // This has to run before the loop, which reads the pair it picks for this point. The choice
  // stays in g_team_positions after the call.
  set_pressing_pair_to_point(other, px, pz);
  const std::uint32_t mine = dist_sq_int(p->x, p->z, px, pz);
  const std::uint16_t to_point = angle_to_point(p->x, p->z, px, pz);
  for (std::uint8_t id : g_team_positions.pressing_pair[other]) {
    const MatchPlayer* q = player_if_any(id);
    if (!q || !motion_active(q)) continue;
    const std::uint32_t theirs = dist_sq_int(q->x, q->z, px, pz);
    if (theirs < a) return 1;
    const int qs = player_slot(q->id);
    // An opponent in nearly the same direction as the point counts as contesting it, although his
    // own way there is longer.
    if (static_cast<std::uint64_t>(theirs) > static_cast<std::uint64_t>(mine) + 4096u &&
        gap(p->bearings[qs], to_point) <= 16)
      return 1;
    // The player is nearer the ball and this opponent faces him: the point is free at once, and a
    // second opponent is not looked at.
    if (p->ball_dist_sq < q->ball_dist_sq && gap(q->facing, q->bearings[player_slot(p->id)]) <= 32) return 0;
    if (moved_dist_sq(q, i, px, pz) < a) return 1;
  }
  return 0;
}

bool motion_reaches_ball_point(MatchPlayer* p, std::uint16_t m, int a, std::uint16_t b, int c, int i, float d) {
  // The speed the motion needs. It serves twice, as a floor for his present speed and for the
  // speed worked out at the end.
  const std::int32_t v = m == 179 ? 3072 : (m == 684 ? 2560 : 2048);
  // A player running where he faces above this speed is taken to reach the ball, whichever motion
  // is asked about.
  if (gap(p->facing, p->move_angle) <= 31 && p->speed > 3584) return true;
  if (gap(b, g_ball.m.direction) > 95 && player_ball_approach_state(p) != 4 &&
      pred_y(i) < static_cast<float>(scale_by_ability(p, -96)) && g_ball.m.speed > 2048 && m == 254)
    return false;
  const std::uint32_t g = (m == 203 || m == 236) ? 96 : 48;
  // Leaves the contact point in g_bone_world_position, which is copied on the next line before
  // another measurement can replace it.
  motion_contact_point(p, m, 0, b, static_cast<std::uint8_t>(c));
  const float cx = g_bone_world_position.x, cz = g_bone_world_position.z;
  const float px = pred_x(i), pz = pred_z(i);
  const std::uint16_t o = angle_to_point(cx, cz, px, pz);
  if (gap(p->facing, p->move_angle) > 48 || p->speed < v || gap(p->facing, b) > g || gap(p->facing, o) > 40 ||
      gap(p->move_angle, o) > 40)
    return false;
  const float dx = px - cx, dz = pz - cz;
  const auto w = static_cast<float>(static_cast<std::int32_t>(sqrt_f(dx * dx + dz * dz)));
  const float key = 2.0f * static_cast<float>(record_key_frame_half(motion_record(m)));
  const std::int32_t travel = motion_travel_to_key_frame(m, static_cast<float>(a), key, d);
  // The distance from contact point to ball, spread over the travel up to the key frame. With w
  // 200, rate factor 1 and travel 20 this is 2560: enough for motion 684 but not for 179, which
  // needs 3072. A travel below 1 counts as 1.
  const auto need = static_cast<std::int32_t>(w * sim_rate_factor() * 256.0f / static_cast<float>(travel < 1 ? 1 : travel));
  return need >= v;
}

std::uint16_t height_pick_773(const MatchPlayer* p, int i) {
  const float h = pred_y(i);
  std::uint16_t best = 773;
  float best_gap = 0.0f;
  bool first = true;
  for (std::uint16_t m : {773, 778, 776}) {
    motion_contact_height(p, m, 0);
    // The comparison below is strict, so of equal gaps the earlier motion in the list wins.
    const float g = std::abs(g_bone_world_position.y - h);
    if (first || g < best_gap) {
      best = m;
      best_gap = g;
      first = false;
    }
  }
  return best;
}

// Uses the height left by the last measurement, so the caller has to measure the motion in
// question just before.
bool height_within_64(const MatchPlayer*, int, float h) { return std::abs(h - g_bone_world_position.y) <= 64.0f; }

std::uint8_t own_player_or_partner(const MatchPlayer* p, std::uint8_t id) {
  // 0 is passed through as "nobody". An id of the other side, or one that gives no figure, is
  // replaced by the partner, and without a partner by the player in slot 1.
  if (id == 0) return 0;
  if (const MatchPlayer* q = player_if_any(id); q && q->id != 0 && q->side == p->side) return id;
  const std::uint8_t partner = pair_partner(p);
  return partner == kNoPlayer ? player_slot_record(1).id : partner;
}

// --- Scene takeover ------------------------------------------------------------

namespace {

bool is_focus_player(const MatchPlayer* p) { return g_match_flow.restart_taker == p->id; }
bool situation_in(std::uint8_t s, std::initializer_list<std::uint8_t> list) {
  for (std::uint8_t x : list)
    if (x == s) return true;
  return false;
}
// The frame has reached the motion's length minus 2.
bool motion_near_end(const MatchPlayer* p) {
  return motion_frame_of(p) >= static_cast<float>(motion_length(motion_of(p)) - 2);
}
std::uint16_t follow_up_of(const MatchPlayer* p) { return record_follow_motion(motion_record(motion_of(p))); }
// The restart spot's penalty area signed for his side: > 0 his own box.
int signed_restart_box(const MatchPlayer* p) {
  return penalty_box_side_of_point(g_match_flow.restart_x, g_match_flow.restart_z) * ((p->side & 1) == 0 ? 1 : -1);
}
// Body part 12 (the head) is higher than the scaled height h.
bool head_higher_than(MatchPlayer* p, std::int32_t h) {
  return body_part_position(p, 12).y < static_cast<float>(-scale_by_ability(p, h));
}
bool ease_off_and(MatchPlayer* p, bool result) {
  // The state changes whatever the result is, so a scene test can send him to ease off and still
  // answer no for this call.
  enter_state(p, kActEaseOff, kSubEntry);
  return result;
}

}  // namespace

bool offender_tackle_in_window(const MatchPlayer* p) {
  const MatchPlayer& referee = player_slot_record(0);
  const std::uint16_t r = angle_to_point(p->x, p->z, referee.x, referee.z);
  // In his own box the test is stricter: he must be turned more than 45 degrees away from the
  // referee, with the mirror flag matching the side he is turned to.
  if (signed_restart_box(p) > 0) {
    const MotionPlayer* mp = motion_player_of(*p);
    const int side = static_cast<std::uint16_t>(p->facing - r) <= 0x8000 ? 1 : 0;
    if (angle_distance(r, p->facing) <= 0x2000 || !mp || mp->mirror != side || !is_focus_player(p)) return false;
    if ((p->z > 4364.5f && r >= 0x8000) || (p->z < -4364.5f && r <= 0x8000)) return false;
  }
  if (!is_focus_player(p)) return false;
  const float f = motion_frame_of(p);
  const bool late = p->action_state == kActSceneSlot50;
  // In scene slot 50 each window that has a later end stays open four frames longer: motion 725 at
  // frame 48 passes there and fails elsewhere.
  const auto window = [&](float lo, float hi, float hi50) { return f >= lo && f <= (late ? hi50 : hi); };
  switch (motion_of(p)) {
    case 725: return window(30.0f, 46.0f, 50.0f);
    case 729:
    case 730: return window(0.0f, 36.0f, 40.0f);
    case 733:
    case 734: return window(30.0f, 36.0f, 40.0f);
    case 735: return window(50.0f, 56.0f, 60.0f);
    default: return false;
  }
}

bool keeper_down_in_state_132(MatchPlayer* p) {
  if (mode5_active() || p->role != kKeeperRole || p->action_state != kActKeeperLanding) return false;
  if ((g_ball.state != kBallStruckFirstTime && g_ball.state != kBallDeflected) || get_game_state(1) == 12) return false;
  // He counts as down when his head is no higher than 160 scaled by his ability.
  return !head_higher_than(p, 160);
}

bool player_free_for_scene(MatchPlayer* p) {
  // More than a question: on some paths it sends the player to ease off or starts motion 1161, so
  // calling it affects a player who is not taken over.
  const std::uint16_t m = motion_of(p);
  if (m == 107 || m == 200 || m == 707 || m == 710 || m == 922) return false;
  const std::uint8_t s = get_game_state(1);
  if ((s == 7 || s == 23) && g_match_flow.goal_scene_flag == 0 && is_focus_player(p)) {
    const float f = motion_frame_of(p);
    // 595 and 596 release him on one exact frame only, while 901 does so at any frame.
    if ((m == 595 && f == 104.0f) || (m == 596 && f == 38.0f) || m == 901) return true;
  }
  if (p->locomotion_timer != 0) return false;  // stride timer
  const auto as_state_3 = [&] {
    if (situation_in(s, {3, 4, 9})) return true;
    // Outside situations 3, 4 and 9 he is eased off, and the answer is yes only in situation 6.
    return ease_off_and(p, s == 6);
  };
  const auto as_state_17 = [&] {
    if (situation_in(s, {4, 9})) return (m == 670 || m == 901) && g_ball_play.touch_ids[1] == p->id;
    if (s == 6 && motion_near_end(p) && (follow_up_of(p) == 0 || follow_up_of(p) == 447)) {
      // The run direction is turned to the facing before the new motion starts, so that he does
      // not go on along the old one.
      p->move_angle = p->facing;
      if (MotionPlayer* mp = motion_player_of(*p)) start_motion_blended(1161, mp, 0, 8);
      return true;
    }
    return false;
  };
  switch (p->action_state) {
    case kActStand: return p->speed == 0;
    case kActRunWithBall:
      if (situation_in(s, {3, 4, 6, 9, 12})) return true;
      if (s != 8 && s != 10 && p->sub_state == sub_code(RunWithBallStep::kPadWalk)) return true;
      // Situations 3, 4, 6 and 9 were answered above, so this call can only ease him off and say
      // no.
      return as_state_3();
    case kActRunAtSpeed:
    case kActRunInAfterKick: return as_state_3();
    case kActRunToBall: return situation_in(s, {3, 4, 6, 9});
    case kActTouch:
      if (situation_in(s, {3, 4, 9})) return m == 29 || m == 30;
      return as_state_17();
    case kActDown: return as_state_17();
    case kActMoveToTarget:
      if (p->speed == 0) return true;
      if (p->sub_state == sub_code(MoveToTargetStep::kStandWatching) || p->sub_state == sub_code(MoveToTargetStep::kStandTurning)) return true;
      if (p->sub_state == sub_code(MoveToTargetStep::kStoppingAtTarget)) return false;
      // He is still running, so the answer is no for now; once he eases off, that state's own case
      // decides.
      return ease_off_and(p, false);
    case kActReceivePass: return s == 12;
    case kActFirstTimePlay: {
      if (s != 6) return false;
      if (offender_tackle_in_window(p)) {
        // In the opponents' box he is free at once. Elsewhere six draws in a hundred free him
        // early, and otherwise he waits for the end of the motion like the rest.
        if (signed_restart_box(p) < 0) return true;
        if (match_random_below(100) <= 5) return true;
      }
      const std::uint16_t sub = p->sub_state;
      const bool listed = sub == 2 || sub == 4 || sub == 7 || sub == 17 || sub == 129;
      return (listed || follow_up_of(p) == 0) && motion_near_end(p);
    }
    case kActEaseOff: {
      // The head height tells whether he is upright yet.
      if (situation_in(s, {2, 3, 4, 9, 12})) return head_higher_than(p, 320);
      if (s == 6) {
        if (!head_higher_than(p, 320)) return false;
        return (m < 1007 && m != 693) || p->speed == 0;
      }
      if (s == 7) {
        if (m == 362) return false;
        return is_focus_player(p) || p->facing == p->move_angle || p->speed == 0;
      }
      if (s == 10) return m == 17 || m == 704 || m == 908 || m == 915 || p->speed == 0;
      return p->speed == 0;
    }
    case kActPostGuard: return p->sub_state != sub_code(PostGuardStep::kBlock);
    case kActThrowIn:
    case kActGoalKick:
    case kActCorner:
    case kActFreeKick: return !is_focus_player(p);
    case kActStoppage: return s != 12;
    case kActKeeperPosition:
    case kActKeeperComeOut:
      // Always no in this call: the keeper is first brought to ease off, except in situation 12,
      // where he is left in his state.
      if (s != 12) enter_state(p, kActEaseOff, kSubEntry);
      return false;
    case kActWalkToRestart:
      if (s == 7 || s == 21) return !(p->sub_state == 20 && m != 908);
      return s == 10 || s == 22 || s == 23;
    default: return false;
  }
}

// --- Ball flight and run direction -----------------------------------------------

bool ball_arrives_at_upper_body(const MatchPlayer* p) {
  const std::uint16_t ball_dir = g_ball.m.direction;
  const std::uint32_t facing_gap = gap(p->facing, ball_dir);
  // He must be running and facing much the way the ball flies. A fast ball still 256 or more away
  // is left out if he faces almost exactly along its path.
  if (gap(p->move_angle, ball_dir) >= 64 || g_ball.m.vertical_speed < 376.0f || facing_gap >= 32 ||
      (facing_gap <= 16 && p->ball_dist >= 256 && g_ball.m.speed > 4096))
    return false;
  // Heights are negative, so the smaller y is the upper edge of the band.
  const float low = static_cast<float>(scale_by_ability(p, -448));
  const float high = static_cast<float>(scale_by_ability(p, -256));
  // At least 1, or the loop would not advance.
  const int step = st(2) > 0 ? st(2) : 1;
  for (int k = step; k < st(16); k += step) {
    const float y = pred_y(k - 1);
    // The figure is moved on by his velocity for the same time; ball and figure have to come
    // within 128 of each other while the ball is in the band.
    if (y > low && y < high && moved_dist_sq(p, k, pred_x(k - 1), pred_z(k - 1)) < 128u * 128u) return true;
  }
  return false;
}

bool side_chasing_game(const MatchPlayer* p) {
  const int level = match_level();
  const std::int32_t minute = match_minute();
  if (level > 1 && g_match_frame.period != 0) {
    const int own = p->side & 1;
    const std::int32_t behind = team_score_shown(own ^ 1) - team_score_shown(own);
    // Only deficits of exactly two goals after minute 20 or one after minute 30 count here. At
    // level 5 and above the late minutes are enough, whatever the score.
    if ((behind == 2 && minute > 20) || (behind == 1 && minute > 30)) return true;
  }
  return level >= 5 && minute > 30;
}

std::uint16_t adjust_run_direction(MatchPlayer* p, std::uint16_t a) {
  const std::uint16_t m0 = motion_of(p);
  if (m0 == 1 || m0 == 2 || m0 == 183 || m0 == 276) return a;
  const std::uint16_t b = p->ball_angle;
  const auto c = static_cast<std::int32_t>(gap(p->move_angle, b));
  const float dx = pred_x(0) - p->x, dz = pred_z(0) - p->z;
  // Four fifths of his distance to the ball.
  const std::int32_t h = static_cast<std::int32_t>(sqrt_f(dx * dx + dz * dz)) * 8 / 10;
  const std::uint16_t ball_dir = g_ball.m.direction;
  auto g = static_cast<std::int32_t>(gap(ball_dir, a));
  // Close to the ball the gap is eased: h 256 takes off 32, so a gap of 40 becomes 8 and passes
  // the limit of 16 below.
  if (h < 768) g = std::max(0, g - (768 - h) / 16);
  // He swerves only when the ball is near for its angle: with c 40, h must be below 320.
  if (!(h < 8 * c && c >= 32 && g <= 16)) return a;
  const auto m = static_cast<std::int32_t>(gap(b, ball_dir));
  const std::uint32_t to_meet = gap(a, p->chase_angle);  // his meet angle
  std::uint16_t reference = p->chase_angle;
  // The meet angle serves as reference only when it is 4 to 24 off a; otherwise the ball's place
  // at fr(8) does.
  if (to_meet > 24 || to_meet < 4) reference = angle_to_point(p->x, p->z, pred_x(fr(8)), pred_z(fr(8)));
  const bool after = static_cast<std::uint16_t>(a - reference) <= 0x8000;
  const std::int32_t base = g_ball.state == kBallSetPieceKick ? 32 : 40;
  // With base 40, m 20 and h 200 the swerve is 40 * 1064 / 16 = 2660, nearly 15 degrees. Both
  // formulas give the same at h = 4 * m, so there is no jump between them.
  const std::int32_t amount = base * (h < 4 * m ? 6 * m - h + 1024 : 2 * m + 1024) / 16;
  // The swerve goes away from the reference, on the side where a already lies.
  const auto f = static_cast<std::uint16_t>(after ? a + amount : a - amount);
  bool stays;
  // If the swerve would turn him further from his present run than a does, more leeway is given to
  // keep a.
  if (gap(p->move_angle, a) < gap(p->move_angle, f))
    stays = h / 16 + 48 >= m && (m <= 16 || p->speed + 1024 < g_ball.m.speed);
  else
    stays = h / 16 + 40 >= m && (m < 9 || p->speed + 2048 < g_ball.m.speed);
  if (stays) return a;
  p->collision_class = 0;  // ball contact mode
  return f;
}

namespace {

constexpr float kShootingDepth = 9497.0f;
constexpr std::uint32_t kFarFromBallSq = 1048576;      // 1024 squared
constexpr std::uint32_t kKeeperNearSq = 589824;        // 768 squared
constexpr std::uint32_t kReachNearPointSq = 65536;     // 256 squared
constexpr std::uint32_t kShotLaneSq = 4194304;         // 2048 squared
constexpr std::uint32_t kShotLaneNearSq = 1638400;     // 1280 squared
constexpr float kLowBall = -160.0f;
constexpr float kCalmVerticalSpeed = 3760.0f;
constexpr std::uint32_t kMaxBallDist = 1536;
constexpr float kCentralX = 10265.0f;

std::int32_t pct_at(const MatchPlayer* p, int byte, int bit, int base) {
  return static_cast<std::int32_t>(rescale_percent(ability(p, byte, bit), base));
}

// His position moved k frames along his velocity.
void moved_by(const MatchPlayer* p, int k, float& x, float& z) {
  x = p->x + p->vx * static_cast<float>(k);
  z = p->z + p->vz * static_cast<float>(k);
}

}  // namespace

bool ball_first_time_goal_chance(MatchPlayer* p) {
  // Byte 1 of the state's scratch bytes. Each path that returns true clears it first; a refusal
  // leaves it as it was.
  std::uint8_t& claim_allowed = p->state_bytes[1];
  // 1. A computer player, a loose ball without a landing point, near the goal.
  if (p->control_kind == 0 || someone_in_possession() || g_ball_play.landing_point_x != kNoPoint) return false;
  if (side_sign_of(p) * p->x < kShootingDepth) return false;
  // 2. The side's active player gets there first.
  const std::int32_t e8 = st(8), e10 = st(10);
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  if (pair.active != p->id) {
    if (const MatchPlayer* a = player_if_any(pair.active);
        a && dist_sq_int(a->x, a->z, pred_x(e8), pred_z(e8)) < dist_sq_int(p->x, p->z, pred_x(e8), pred_z(e8)))
      return false;
  }
  // 3.-5. The ball's line to the goal, his facing, his run.
  const float goal_x = (p->side & 1) == 0 ? kGoalLineX : -kGoalLineX;
  const std::uint16_t c = angle_to_point(pred_x(0), pred_z(0), goal_x, 0.0f);
  const std::uint32_t d = gap(p->ball_angle, c);
  // A small d means that the ball lies between him and the goal, a large one that he would have to
  // play it back past himself.
  if (d >= 96) return false;
  const float bz = std::abs(g_ball.m.z);
  // With a scaled ability of 40 the limit is 1963 from the middle. Beyond it he also has to be
  // facing the ball.
  if (bz > static_cast<float>(pct_at(p, 108, 7, 40) * 256 / 10 + 939) && gap(p->facing, p->ball_angle) > 48) return false;
  // From more than 1024 away his present run must bring him closer to where the ball will be.
  if (p->ball_dist_sq > kFarFromBallSq) {
    float x, z;
    moved_by(p, e10, x, z);
    if (dist_sq_int(x, z, pred_x(e10), pred_z(e10)) >= p->ball_dist_sq) return false;
  }
  // 6. A low calm ball with a clear shot from where he is: he takes it in
  // his stride instead.
  if (g_ball.m.y > kLowBall && std::abs(g_ball.m.vertical_speed) < kCalmVerticalSpeed) {
    // k works out as a distance in units of 16: a scaled ability of 80 gives 224, so the goal must
    // be farther than 3584, or 3840 with the squad bit set.
    const std::int32_t k = pct_at(p, 100, 0, 30) + (((squad_word(p, 112) >> 23) & 1u) ? 160 : 144);
    if (static_cast<std::uint32_t>(k * k * 256) < p->goal_dist_sq && lane_is_clear(p, g_ball.ball_goal_angle, 40, kShotLaneSq) &&
        lane_is_clear(p, g_ball.ball_goal_angle, 56, kShotLaneNearSq) && !nearest_opponent_within(p, 512.0f))
      return false;
  }
  // 7. The keeper is close: play it at once.
  if (dist_sq_to_opposing_keeper(p) < kKeeperNearSq) {
    claim_allowed = 0;
    return true;
  }
  // 8. He reaches the ball's path soon.
  if (p->ball_dist > kMaxBallDist) return false;
  // Figure and ball are moved on together frame by frame; they have to come within 256 of each
  // other before frame e10.
  bool reaches = false;
  for (int k = 0; k < e10 && !reaches; ++k) {
    float x, z;
    moved_by(p, k, x, z);
    reaches = dist_sq_int(x, z, pred_x(k), pred_z(k)) <= kReachNearPointSq;
  }
  if (!reaches) return false;
  // 9.-11. The angle to the goal and how wide the ball is.
  const float t = bz;
  // A body turned away from the goal line needs the ball well in line. Turned toward it, a scaled
  // ability of 60 accepts a ball up to 2905 from the middle at once; what is left goes on to the
  // tests below.
  if (gap(body_direction(p), c) > 47) {
    if (d > 48) return false;
  } else if (d <= 32 && t <= static_cast<float>(1405 + 25 * pct_at(p, 100, 7, 30))) {
    claim_allowed = 0;
    return true;
  }
  // The last width limit, 3144 from the middle for a scaled ability of 50.
  if (t > static_cast<float>(pct_at(p, 108, 7, 40) * 16 + 2344)) return false;
  // Facing away from the goal is accepted only deep in the attack, past kCentralX.
  if (gap(p->facing, g_ball.ball_goal_angle) > 31 && std::abs(p->x) <= kCentralX) return false;
  if (p->speed == 0) return false;
  claim_allowed = 0;
  return true;
}
