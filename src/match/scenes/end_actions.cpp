// The end actions of the walk-off after a period: the fixed table of 85
// actions, the weighted choice lists by scene kind, the four choosers that
// pick what a player does next, and the start and the frames of an action.
//
// An action plays one motion. It may wait for a gate: while the player
// walks (908, 1166-1168) or runs (704, 1032-1036) it starts only at the
// gate's sync point, so the gesture joins the stride; other gates start at
// once. When the motion ends the action either chains into the next action
// (flag bit 0; a turn kind may pick a variant toward the target) or hands
// back to the walk or the jog by the gait of the motion that follows.
//
// A draw from a list is one draw from the match random stream, scaled to
// the weight left after the excluded entries; a list whose weights add up
// to less than 100 may draw nothing (255).
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "match/actions/shared/player_predicates.h"
#include "match/core/match_scores.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_table.h"
#include "match/scenes/end_behaviour.h"
#include "match/scenes/end_behaviour_fields.h"
#include "match/scenes/end_behaviour_local.h"
#include "match/scenes/gait_requests.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"

namespace {
using namespace end_behaviour_fields;
using namespace end_behaviour_local;

// The action leads into another action of the table, whose index is in next. Without this bit next
// is a motion, and the player goes back to the walk or the jog.
constexpr std::uint16_t kFlagChain = 0x1;
// The turn kind sits in bits 1 to 3 and is compared in place, so its values are even: flags 0xd
// hold kind 12 plus the chain bit, and flags 0x8 hold kind 8 alone.
constexpr std::uint16_t kFlagTurnMask = 0xE;
// The variant is added to the action's own index instead of to its next. Action 44 (0x1d) then
// plays 44 or 45, while action 20 (0xd) plays itself and goes on to 21 or 22.
constexpr std::uint16_t kFlagVariantPicksAction = 0x10;

// action: motion, gate, sync, next, entry, flags
constexpr EndAction kEndActions[kEndActionCount] = {
    {0, 0, 0, 0, 0, 0x0},              {1293, 1034, 9000, 1034, 5500, 0x0},
    {1294, 1034, 3500, 1034, 9000, 0x0}, {1235, 1035, 9000, 1035, 5000, 0x0},
    {1236, 1035, 4000, 1035, 5000, 0x0}, {1060, 908, 0, 908, 0, 0x0},
    {1013, 908, 7352, 908, 5000, 0x0}, {1016, 908, 9411, 908, 0, 0x0},
    {1017, 908, 2058, 908, 9705, 0x0}, {1042, 908, 9411, 908, 5000, 0x0},
    {1275, 908, 9411, 908, 0, 0x0},    {1114, 908, 5000, 908, 5000, 0x0},
    {1126, 908, 4117, 908, 7647, 0x0}, {1087, 1161, 0, 908, 4705, 0x0},
    {1052, 1161, 0, 908, 4705, 0x0},   {1061, 1161, 0, 1161, 0, 0x0},
    {1062, 1161, 0, 1161, 0, 0x0},     {1080, 1161, 0, 1161, 0, 0x0},
    {1117, 908, 4705, 1161, 0, 0x0},   {1113, 1161, 4705, 908, 0, 0x0},
    {1047, 0, 0, 21, 0, 0xd},          {1050, 0, 0, 23, 0, 0x1},
    {1049, 0, 0, 23, 0, 0x1},          {1051, 0, 0, 40, 5333, 0x1},
    {1054, 692, 5625, 25, 0, 0xd},     {1058, 0, 0, 908, 0, 0x0},
    {1057, 0, 0, 908, 0, 0x0},         {1088, 0, 0, 28, 0, 0xd},
    {1092, 0, 0, 40, 1000, 0x1},       {1091, 0, 0, 40, 333, 0x1},
    {1071, 908, 4705, 48, 0, 0xd},     {1208, 0, 0, 32, 0, 0xd},
    {1211, 0, 0, 908, 5000, 0x0},      {1209, 0, 0, 908, 5000, 0x0},
    {1039, 0, 0, 35, 0, 0xd},          {1041, 0, 0, 908, 2941, 0x0},
    {1040, 0, 0, 908, 0, 0x0},         {1095, 1161, 0, 38, 0, 0xd},
    {1097, 0, 0, 40, 9666, 0x1},       {1096, 0, 0, 40, 9666, 0x1},
    {1098, 0, 0, 908, 9705, 0x0},      {1048, 1161, 0, 42, 0, 0xd},
    {1130, 0, 0, 908, 5000, 0x0},      {1131, 0, 0, 908, 5000, 0x0},
    {1056, 1161, 0, 46, 4666, 0x1d},   {1055, 1161, 0, 46, 4666, 0x1},
    {1157, 0, 0, 40, 8333, 0x1},       {1070, 1161, 0, 48, 0, 0xd},
    {1073, 0, 0, 50, 0, 0x1},          {1072, 0, 0, 50, 0, 0x1},
    {1074, 0, 0, 908, 8235, 0x0},      {1081, 1161, 0, 52, 0, 0xd},
    {1084, 0, 0, 40, 0, 0x1},          {1083, 0, 0, 40, 0, 0x1},
    {1023, 1161, 0, 56, 0, 0x1d},      {1024, 1161, 0, 56, 8888, 0x1},
    {1022, 0, 0, 1034, 9500, 0x0},     {1026, 1161, 0, 59, 0, 0x1d},
    {1027, 1161, 0, 59, 8888, 0x1},    {1025, 0, 0, 908, 6764, 0x0},
    {1069, 0, 0, 908, 0, 0x8},         {1089, 0, 0, 908, 9705, 0x8},
    {1093, 692, 5000, 908, 0, 0x8},    {1053, 1161, 0, 1167, 9705, 0x8},
    {1094, 1161, 0, 908, 5000, 0x8},   {1213, 1161, 0, 908, 9705, 0x8},
    {1214, 1161, 0, 908, 588, 0x8},    {1246, 1161, 0, 908, 5000, 0x8},
    {1247, 1161, 0, 908, 5000, 0x8},   {1268, 1161, 0, 1161, 0, 0x8},
    {1274, 1161, 0, 1033, 5000, 0x8},  {1019, 0, 0, 908, 294, 0x8},
    {1284, 0, 0, 1166, 0, 0x8},        {908, 0, 0, 908, 0, 0x0},
    {704, 0, 0, 704, 0, 0x0},          {908, 0, 0, 908, 0, 0x0},
    {1434, 1161, 0, 908, -1, 0x8},     {1435, 1161, 0, 908, -1, 0x8},
    {1436, 1161, 0, 908, -1, 0x8},     {1437, 908, 6764, 1161, -1, 0x8},
    {1443, 1161, 0, 908, 3235, 0x0},   {1442, 908, 0, 1161, 0, 0x0},
    {1434, 1090, 0, 1166, -1, 0x0},    {1435, 1090, 0, 1166, -1, 0x0},
    {1438, 1090, 0, 1166, -1, 0x0},
};

// The choice lists: each row serves one list for the scene kinds of its
// mask (bit k: kind k).
struct ChoiceRow {
  std::uint8_t list;
  std::uint16_t kinds;
  // Entries past the count are zero-filled, and 0 is also a real value in list 6, so loops must
  // stop at the count.
  std::uint8_t count;
  EndChoice entries[kEndChoicesMax];
};
constexpr std::uint16_t K(int k) { return static_cast<std::uint16_t>(1u << k); }
// Both ends are included: R(1, 2) gives 0x6. The cast is needed because the or widens to int.
constexpr std::uint16_t R(int a, int b) {
  std::uint16_t m = 0;
  for (int k = a; k <= b; ++k) m = static_cast<std::uint16_t>(m | K(k));
  return m;
}

// Within a list each kind from 0 to 14 stands in exactly one row; the lookup takes the first
// match, so a second row for the same kind would be ignored. The choosers below use lists 0 to 5.
// An entry of weight 0 can't be drawn but still counts for end_list_has. Weights under 100 leave a
// chance of no action: list 4 for kind 4 adds up to 85, so 15 rolls in 100 draw nothing when no
// entry is excluded.
constexpr ChoiceRow kChoiceRows[] = {
    {0, K(0) | K(12) | K(14), 1, {{34, 100}}},
    {0, R(1, 2) | K(5), 3, {{27, 34}, {61, 33}, {34, 33}}},
    {0, K(3), 3, {{31, 60}, {34, 20}, {72, 20}}},
    {0, K(4), 2, {{27, 50}, {61, 50}}},
    {0, K(6), 4, {{20, 30}, {24, 20}, {60, 20}, {62, 30}}},
    {0, K(7), 3, {{20, 35}, {24, 35}, {60, 30}}},
    {0, R(8, 9), 2, {{31, 40}, {72, 60}}},
    {0, R(10, 11), 2, {{31, 50}, {72, 50}}},
    {0, K(13), 2, {{24, 50}, {34, 50}}},

    {1, K(0) | K(3), 2, {{7, 70}, {18, 30}}},
    {1, K(1), 2, {{30, 50}, {18, 50}}},
    {1, K(2), 2, {{30, 30}, {18, 70}}},
    {1, K(4), 2, {{30, 60}, {18, 40}}},
    {1, K(5), 2, {{30, 40}, {18, 60}}},
    {1, R(6, 7), 4, {{13, 10}, {16, 35}, {14, 35}, {81, 20}}},
    {1, R(8, 9), 4, {{9, 30}, {10, 30}, {7, 20}, {79, 20}}},
    {1, K(10), 4, {{9, 20}, {10, 20}, {7, 30}, {79, 30}}},
    {1, K(11), 4, {{9, 20}, {10, 30}, {7, 20}, {79, 30}}},
    {1, K(12), 2, {{9, 50}, {7, 50}}},
    {1, K(13), 2, {{30, 70}, {18, 30}}},
    {1, K(14), 1, {{18, 100}}},

    {2, K(0), 1, {{73, 100}}},
    {2, K(1), 5, {{73, 40}, {37, 15}, {47, 15}, {15, 15}, {63, 15}}},
    {2, K(2), 5, {{73, 60}, {37, 10}, {47, 10}, {15, 10}, {63, 10}}},
    {2, K(3), 6, {{69, 20}, {57, 20}, {65, 20}, {66, 10}, {67, 10}, {68, 20}}},
    {2, K(4), 7, {{37, 20}, {51, 20}, {47, 15}, {15, 15}, {17, 10}, {41, 10}, {63, 20}}},
    {2, K(5), 6, {{37, 20}, {51, 10}, {47, 20}, {15, 10}, {17, 20}, {63, 20}}},
    {2, K(6), 6, {{44, 20}, {13, 10}, {62, 10}, {16, 20}, {14, 20}, {80, 20}}},
    {2, K(7), 6, {{44, 10}, {13, 10}, {62, 10}, {16, 20}, {14, 25}, {80, 25}}},
    {2, K(8), 12,
     {{54, 10}, {65, 10}, {66, 10}, {67, 10}, {68, 10}, {73, 5}, {76, 10}, {77, 5}, {78, 10}, {82, 5}, {83, 10},
      {84, 5}}},
    {2, K(9), 12,
     {{54, 10}, {65, 10}, {66, 10}, {67, 10}, {68, 5}, {73, 10}, {76, 5}, {77, 10}, {78, 5}, {82, 10}, {83, 5},
      {84, 10}}},
    {2, K(10), 12,
     {{54, 5}, {65, 10}, {66, 5}, {67, 10}, {68, 5}, {73, 10}, {76, 5}, {77, 10}, {78, 10}, {82, 10}, {83, 10},
      {84, 10}}},
    {2, K(11), 12,
     {{54, 10}, {65, 5}, {66, 10}, {67, 5}, {68, 10}, {73, 5}, {76, 10}, {77, 5}, {78, 10}, {82, 10}, {83, 10},
      {84, 10}}},
    {2, K(12), 1, {{57, 70}}},
    {2, K(13), 4, {{51, 25}, {47, 25}, {15, 25}, {41, 25}}},
    {2, K(14), 1, {{37, 100}}},

    {3, K(0) | K(7), 2, {{37, 50}, {73, 50}}},
    {3, R(1, 2) | R(5, 6), 2, {{37, 50}, {47, 50}}},
    {3, K(3), 2, {{57, 60}, {67, 40}}},
    {3, K(4), 2, {{37, 55}, {47, 45}}},
    {3, R(8, 11), 4, {{54, 40}, {67, 20}, {68, 10}, {65, 30}}},
    {3, K(12), 2, {{57, 50}, {73, 50}}},
    {3, K(13), 2, {{47, 45}, {73, 55}}},
    {3, K(14), 1, {{73, 100}}},

    {4, K(0), 4, {{5, 35}, {8, 35}, {11, 10}, {74, 20}}},
    {4, R(1, 2), 5, {{5, 30}, {8, 25}, {6, 25}, {11, 10}, {74, 10}}},
    {4, K(3), 7, {{5, 10}, {8, 5}, {6, 10}, {7, 30}, {9, 20}, {10, 20}, {11, 5}}},
    {4, K(4), 4, {{5, 30}, {8, 30}, {6, 15}, {11, 10}}},
    {4, K(5), 4, {{5, 28}, {8, 28}, {6, 22}, {11, 10}}},
    {4, R(6, 7), 3, {{5, 25}, {8, 25}, {6, 25}}},
    {4, R(8, 11), 7, {{6, 3}, {7, 15}, {9, 10}, {10, 10}, {73, 15}, {12, 15}, {75, 5}}},
    {4, K(12), 2, {{5, 50}, {9, 50}}},
    {4, K(13), 3, {{5, 30}, {11, 10}, {73, 60}}},
    {4, K(14), 1, {{73, 100}}},

    {5, R(0, 7) | R(12, 14), 1, {{74, 100}}},
    {5, R(8, 11), 5, {{3, 20}, {4, 15}, {1, 20}, {2, 15}, {75, 20}}},

    {6, K(0), 4, {{9, 25}, {10, 25}, {11, 25}, {12, 25}}},
    {6, K(1), 3, {{10, 20}, {11, 25}, {12, 25}}},
    {6, K(2), 5, {{10, 20}, {11, 25}, {12, 25}, {7, 0}, {8, 0}}},
    {6, K(3), 9, {{0, 20}, {1, 20}, {2, 20}, {3, 10}, {4, 10}, {5, 10}, {10, 10}, {7, 0}, {8, 0}}},
    {6, K(4), 6, {{3, 10}, {4, 10}, {5, 10}, {10, 10}, {7, 0}, {8, 0}}},
    {6, K(5), 6, {{3, 25}, {4, 25}, {5, 25}, {10, 10}, {7, 0}, {8, 0}}},
    {6, K(6), 3, {{7, 30}, {8, 30}, {13, 30}}},
    {6, K(7), 4, {{7, 30}, {8, 30}, {13, 30}, {5, 10}}},
    {6, R(8, 9) | K(11), 5, {{6, 35}, {15, 35}, {16, 30}, {7, 0}, {8, 0}}},
    {6, K(10), 7, {{6, 15}, {15, 35}, {16, 20}, {3, 15}, {4, 15}, {7, 0}, {8, 0}}},
    {6, R(12, 14), 1, {{kEndNone, 100}}},

    {7, R(0, 2) | R(12, 14), 1, {{kEndNone, 100}}},
    {7, R(3, 6), 6, {{kEndNone, 100}, {3, 0}, {4, 0}, {5, 0}, {7, 0}, {8, 0}}},
    {7, K(7), 8, {{13, 30}, {7, 10}, {8, 10}, {5, 10}, {kEndNone, 40}, {3, 0}, {4, 0}, {5, 0}}},
    {7, R(8, 9), 8, {{14, 32}, {17, 32}, {18, 32}, {15, 2}, {16, 2}, {3, 0}, {4, 0}, {5, 0}}},
    {7, K(10), 10,
     {{14, 25}, {17, 25}, {18, 25}, {3, 10}, {4, 10}, {15, 3}, {16, 2}, {3, 0}, {4, 0}, {5, 0}}},
    {7, K(11), 8, {{14, 30}, {17, 30}, {18, 30}, {15, 5}, {16, 5}, {3, 0}, {4, 0}, {5, 0}}},
};

// The playing motion has to share the gate's group, not equal the gate: an action gated on 1034
// may also start out of 704 or 1032.
bool in_run_group(std::uint16_t m) { return m == 704 || (m >= 1032 && m <= 1036); }
bool in_walk_group(std::uint16_t m) { return m == 908 || (m >= 1166 && m <= 1168); }

// The actions of the end-of-match bank that the bank's action mask leaves
// out (all of them without the bank).
void exclude_bank_actions(EndExclusions& ex) {
  for (int a = kFirstBankAction; a < kEndActionCount; ++a) {
    // Bit 0 of the mask belongs to the first bank action. The mask is read only once the bank is
    // loaded. Bits are only ever set in the exclusions, so callers can add their own before or
    // after.
    const bool enabled = bank_loaded() && ((g_period_end.scene_params[2] >> (a - kFirstBankAction)) & 1u) != 0;
    if (!enabled) ex.set(static_cast<std::size_t>(a));
  }
}

// A level score doesn't count as leading, for either side.
bool team_leads(const MatchPlayer* p) { return team_score(p->side & 1, 0) > team_score((p->side & 1) ^ 1, 0); }

// Angles are 16-bit with 0x10000 as the full turn, and the limit applies to each side: 0x2000
// means up to 45 degrees left or right of the facing.
bool target_within(const MatchPlayer* p, std::uint32_t angle) {
  return angle_distance(p->facing, direction_to_target(p)) <= angle;
}

// The motion and its entry position that follow an action (negative: the
// motion record's follow-up and its position).
void play_action_follow_up(MotionPlayer* mp, const EndAction& row, int next) {
  // The record is fetched before the motion changes, because afterwards motion_id would name the
  // new motion. next is passed apart from the row since a chaining action hands in the motion of
  // the next action, while the entry position still comes from the row that has just ended.
  const MotionRecord* r = motion_record(mp->motion_id);
  const auto motion = static_cast<MotionId>(next < 0 ? record_follow_motion(r) : next);
  const int entry = row.entry < 0 ? record_follow_position(r) : row.entry;
  set_motion_at_ratio_prev(mp, motion, entry);
}

bool opponent_within(const MatchPlayer* p, std::uint32_t d) {
  // Looks only at the first id listed for the other side. Without a valid id the answer is false,
  // and the slot lookup is skipped. Distances are compared squared, so d must stay below 65536 for
  // its square to fit.
  const std::uint8_t id = p->near_ids[(p->side & 1) ^ 1][0];
  return is_player_id(id) && p->dist_sq[player_slot(id)] < d * d;
}
}  // namespace

