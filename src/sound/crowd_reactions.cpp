/*
 * Turns match events into crowd sounds through a set of small state machines, one per tag, each
 * with its own record. Most tags share one cycle driven by the kWatched table: watched_detection
 * finds an index, start_index plays its sounds, and release_step waits for the hold and the
 * release rule before detection begins again. The remaining tags have hand-written steps for the
 * same idea. The index and held sound in each record are visible to the other reactions, which
 * lets a shared sound be refused while someone else has it.
 */
#include "sound/crowd_reactions.h"

#include <cmath>
#include <cstdlib>
#include <functional>

#include "core/random.h"
#include "match/core/pitch.h"
#include "sound/crowd_director.h"
#include "sound/crowd_view.h"

CrowdReactionsState g_crowd_reactions;

namespace {

constexpr int kTopModeSequence = 9;
constexpr int kKeeperSide0 = 1;
constexpr int kKeeperSide1 = 12;
constexpr int kNoSound = -1;
constexpr int kMaxIndex = 11;

// Crowd sound indices by name.
enum CrowdSound : int {
  // The values must match the positions in the director's name table. SILENT_1 falls on an empty
  // name there, so its id is 0 and playing it sends nothing.
  NORM_01 = 0, SILENT_1 = 1, ENTER = 3, START = 4, BOO_01 = 5, BOO_02 = 6, BOO_03 = 7, GOOD_01 = 8,
  GOOD_03 = 10, OH_01 = 11, OH_02 = 12, OH_03 = 13, OH_CLAP_01 = 14, OH_CLAP_02 = 15, OH_CLAP_04 = 16,
  GOAL_PK_01 = 17, BOO_FUE = 18, FOUL_01_PA1 = 19, FOUL_01_PA2 = 20, FOUL_02_PA1 = 21, FOUL_02_PA2 = 22,
  OH_BOO_01 = 23, OH_BOO_02 = 24, OH_BOO_03 = 25, CLAP_01 = 26, EXBOO_01 = 27, OH_CLAP_03 = 28, GOAL_01 = 29,
  GOAL_02 = 30, GOAL_03 = 31, CLAP_02 = 33, END_01 = 34, END_02 = 35, MORI_02 = 37, MORI_03 = 38,
  MORI_04 = 39, MORI_05 = 40, CTL_MORI_PLUS = 41, CLAP_04 = 42, MORI_UP = 44, CTL_MORI_PLUS_A = 45
};

// Registration order of the tags.
constexpr std::uint16_t kOrder[kReactionTags] = {0,  5,  6,  14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                                 25, 4,  26, 27, 28, 29, 30, 31, 34, 35, 36, 37, 41};

const CrowdMatchView& view() { return crowd_view(); }
int team_of(int p) { return crowd_team_of(view(), p); }
bool supporters_of_player(int p) { return crowd_supporters(team_of(p)); }
bool event0_has_player() { return view().events[0].player != 0; }
int sec(int n) { return crowd_seconds(n); }
bool situation_in(std::initializer_list<int> list) {
  for (int s : list)
    if (view().s1 == s) return true;
  return false;
}

// The team of the goalkeeper in whose half the ball lies, or of the other one.
int keeper_of_ball_half(bool opposite) {
  // The result is a player index, 1 or 12, which callers pass through team_of. Comparing signs
  // works whichever end player 1 defends.
  const CrowdMatchView& v = view();
  bool first = (v.ball_x < 0.0f) == (v.players[kKeeperSide0].x < 0.0f);
  if (opposite) first = !first;
  return first ? kKeeperSide0 : kKeeperSide1;
}

// Gives 0 unless the latest event's player is on side s, whatever the position. Outside the box
// width a depth of 8000 gives 1 and 5000 gives 3; callers only test for non-zero.
int attack_zone(int s, float x, float z) {
  const CrowdMatchView& v = view();
  if (!event0_has_player() || crowd_side_of(v, v.events[0].player) != s) return 0;
  float d = crowd_side_signed(s, x);
  if (d > kBoxLineX && std::fabs(z) < kBoxHalfWidth) return 2;
  if (d > 7680.0f) return 1;
  if (d > 3840.0f) return 3;
  return 0;
}

// ---- the reactions' table ----

struct ReactionDef {
  std::uint16_t tag;
  // Returns kReactionNone or an index, which then picks the sound, the extra sound, the hold time
  // and the bit of stop_mask.
  std::int32_t (*detect)(ReactionRecord& r);
  int sounds[kMaxIndex];
  int extras[kMaxIndex];
  bool shared;
  // Hold in seconds by index (0: none).
  std::int32_t (*hold_seconds)(std::int32_t index);
  // True when the hold (if any) has run out and the release may happen.
  bool (*release)(ReactionRecord& r);
  // Indices whose sounds are stopped on release (bit per index).
  std::uint32_t stop_mask;
  // Lets the sound run on at release when another reaction holds it too.
  bool stop_unless_shared;
  // Counts the hold down only while this holds (null: always).
  bool (*hold_counts)();
};

constexpr std::uint32_t kAll = 0xffffffffu;
constexpr std::int32_t no_hold(std::int32_t) { return 0; }
constexpr std::int32_t hold_2(std::int32_t) { return 2; }
constexpr std::int32_t hold_4(std::int32_t) { return 4; }
constexpr std::int32_t hold_5(std::int32_t) { return 5; }
constexpr std::int32_t hold_15(std::int32_t i) { return i == 2 ? 5 : 3; }

#define SOUNDS(...) {__VA_ARGS__}
// All eleven entries are spelled out because an omitted one would be 0, which is NORM_01 and not
// kNoSound.
#define NONE11 {kNoSound, kNoSound, kNoSound, kNoSound, kNoSound, kNoSound, kNoSound, kNoSound, kNoSound, kNoSound, kNoSound}

// Detection rules.
std::int32_t detect_6(ReactionRecord&) {
  const CrowdMatchView& v = view();
  if (v.match_end_kind == 1) return 0;
  if (v.match_end_kind != 2) return kReactionNone;
  // A winner with supporters gives index 2 (END_01), one without gives 3 (END_02). Winner 2 shares
  // index 0 with end kind 1, so release_6 lets it go when highlights start as well.
  if (v.match_winner == 0) return crowd_supporters(0) ? 2 : 3;
  if (v.match_winner == 1) return crowd_supporters(1) ? 2 : 3;
  if (v.match_winner == 2) return 0;
  return kReactionNone;
}
bool release_6(ReactionRecord& r) {
  const CrowdMatchView& v = view();
  return r.index == 0 ? (v.highlights_playing || v.match_ending) : v.match_ending != 0;
}

// Walks back from the newest event to one of code 2, which must be less than two seconds old
// (under 120 frames at 60). The walk ends at the first event of the other side, but the code is
// tested first, so that event still counts if its code is 2. When nothing is found, the second
// rule looks at the newest two events only.
std::int32_t detect_15(ReactionRecord&) {
  const CrowdMatchView& v = view();
  int p0 = v.events[0].player ? v.events[0].player : kCrowdNoPlayer;
  for (int i = 0; i < kCrowdViewEvents; ++i) {
    const CrowdPlayEvent& e = v.events[i];
    if (!e.player) continue;
    if (e.code == 2) {
      if (std::abs(e.frame - v.now) >= sec(1) * 2) break;
      return crowd_supporters(team_of(p0)) ? static_cast<std::int32_t>(random_below(2)) : 2;
    }
    if (crowd_side_of(v, e.player) != crowd_side_of(v, p0)) break;
  }
  const CrowdPlayEvent& e0 = v.events[0];
  const CrowdPlayEvent& e1 = v.events[1];
  if (e0.code == 7 && e0.kind == 1 && e1.code == 1 && e1.sub_kind == 4 && std::abs(e0.frame - v.now) < sec(1))
    return crowd_supporters(team_of(p0)) ? 4 : 3;
  return kReactionNone;
}

std::int32_t detect_16(ReactionRecord&) {
  const CrowdMatchView& v = view();
  const CrowdPlayEvent& e = v.events[0];
  if (e.player && e.code == 1 && (e.sub_kind == 7 || e.sub_kind == 8) && std::abs(e.frame - v.now) < 2) return 0;
  return kReactionNone;
}
bool release_16(ReactionRecord&) { return view().reference_cleared || view().events[0].code != 1; }

// Fires only in the exact frame of an event of code 3, taken more than 2304 forward. Opponents in
// the cone rule it out unless the side's attack flag is set. Index 1 needs a preceding event of
// code 1 with sub kind 7 or 8, index 2 covers the rest of that branch, and index 0 depends on ball
// speed.
std::int32_t detect_17(ReactionRecord&) {
  const CrowdMatchView& v = view();
  const CrowdPlayEvent& e0 = v.events[0];
  const CrowdPlayEvent& e1 = v.events[1];
  if (!e0.player || e0.frame != v.now || e0.code != 3) return kReactionNone;
  int side = crowd_side_of(v, e0.player);
  if (crowd_side_signed(side, v.players[e0.player].x) <= 2304.0f) return kReactionNone;
  if (!v.attack_flag[side] && v.event_cone_opponents) return kReactionNone;
  if (e1.c < 0x1000000u) return e1.player && e1.code == 1 && (e1.sub_kind == 7 || e1.sub_kind == 8) ? 1 : 2;
  return v.ball_speed > 0x4000 ? 0 : kReactionNone;
}
// Reached only after the two-second hold. Indices 1 and 2 end when another event follows or the
// ball passes either limit; index 0 depends on s1 and s2 alone.
bool release_17(ReactionRecord& r) {
  const CrowdMatchView& v = view();
  if (r.index == 0) return v.s1 != 9 || v.s2 == 2;
  return v.events[0].code != 3 || std::fabs(v.ball_x) > 13521.0f || std::fabs(v.ball_z) > 8785.0f;
}

// The player's supporters and everyone else get different indices, except for the random 0 to 2.
// For an event of code 7, kind 1 and sub kind 1, a value of 16384 sets h to 2 and so gives index
// 10 or 9, while 16385 sets h to 1 and gives 6 or 5.
std::int32_t detect_18(ReactionRecord&) {
  const CrowdMatchView& v = view();
  const CrowdPlayEvent& e0 = v.events[0];
  const CrowdPlayEvent& e1 = v.events[1];
  if (!e0.player || !e1.player) return kReactionNone;
  bool sup = supporters_of_player(e0.player);
  if (e0.code == 3 && v.s1 == 9 && v.s2 == 0) {
    if (std::fabs(v.ball_height) <= 768.0f && std::fabs(v.ball_z) <= 1024.0f) return sup ? 5 : 6;
    return sup ? 3 : 4;
  }
  if (e1.code != 3 && e1.code != 1) return kReactionNone;
  if (e0.code == 11 && e0.frame == v.now && (e0.kind == 1 || e0.kind == 2 || e0.kind == 6) && e1.c > 0x90000u)
    return static_cast<std::int32_t>(random_below(3));
  if (e0.code == 7 && e0.frame == v.now) {
    int h = 0;
    if (e0.kind == 1) {
      if (e0.sub_kind == 1 || e0.sub_kind == 2)
        h = e0.a < 16385u ? 2 : 1;
      else if (e0.sub_kind == 3)
        h = 1;
    } else if (e0.kind == 2) {
      if (crowd_side_signed(crowd_side_of(v, e0.player), v.ball_predicted_x_30) < -kBoxLineX) return sup ? 7 : 8;
    }
    if (h == 1) return sup ? 6 : 5;
    if (h == 2) return sup ? 10 : 9;
  }
  return kReactionNone;
}
// Indices 3 and 4 wait for the situation to move on and are also the two whose sounds are stopped,
// as mask 0x18 has bits 3 and 4. The others end with their hold and play out.
bool release_18(ReactionRecord& r) {
  const CrowdMatchView& v = view();
  if (r.index == 3 || r.index == 4) return (v.s1 == 9 && v.s2 == 2) || (v.s1 != 9 && v.s1 != 11);
  return true;
}

std::int32_t detect_19(ReactionRecord&) {
  const CrowdMatchView& v = view();
  if (v.s0 == 4 && v.s1 == 9 && v.s2 == 2 && !crowd_supporters(team_of(keeper_of_ball_half(false)))) return 0;
  return kReactionNone;
}
// Pauses the hold of tag 19 while s1 is 9, so its two seconds begin only once that situation is
// left.
bool hold_while_not_goal_kick() { return view().s1 != 9; }

std::int32_t detect_20(ReactionRecord&) {
  const CrowdMatchView& v = view();
  if (v.s0 != 4 || v.s1 != 6) return kReactionNone;
  int p = v.restart_second;
  bool c = supporters_of_player(p);
  // A missing or out-of-range player is replaced by 1 so that the position read below stays inside
  // the array.
  int pi = p == kCrowdNoPlayer ? 1 : p;
  if (pi >= kCrowdViewPlayers) pi = 1;
  if (v.restart_second_in_attacking_box) return c ? 0 : 2;
  if (crowd_side_signed(crowd_side_of(v, p), v.players[pi].x) > 10009.0f && std::fabs(v.players[pi].z) < 5928.0f)
    return c ? 1 : 3;
  // Supporters of that player get index 4, 5 or 6 at random, everyone else 7 or 8.
  return c ? 4 + random_below(3) : 7 + random_below(2);
}
bool release_not_foul(ReactionRecord&) { return view().s1 != 6; }

std::int32_t detect_21(ReactionRecord&) { return kReactionNone; }

// Asks about the team whose goalkeeper is in the half away from the ball: supported gives CLAP_01,
// unsupported EXBOO_01.
std::int32_t detect_22(ReactionRecord&) {
  const CrowdMatchView& v = view();
  if (v.s0 == 4 && v.s1 == 4 && v.s2 == 14) return crowd_supporters(team_of(keeper_of_ball_half(true))) ? 0 : 1;
  return kReactionNone;
}
bool release_not_corner(ReactionRecord&) { return view().s1 != 4; }

std::int32_t detect_23(ReactionRecord&) {
  const CrowdMatchView& v = view();
  if (!v.offside_called) return kReactionNone;
  return supporters_of_player(v.offside_player) ? 1 : 0;
}
// Index 1 outlasts the offside flag and ends when s1 leaves the listed situations; index 0 ends
// with the flag itself.
bool release_23(ReactionRecord& r) {
  if (r.index == 1) return !situation_in({2, 11, 12, 27});
  return !view().offside_called;
}

std::int32_t detect_24(ReactionRecord&) {
  const CrowdMatchView& v = view();
  if (!v.throw_in_restart) return kReactionNone;
  return supporters_of_player(v.credited_player) ? 1 : 0;
}
bool release_24(ReactionRecord&) { return !view().throw_in_restart; }

std::int32_t detect_25(ReactionRecord&) {
  const CrowdMatchView& v = view();
  if (!v.foul_card_pending) return kReactionNone;
  bool b = supporters_of_player(v.restart_taker);
  if (v.second_card_kind == 3) return b ? 3 : 0;
  if (v.second_card_kind == 4) return b ? 4 : 1;
  return kReactionNone;
}
// Both conditions must be gone: leaving the listed situations is not enough while a card is still
// pending.
bool release_25(ReactionRecord&) { return !situation_in({6, 11, 16, 19}) && !view().foul_card_pending; }

std::int32_t detect_4(ReactionRecord&) {
  const CrowdMatchView& v = view();
  if (v.s1 != 7 && v.s1 != 23) return kReactionNone;
  bool g = v.goal_flag != 0;
  bool b = supporters_of_player(v.restart_taker);
  // Indices 1 and 3 lead to the same sound, GOAL_02, so the goal flag only changes what supporters
  // of the restart taker produce.
  if (b) return g ? 2 : 0;
  return g ? 3 : 1;
}
bool release_4(ReactionRecord&) { return view().s1 == 0 || view().s1 == 2; }

std::int32_t detect_26(ReactionRecord&) {
  const CrowdMatchView& v = view();
  int p = v.events[0].player;
  if (!p || v.s1 != 1 || v.stoppage_running) return kReactionNone;
  int t = team_of(p);
  if (!crowd_supporters(t)) return kReactionNone;
  return v.score_shown[t] > v.score_shown[t ^ 1] ? 0 : kReactionNone;
}
bool release_not_in_play(ReactionRecord&) { return view().s1 != 1; }

// Serves both ends of tag 27. Detection wants a wide position in an attacking zone or a breakaway
// chance. The release test also accepts any zone at a point shifted by 1024 along x, so a reaction
// started near an edge does not flicker when the position changes a little. Any result but
// kReactionNone keeps it going.
std::int32_t attack_rule(bool release_test) {
  const CrowdMatchView& v = view();
  const CrowdPlayEvent& e0 = v.events[0];
  if (!e0.player || !v.events[1].player || v.s1 != 1) return kReactionNone;
  int s = crowd_side_of(v, e0.player);
  if (release_test) {
    float moved = e0.x + (s == 0 ? 1024.0f : -1024.0f);
    if (attack_zone(s, moved, e0.z) != 0) return 0;
  }
  if ((attack_zone(s, e0.x, e0.z) != 0 && std::fabs(e0.z) >= kBoxHalfWidth) || v.breakaway_chance[s])
    return supporters_of_player(e0.player) ? 0 : 3;
  return kReactionNone;
}
std::int32_t detect_27(ReactionRecord&) { return attack_rule(false); }
bool release_27(ReactionRecord&) { return attack_rule(true) == kReactionNone; }

std::int32_t detect_28(ReactionRecord&) {
  const CrowdMatchView& v = view();
  int p = v.events[0].player;
  if (!p || v.s1 != 1 || v.possessor == kCrowdNoPlayer || v.possessor == 0 || !v.event_run_unchallenged)
    return kReactionNone;
  return supporters_of_player(p) ? 0 : 2;
}
// A held ball or a change of s1 ends it at once. Otherwise it lasts at least two seconds, counted
// in ticks by release_step, before the attack flags are consulted.
bool release_28(ReactionRecord& r) {
  const CrowdMatchView& v = view();
  if (v.ball_hold || v.s1 != 1) return true;
  if (r.ticks < sec(2)) return false;
  int p = v.events[0].player;
  return !v.attack_flag[crowd_side_of(v, p)] || !v.event_deep_in_opponent_half;
}

// The low bit of the kick index picks the team whose supporters are asked. Once decided, index 6
// needs supporters for that team and none for the team with fewer goals: at 5 to 4 with only team
// 0 supported, an even kick index gives 6 and an odd one 7.
std::int32_t detect_29(ReactionRecord&) {
  const CrowdMatchView& v = view();
  if (v.s0 != 4 || v.s1 != 8 || v.shootout_result == 255) return kReactionNone;
  bool a = crowd_supporters(v.shootout_kick_index & 1);
  if (v.shootout_decided) {
    int fewer = v.shootout_goals[1] < v.shootout_goals[0] ? 1 : 0;
    return !a || crowd_supporters(fewer) ? 7 : 6;
  }
  if (v.shootout_result == 1) return a ? 0 : 1;
  if (v.shootout_keeper != 0 && v.shootout_keeper == v.events[0].player) return a ? 4 : 5;
  return a ? 2 : 3;
}
// A result of 255 means no current result, so the reaction lasts until the result is cleared. The
// closing sounds, 6 and 7, also wait until s1 is no longer 8 and the highlights have ended.
bool release_29(ReactionRecord& r) {
  const CrowdMatchView& v = view();
  if (v.shootout_result != 255) return false;
  if (r.index == 6 || r.index == 7) return v.s1 != 8 && !v.highlights_playing;
  return true;
}

std::int32_t detect_37(ReactionRecord&) {
  const CrowdMatchView& v = view();
  if (!event0_has_player()) return kReactionNone;
  if (v.downed_player_state == 1) return 0;
  if (v.downed_player_state == 2) return 1;
  if (v.s1 != 1) return kReactionNone;
  if (v.injury_stoppage_state == 1) return 2;
  if (v.injury_stoppage_state == 2) return 3;
  return kReactionNone;
}

bool release_now(ReactionRecord&) { return true; }

const ReactionDef kWatched[] = {
    {6, detect_6, SOUNDS(CLAP_02, kNoSound, END_01, END_02), NONE11, false, no_hold, release_6, kAll, false, nullptr},
    {15, detect_15, SOUNDS(CLAP_01, CLAP_02, BOO_FUE, CLAP_04, MORI_02), NONE11, true, hold_15, release_now, kAll, true,
     nullptr},
    {16, detect_16, SOUNDS(MORI_03), NONE11, true, no_hold, release_16, kAll, false, nullptr},
    {17, detect_17, SOUNDS(MORI_05, MORI_04, MORI_03), NONE11, true, hold_2, release_17, 0x6, false, nullptr},
    {18, detect_18,
     SOUNDS(OH_01, OH_02, OH_03, CLAP_04, MORI_05, OH_CLAP_01, OH_CLAP_02, MORI_05, OH_CLAP_04, CLAP_04, MORI_02),
     NONE11, true, hold_2, release_18, 0x18, false, nullptr},
    {19, detect_19, SOUNDS(BOO_FUE), NONE11, true, hold_2, release_now, kAll, false, hold_while_not_goal_kick},
    {20, detect_20,
     SOUNDS(FOUL_01_PA1, FOUL_01_PA2, FOUL_02_PA1, FOUL_02_PA2, OH_BOO_01, OH_BOO_02, OH_BOO_03, MORI_02, MORI_05),
     NONE11, true, no_hold, release_not_foul, kAll, false, nullptr},
    {21, detect_21, SOUNDS(kNoSound), NONE11, false, no_hold, release_now, kAll, false, nullptr},
    {22, detect_22, SOUNDS(CLAP_01, EXBOO_01), NONE11, true, no_hold, release_not_corner, kAll, false, nullptr},
    {23, detect_23, SOUNDS(OH_CLAP_03, BOO_FUE), NONE11, true, no_hold, release_23, kAll, false, nullptr},
    {24, detect_24, SOUNDS(CLAP_04, BOO_03), SOUNDS(kNoSound, CLAP_04), true, no_hold, release_24, kAll, false,
     nullptr},
    {25, detect_25, SOUNDS(FOUL_02_PA1, FOUL_01_PA1, kNoSound, EXBOO_01, OH_CLAP_02),
     SOUNDS(kNoSound, FOUL_02_PA1), true, no_hold, release_25, kAll, false, nullptr},
    {4, detect_4, SOUNDS(GOAL_01, GOAL_02, GOAL_03, GOAL_02), NONE11, true, no_hold, release_4, kAll, false, nullptr},
    {26, detect_26, SOUNDS(EXBOO_01), NONE11, true, no_hold, release_not_in_play, kAll, false, nullptr},
    {27, detect_27, SOUNDS(MORI_UP, kNoSound, kNoSound, CTL_MORI_PLUS), NONE11, true, no_hold, release_27, 0x1, false,
     nullptr},
    {28, detect_28, SOUNDS(MORI_03, kNoSound, MORI_05), SOUNDS(MORI_04), true, no_hold, release_28, kAll, false,
     nullptr},
    {29, detect_29, SOUNDS(GOAL_PK_01, OH_02, OH_01, CLAP_04, GOOD_03, BOO_03, END_01, END_02), NONE11, false,
     no_hold, release_29, kAll, false, nullptr},
    {37, detect_37, SOUNDS(CLAP_04, BOO_02, CLAP_04, BOO_02), NONE11, true, hold_5, release_now, kAll, false, nullptr},
    // Tag 14 rates its ball win in a step of its own (ball_won_watch); the
    // table gives its sounds, hold and stop rule.
    {14, nullptr, SOUNDS(GOOD_01, GOOD_03, CLAP_01, CLAP_02, BOO_01, BOO_02, BOO_03, MORI_05), NONE11, true, hold_4,
     release_now, kAll, true, nullptr},
};

// Callers use the result without a null test, so a tag that runs watched_detection or release_step
// must have a row in kWatched.
const ReactionDef* def_of(int tag) {
  for (const ReactionDef& d : kWatched)
    if (d.tag == tag) return &d;
  return nullptr;
}

ReactionRecord& record_of(SoundEventNode* node) { return *static_cast<ReactionRecord*>(node->data); }

int sound_of(const ReactionDef& d, std::int32_t index) {
  return index >= 0 && index < kMaxIndex ? d.sounds[index] : kNoSound;
}
int extra_of(const ReactionDef& d, std::int32_t index) {
  return index >= 0 && index < kMaxIndex ? d.extras[index] : kNoSound;
}

void watched_detection(SoundEventNode* node);
void ball_won_watch(SoundEventNode* node);

// A two-second hold at 60 frames starts at 120, and the release rule is first asked in the 120th
// call, the one that brings it to 0. On release r.index keeps its value until the next step runs,
// so reactions later in the list still see the sound as held during this tick.
void release_step(SoundEventNode* node) {
  ReactionRecord& r = record_of(node);
  const ReactionDef& d = *def_of(r.tag);
  r.ticks += 1;
  bool counting = !d.hold_counts || d.hold_counts();
  if (r.hold > 0) {
    if (counting) r.hold -= 1;
    if (r.hold > 0) return;
  }
  if (!d.release(r)) return;
  // One bit per index: mask 0x6 stops indices 1 and 2 and lets index 0 play out.
  bool stop = ((d.stop_mask >> (r.index & 31)) & 1u) != 0 && r.index < 32;
  if (stop && d.stop_unless_shared && crowd_sound_held_elsewhere(node, r.held)) stop = false;
  if (stop) {
    if (r.held >= 0) crowd_sound_stop(r.held);
    if (r.extra >= 0) crowd_sound_stop(r.extra);
  }
  node->step = r.tag == 14 ? ball_won_watch : watched_detection;
}

// Plays the index's sounds and moves to the release step; false when the
// shared test sends the reaction back.
bool start_index(SoundEventNode* node, const ReactionDef& d, std::int32_t index) {
  ReactionRecord& r = record_of(node);
  r.index = index;
  int sound = sound_of(d, index);
  // The index is put back so that a refused reaction does not appear to hold anything. Detection
  // may succeed again on the next tick.
  if (d.shared && crowd_sound_held_elsewhere(node, sound)) {
    r.index = kReactionNone;
    return false;
  }
  r.held = sound;
  r.extra = extra_of(d, index);
  if (sound >= 0) crowd_sound_play(sound);
  if (r.tag == 27 && index == 0) {
    // The random extra sounds only when no other reaction holds it.
    int extra = random_below(2) == 0 ? MORI_03 : MORI_04;
    // Recording no extra sound means release_step will not stop this one. It is skipped, without
    // refusing the reaction, when another record holds it.
    r.extra = -1;
    if (!crowd_sound_held_elsewhere(node, extra)) crowd_sound_play(extra);
  } else if (r.extra >= 0) {
    crowd_sound_play(r.extra);
  }
  // The hold is kept in frames, so the table's seconds are scaled by the view's rate.
  r.hold = d.hold_seconds(index) * crowd_seconds(1);
  r.ticks = 0;
  node->step = release_step;
  return true;
}

void watched_detection(SoundEventNode* node) {
  ReactionRecord& r = record_of(node);
  const ReactionDef& d = *def_of(r.tag);
  std::int32_t index = d.detect(r);
  r.index = index;
  if (index == kReactionNone) return;
  // MORI_UP is the sound of tag 27 at index 0. That tag runs earlier in the tick, so a start in
  // the same tick already blocks tag 28.
  if (r.tag == 28 && crowd_sound_held_elsewhere(node, MORI_UP)) {
    r.index = kReactionNone;
    return;
  }
  start_index(node, d, index);
}

// Tag 14: a ball won by interception, rated before the crowd answers.
void ball_won_rating(SoundEventNode* node) {
  ReactionRecord& r = record_of(node);
  const CrowdMatchView& v = view();
  // If another player has produced the newest event, the rating counts as 255 and the watch starts
  // over. Rating 1 picks at random from four indices for supporters or three for others, so a draw
  // of 2 gives 2 or 6. Rating 2 gives 1 or 7, and other values leave the step waiting.
  std::int32_t rating = v.events[0].player == r.player ? v.event_interception_rating : 255;
  bool sup = supporters_of_player(r.player);
  std::int32_t index;
  if (rating == 1)
    index = sup ? random_below(4) : 4 + random_below(3);
  else if (rating == 2)
    index = sup ? 1 : 7;
  else if (rating == 255) {
    r.index = kReactionNone;
    node->step = ball_won_watch;
    return;
  } else {
    return;
  }
  if (!start_index(node, *def_of(14), index)) node->step = ball_won_watch;
}

// Clears the index on entry, which ends the hold left by release_step, and remembers the player so
// that the rating can be tied to the same one.
void ball_won_watch(SoundEventNode* node) {
  ReactionRecord& r = record_of(node);
  const CrowdMatchView& v = view();
  r.index = kReactionNone;
  if (v.events[0].player && v.event_intercepted) {
    r.player = v.events[0].player;
    node->step = ball_won_rating;
  }
}

// ---- condition reactions (tags 0 and 5) ----

void murmur_start(SoundEventNode* node);
void murmur_pause(SoundEventNode* node) {
  if (++record_of(node).ticks >= 60) node->step = murmur_start;
}
// After stopping, murmur_pause counts 60 ticks before murmur_start may play the sound again, so a
// brief change of scene does not restart it at once.
void murmur_stop_watch(SoundEventNode* node) {
  const CrowdMatchView& v = view();
  bool stop = v.highlights_playing || (v.top_mode == kTopModeSequence && (v.scene_id == 1 || v.scene_id == 2));
  if (!stop) return;
  crowd_sound_stop(NORM_01);
  crowd_sound_stop(SILENT_1);
  record_of(node).index = kReactionNone;
  record_of(node).ticks = 0;
  node->step = murmur_pause;
}
void murmur_start(SoundEventNode* node) {
  const CrowdMatchView& v = view();
  bool outside_scenes = v.scene_id == 0 || v.scene_id > 2;
  bool start = (!sound_state().tick_handler_set && !v.highlights_playing && outside_scenes) || v.match_ending ||
               (v.top_mode == kTopModeSequence && outside_scenes);
  if (!start) return;
  crowd_sound_play(NORM_01);
  crowd_sound_play(SILENT_1);
  record_of(node).held = NORM_01;
  record_of(node).index = 0;
  node->step = murmur_stop_watch;
}

void start_whistle_watch(SoundEventNode* node);
// Waits 120 ticks before watching again. If the newest event still has code 12 by then, START
// plays once more.
void start_whistle_repeat(SoundEventNode* node) {
  if (++record_of(node).ticks >= 120) node->step = start_whistle_watch;
}
void start_whistle_watch(SoundEventNode* node) {
  if (view().events[0].code != 12) return;
  crowd_sound_play(START);
  record_of(node).ticks = 0;
  node->step = start_whistle_repeat;
}

// ---- tags 30, 31, 34, 35, 36 ----

void enter_release(SoundEventNode* node) {
  int s = view().scene_id;
  if ((s >= 6 && s <= 18) || (s >= 23 && s <= 25)) return;
  crowd_sound_stop(ENTER);
  node->remove = 1;
}
// Starts in scenes 6 to 9 only, while enter_release lets the sound last through 18 and from 23 to
// 25. Release removes the node, so this happens once per director start.
void enter_watch(SoundEventNode* node) {
  int s = view().scene_id;
  if (s < 6 || s > 9) return;
  crowd_sound_play(ENTER);
  record_of(node).held = ENTER;
  record_of(node).index = 0;
  node->step = enter_release;
}

void substitution_watch(SoundEventNode* node);
void substitution_release(SoundEventNode* node) {
  if (view().substitution_step) return;
  ReactionRecord& r = record_of(node);
  if (r.held >= 0) crowd_sound_stop(r.held);
  if (r.extra >= 0) crowd_sound_stop(r.extra);
  r.index = kReactionNone;
  node->step = substitution_watch;
}
// The top bit of the first byte picks the pair, CLAP_02 with GOOD_01 or BOO_FUE with BOO_02, and
// flag 0x08 without 0x20 forces the first. There is no test for sounds held elsewhere, but the
// held one is recorded so that other reactions respect it.
void substitution_watch(SoundEventNode* node) {
  const CrowdMatchView& v = view();
  if (!v.substitution_step) return;
  static constexpr int kPairs[2][2] = {{CLAP_02, GOOD_01}, {BOO_FUE, BOO_02}};
  int i = (v.substitution_first_byte >> 7) & 1;
  if ((v.substitution_flags & 0x08) && !(v.substitution_flags & 0x20)) i = 0;
  ReactionRecord& r = record_of(node);
  r.index = i;
  r.held = kPairs[i][0];
  r.extra = kPairs[i][1];
  crowd_sound_play(r.held);
  crowd_sound_play(r.extra);
  node->step = substitution_release;
}

void late_foul_watch(SoundEventNode* node);
void late_foul_release(SoundEventNode* node) {
  if (view().foul_late_stage) return;
  crowd_sound_stop(record_of(node).held);
  record_of(node).index = kReactionNone;
  node->step = late_foul_watch;
}
void late_foul_watch(SoundEventNode* node) {
  if (!view().foul_late_stage) return;
  ReactionRecord& r = record_of(node);
  // The choice is stored because release has to stop the sound that was actually drawn.
  r.held = random_below(2) == 1 ? BOO_01 : BOO_02;
  r.index = 0;
  crowd_sound_play(r.held);
  node->step = late_foul_release;
}

void foul_restart_watch(SoundEventNode* node);
void foul_restart_release(SoundEventNode* node) {
  if (view().foul_restart_kind != 0) return;
  ReactionRecord& r = record_of(node);
  if (r.held >= 0) crowd_sound_stop(r.held);
  if (r.extra >= 0) crowd_sound_stop(r.extra);
  r.index = kReactionNone;
  node->step = foul_restart_watch;
}
void foul_restart_watch(SoundEventNode* node) {
  ReactionRecord& r = record_of(node);
  int k = view().foul_restart_kind;
  // Both are cleared first so that kinds 1 and 3, which set no extra, do not leave an old one for
  // foul_restart_release to stop.
  r.held = r.extra = -1;
  if (k == 1) {
    r.held = MORI_02;
  } else if (k == 2) {
    r.held = EXBOO_01;
    r.extra = BOO_01;
  } else if (k == 3) {
    r.held = BOO_01;
  } else {
    return;
  }
  r.index = k;
  crowd_sound_play(r.held);
  if (r.extra >= 0) crowd_sound_play(r.extra);
  node->step = foul_restart_release;
}

void own_half_watch(SoundEventNode* node);
void own_half_wait(SoundEventNode* node) {
  if (view().s1 == 6 && view().foul_restart_in_own_half) return;
  node->step = own_half_watch;
}
void own_half_watch(SoundEventNode* node) {
  if (view().s1 == 6 && view().foul_restart_in_own_half) node->step = own_half_wait;
}

// ---- tag 41: pressure ----

std::int32_t pressure_index() {
  const CrowdMatchView& v = view();
  // The sign of the ball's position gives the side, and the period parity turns it into a team:
  // side 1 with parity 1 is team 0. Index 0 means that team has supporters.
  int s = v.ball_x < 0.0f ? 1 : 0;
  if (v.s1 != 1 || !event0_has_player() || attack_zone(s, v.ball_x, v.ball_z) == 0) return kReactionNone;
  return crowd_supporters(s ^ (v.period_parity & 1)) ? 0 : 1;
}
int pressure_sound(std::int32_t index) { return index == 0 ? CTL_MORI_PLUS : CTL_MORI_PLUS_A; }

void pressure_detect(SoundEventNode* node);
// Entered with three seconds of hold and plays when a whole second remains. At 60 frames that is
// at 180, 120 and 60, three plays, after which detection starts afresh.
void pressure_burst(SoundEventNode* node) {
  if (view().pause_phase) return;
  ReactionRecord& r = record_of(node);
  if (r.hold % crowd_seconds(1) == 0) crowd_sound_play(pressure_sound(r.index));
  if (r.hold > 0) r.hold -= 1;
  if (r.hold == 0) node->step = pressure_detect;
}
// Repeats the sound about every two seconds while the pressure index stays the same. A new event
// of code 1 with sub kind 7 switches to the burst, and a changed index goes back to detection. A
// pause freezes the hold because the step returns before counting.
void pressure_repeat(SoundEventNode* node) {
  const CrowdMatchView& v = view();
  if (v.pause_phase) return;
  ReactionRecord& r = record_of(node);
  if (r.hold > 0) {
    r.hold -= 1;
  } else {
    crowd_sound_play(pressure_sound(r.index));
    r.hold = crowd_seconds(2);
  }
  const CrowdPlayEvent& e0 = v.events[0];
  if (e0.code == 1 && e0.sub_kind == 7 && e0.frame == v.now) {
    r.hold = crowd_seconds(3);
    node->step = pressure_burst;
    return;
  }
  if (pressure_index() != r.index) node->step = pressure_detect;
}
void pressure_detect(SoundEventNode* node) {
  if (view().pause_phase) return;
  ReactionRecord& r = record_of(node);
  r.index = pressure_index();
  if (r.index == kReactionNone) return;
  // Recording the sound matters to tag 27, whose index 3 also uses CTL_MORI_PLUS and is refused
  // while it is held here.
  r.held = pressure_sound(r.index);
  crowd_sound_play(r.held);
  r.hold = crowd_seconds(2);
  node->step = pressure_repeat;
}

// ---- first steps ----

using Step = void (*)(SoundEventNode*);

Step detection_step_of(int tag) {
  switch (tag) {
    case 0: return murmur_start;
    case 5: return start_whistle_watch;
    case 14: return ball_won_watch;
    case 30: return enter_watch;
    case 31: return substitution_watch;
    case 34: return late_foul_watch;
    case 35: return foul_restart_watch;
    case 36: return own_half_watch;
    case 41: return pressure_detect;
    default: return watched_detection;
  }
}

// Runs once per registration. The record may still carry an earlier match, so it is cleared, and
// the tag is copied in because the shared steps read it from there. The chosen step first runs on
// the next tick.
void reaction_first_step(SoundEventNode* node) {
  ReactionRecord& r = record_of(node);
  std::uint16_t tag = node->tag;
  r = ReactionRecord{};
  r.tag = tag;
  node->step = detection_step_of(tag);
}

}  // namespace

// Record i belongs to the tag at position i of kOrder, a pairing reaction_record relies on. The
// order is also the run order, so when two tags want the same shared sound in one tick, the
// earlier one gets it.
void register_crowd_reactions() {
  for (int i = 0; i < kReactionTags; ++i)
    register_sound_event_handler(reaction_first_step, kOrder[i], &g_crowd_reactions.records[i]);
}

bool reaction_holds_sound(const SoundEventNode* node, int index) {
  if (index < 0) return false;
  const ReactionRecord* r = static_cast<const ReactionRecord*>(node->data);
  const ReactionRecord* first = g_crowd_reactions.records;
  std::less<const ReactionRecord*> before;
  // Handlers outside this group keep other data or null in the node, so the pointer must lie
  // within the record array before it is read. std::less gives a defined order even for unrelated
  // pointers.
  if (before(r, first) || !before(r, first + kReactionTags)) return false;
  return r->index != kReactionNone && r->held == index;
}

ReactionRecord* reaction_record(int tag) {
  for (int i = 0; i < kReactionTags; ++i)
    if (kOrder[i] == tag) return &g_crowd_reactions.records[i];
  return nullptr;
}

void reset_crowd_reactions_state() {
  g_crowd_reactions = CrowdReactionsState{};
}