// An index outside the table gives row 0, which is all zeros, so callers get a valid reference for
// any number.
const EndAction& end_action(int n) { return kEndActions[n >= 0 && n < kEndActionCount ? n : 0]; }

EndChoiceList end_choice_list(int list, int kind) {
  // This check must come before K(kind), which can't shift by a negative count. The empty list
  // makes a draw return kEndNone and a search return 0.
  if (kind < 0 || kind >= kEndSceneKinds) return {0, nullptr};
  for (const ChoiceRow& row : kChoiceRows)
    if (row.list == list && (row.kinds & K(kind)) != 0) return {row.count, row.entries};
  return {0, nullptr};
}

// Excluded weights are taken off 100 and the roll is scaled to what is left, so one draw is
// enough. Example: list 2, kind 1, without 15 and 47 leaves 70. A roll of 90 becomes 63; less 40
// for 73 gives 23, less 15 for 37 gives 8, less 15 for 63 gives -7, so 63 is chosen. The random
// number is taken even when the list is empty or fully excluded, which keeps the stream in step.
std::uint16_t choose_end_action(PlayerTableEntry e, int list, const EndExclusions* excluded) {
  const EndChoiceList l = end_choice_list(list, scene_kind_of(e.player));
  auto out = [&](const EndChoice& c) { return excluded && excluded->test(c.value & 0xFF); };
  int left = 100;
  for (int i = 0; i < l.count; ++i)
    if (out(l.entries[i])) left -= l.entries[i].weight;
  // The share is kept in a signed byte, as the weights are.
  auto r = static_cast<std::int8_t>(match_random_below(100) * left / 100);
  for (int i = 0; i < l.count; ++i) {
    if (out(l.entries[i])) continue;
    // The remainder is at least 0 on entry, so an entry of weight 0 can't push it below 0 and is
    // passed over.
    r = static_cast<std::int8_t>(r - l.entries[i].weight);
    if (r < 0) return l.entries[i].value;
  }
  return kEndNone;
}

// Searches the row of the opposing scene kind, not the player's own as choose_end_action does.
// Weights are ignored, so entries of weight 0 are found too.
int end_list_has(PlayerTableEntry e, std::uint16_t value, int list) {
  const EndChoiceList l = end_choice_list(list, opposing_scene_kind_of(e.player));
  for (int i = 0; i < l.count; ++i)
    if (l.entries[i].value == value) return 1;
  return 0;
}

// Always leaves a request in scene_motion: a draw of nothing, a repeat of the current action or an
// action too many players hold becomes walking on. start_end_action later carries the request out.
void choose_action_after_walk(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  EndExclusions ex;
  exclude_bank_actions(ex);
  // Actions 15 and 47 stay open only to a player whose side is not ahead and whose stamina is 20
  // percent or less.
  if (team_leads(p) || player_stamina_percent(p) > 20) {
    ex.set(15);
    ex.set(47);
  }
  // Actions 65 to 68 are left out when the target is already within 45 degrees of the facing.
  if (target_within(p, 0x2000))
    for (int a = 65; a <= 68; ++a) ex.set(static_cast<std::size_t>(a));
  // Speed picks the list: above 1664 list 0, from there down to just above 0 list 1, standing
  // still list 2.
  const int list = p->speed > 1664 ? 0 : (p->speed > 0 ? 1 : 2);
  std::uint16_t a = choose_end_action(e, list, &ex);
  if (list == 0) {
    // The limits apply to list 0 only. A count of 2 still lets the player take one of these four,
    // a count of 3 turns the choice into walking on; action 27 allows one more.
    if ((a == 24 || a == 41 || a == 44 || a == 61) && count_players_with_role(static_cast<std::uint8_t>(a)) > 2)
      a = kModeWalkOn;
    if (a == 27 && count_players_with_role(27) > 3) a = kModeWalkOn;
  }
  if (a == kEndNone || a == current_action(p)) a = kModeWalkOn;
  e.control->scene_motion = a;
}

void choose_action_turning(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  EndExclusions ex;
  exclude_bank_actions(ex);
  // Wider than after a walk: 65 to 68 need the target more than 90 degrees off the facing.
  if (target_within(p, 0x4000))
    for (int a = 65; a <= 68; ++a) ex.set(static_cast<std::size_t>(a));
  std::uint16_t a = choose_end_action(e, 3, &ex);
  if (a == kEndNone || a == current_action(p)) a = kModeWalkOn;
  e.control->scene_motion = a;
}

// Unlike the two choosers above, this one may leave scene_motion untouched, and the player simply
// keeps walking. Each early return drops the draw without a second try.
void choose_action_walking(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  EndExclusions ex;
  exclude_bank_actions(ex);
  // Once a request has been accepted here, 9 and 10 are closed to a player who doesn't wander.
  if (action_count(p) > 0 && !wanders(p)) {
    ex.set(9);
    ex.set(10);
  }
  const std::uint16_t a = choose_end_action(e, 4, &ex);
  if (a == kEndNone) return;
  constexpr float kNearTarget = 3000.0f;
  const bool near = target_distance_sq(p) <= kNearTarget * kNearTarget;
  // Numbers below kModeWalkOn are gestures, and one is dropped while any player is counted with
  // it. The mode requests that follow are exempt.
  if (a < kModeWalkOn && count_players_with_role(static_cast<std::uint8_t>(a)) != 0) return;
  if (a == kModeJogOn) {
    // A tired player drops half of the jog requests. The extra random number is taken only below
    // 20 percent stamina, and before the distance test, so swapping these two lines would shift
    // the match random stream.
    if (player_stamina_percent(p) < 20 && match_random_below(2) == 0) return;
    if (near) return;
  }
  // Stopping is accepted only within 3000 units of the target, jogging only beyond that.
  if (a == kStopAndChoose && !near) return;
  if (a == current_action(p)) return;
  // Counted only after every test has passed, so dropped draws don't close 9 and 10.
  action_count(p) += 1;
  e.control->scene_motion = a;
}

// Nothing is excluded, so the roll is used unscaled. For kinds 8 to 11 the weights add up to 90,
// and one roll in ten leaves the player jogging with no new request.
void choose_action_jogging(PlayerTableEntry e) {
  const std::uint16_t a = choose_end_action(e, 5, nullptr);
  if (a == kEndNone) return;
  constexpr float kNearTarget = 3000.0f;
  if (a == kStopAndChoose && target_distance_sq(e.player) > kNearTarget * kNearTarget) return;
  e.control->scene_motion = a;
}

// Works out which action is played, what follows it and the mirror side from the direction to the
// target. For the turn kinds it also stores that direction as the player's target facing, so a
// call is not a pure query. Other kinds come back with the row's own next and the current mirror.
EndActionTurn action_turn_variant(int action, PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const EndAction& row = end_action(action);
  const MotionPlayer* mp = motion_of(p);
  EndActionTurn out{action, row.next, mp ? mp->mirror : std::uint8_t{0}};
  const std::uint16_t kind = row.flags & kFlagTurnMask;
  if (kind != 4 && kind != 8 && kind != 12 && kind != 14) return out;
  const std::uint16_t toward = direction_to_target(p);
  const std::uint32_t off = angle_distance(p->facing, toward);
  int variant = 0;
  constexpr std::uint32_t k100Degrees = 18204, k40Degrees = 7281;
  // Kind 12 has two variants split at 100 degrees: action 20 goes on to 21 up to that angle and to
  // 22 beyond it. Kinds 4 and 8 keep variant 0 and take only the mirror and the facing.
  if (kind == 12 && off > k100Degrees) variant = 1;
  if (kind == 14) variant = off > k100Degrees ? 2 : (off > k40Degrees ? 1 : 0);
  scene_fields::target_facing(p) = toward;
  // The 16-bit wrap tells the side: facing 0x1000 with the target at 0xF000 gives 0x2000 and
  // mirror 1; with the target at 0x3000 it gives 0xE000 and mirror 0.
  out.mirror = static_cast<std::uint16_t>(p->facing - toward) <= 0x8000 ? 1 : 0;
  if (row.flags & kFlagVariantPicksAction) {
    out.played = std::min(action + variant, kEndActionCount - 1);
    // The next comes from the row actually played. Paired rows share it (44 and 45 both lead to
    // 46), so working out the variant again when the motion ends can't change where the chain
    // goes.
    out.next = end_action(out.played).next;
  } else {
    out.next = row.next + variant;
  }
  return out;
}

// Carries out the request in scene_motion. True means the player has entered an action or the
// choosing state. False covers no request, a request equal to the running reaction code, a gate
// not reached yet, a dropped request and a change to walking or jogging on.
bool start_end_action(PlayerTableEntry e, int at_once) {
  MatchPlayer* p = e.player;
  PlayerControl& c = *e.control;
  if (c.scene_motion == 0 || c.scene_motion == c.reaction_code) return false;
  switch (c.scene_motion) {
    case kModeWalkOn:
    case kModeJogOn: {
      const bool walk_on = c.scene_motion == kModeWalkOn;
      // A random count below three seconds' worth of frames.
      c.scene_distance = static_cast<std::uint32_t>(match_random_below(3 * fps()));
      c.reaction_code = static_cast<std::uint8_t>(c.scene_motion);
      c.scene_motion = 0;
      // A player already in one of these walking states stays there, so the walk isn't started
      // afresh; the jog below follows the same rule.
      if (walk_on && p->sub_state != kSubWalkTurn && p->sub_state != kSubWalkOn) p->sub_state = kSubWalkStart;
      if (!walk_on && p->sub_state != kSubJogOn) p->sub_state = kSubJogStart;
      return false;
    }
    case kStopAndChoose:
      p->sub_state = kSubChoose;
      c.reaction_code = 0;
      c.scene_motion = 0;
      return true;
    default:
      break;
  }
  MotionPlayer* mp = motion_of(p);
  // Drops a number outside the table, kEndNone included. Left in place, it would be read as row 0.
  if (!mp || c.scene_motion >= kEndActionCount) {
    c.scene_motion = 0;
    return false;
  }
  const int n = c.scene_motion;
  const EndActionTurn t = action_turn_variant(n, e);
  const EndAction& row = end_action(t.played);
  const std::uint16_t current = mp->motion_id;
  if (!at_once) {
    const bool run_gate = in_run_group(row.gate), walk_gate = in_walk_group(row.gate);
    if (run_gate || walk_gate) {
      // Returning here, or at the sync test below, keeps scene_motion set, so the same request is
      // tried again on the next call.
      if (run_gate ? !in_run_group(current) : !in_walk_group(current)) return false;
      // With the opposite mirror the stride is half a cycle apart, so the sync point moves by 5000
      // of 10000: 9411 becomes 4411, and 3500 becomes 8500.
      const int sync = t.mirror != mp->mirror ? (row.sync + 5000) % 10000 : row.sync;
      if (!motion_at_ratio(mp, sync)) return false;
    }
  }
  // If the motion is already playing it runs on from its present frame, and neither the target
  // facing nor the base rate is set again.
  if (current != row.motion) {
    set_motion(mp, row.motion, 0);
    scene_fields::target_facing(p) = direction_to_target(p);
    if (t.played == 78 || t.played == 79) mp->rate = g_motion_table.base_rate * 0.5f;
    // Coming straight from the gate motion needs no extra blend, as the row's sync is set for it.
    if (current != row.gate) reblend_motion(mp, 8);
  }
  mp->mirror = t.mirror;
  // Scales the rate by 0.900 to 1.099 so that players don't move in unison. It has to follow the
  // halved rate of 78 and 79, which would otherwise overwrite it.
  mp->rate *= 0.9f + static_cast<float>(match_random_below(200)) / 1000.0f;
  p->sub_state = kSubAction;
  // scene_word keeps the action played and moves along the chain; reaction_code and current_action
  // keep the one requested. A request for 44 played as 45 stores 45 here and 44 there, so the test
  // for a repeat still matches the request.
  c.scene_word = static_cast<std::int16_t>(t.played);
  c.reaction_code = static_cast<std::uint8_t>(n);
  current_action(p) = n;
  c.scene_motion = 0;
  return true;
}

// Returns true when the motion ended and a new one was set, false while it still plays or when the
// player has no motion.
bool end_action_step(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  PlayerControl& c = *e.control;
  MotionPlayer* mp = motion_of(p);
  if (!mp) return false;
  const int w = c.scene_word;
  // These four actions hold: at the end of the motion's window the frame jumps back to its start,
  // over and over, until an opponent is closer than 2048. A window end of 0 or less means no loop.
  if (w == 13 || w == 14 || w == 16 || w == 80) {
    constexpr std::uint32_t kOpponentNear = 2048;
    const std::int32_t hi = motion_window_end(mp->motion_id);
    if (hi > 0 && mp->frame >= static_cast<float>(hi) && !opponent_within(p, kOpponentNear))
      mp->frame = static_cast<float>(motion_window_start(mp->motion_id));
  }
  if (!figure_motion_finished(*p)) return false;
  const EndAction& row = end_action(w);
  if (row.flags & kFlagChain) {
    const EndActionTurn t = action_turn_variant(w, e);
    const int g = std::clamp(t.next, 0, kEndActionCount - 1);
    // Saved before the follow-up is set, so the blend below runs only if the side really changes
    // for the next action.
    const std::uint8_t mirror = mp->mirror;
    play_action_follow_up(mp, row, end_action(g).motion);
    if (t.mirror != mirror) {
      mp->mirror = t.mirror;
      reblend_motion(mp, 8);
    }
    // From the next frame on the step reads the row of the new action. The sub-state and
    // reaction_code stay as they are, so the whole chain counts as one reaction.
    c.scene_word = static_cast<std::int16_t>(g);
    return true;
  }
  // Worked out before the follow-up is played, because a negative next is looked up through the
  // motion that has just ended.
  const std::uint16_t next_motion =
      row.next < 0 ? record_follow_motion(motion_record(mp->motion_id)) : static_cast<std::uint16_t>(row.next);
  const std::uint8_t g = gait_of_motion(next_motion);
  play_action_follow_up(mp, row, row.next);
  // Gaits 0 and 1 resume the walk, 2 to 4 the jog. For any other gait speed decides, with the same
  // limit of 1664 that picks the list after a walk.
  if (g <= 1) {
    p->sub_state = kSubWalkStart;
    reblend_motion(mp, 8);
  } else if (g <= 4) {
    p->sub_state = kSubJogStart;
  } else {
    p->sub_state = p->speed < 1665 ? kSubWalkStart : kSubJogStart;
  }
  // With the code cleared, start_end_action no longer turns away a request for this same action.
  // current_action is kept, so the choosers can still avoid a direct repeat.
  c.reaction_code = 0;
  return true;
}
