/*
 * Answers questions about the score and match statistics, and moves the statistics forward on each
 * update. Goals and time tables are read from the two SideMatchRecords, while the ratings and the
 * minute mark sit in g_match_scores. The code mappers turn a caller's code into a class and item
 * number, which the team totals hand to sum_match_stat. The decisions on cautious play and on
 * holding a late lead start from team_score_shown, so a handicap can sway them. Clearing the side
 * records also puts the minute mark back to 0, which the minutes by position are counted from.
 */
#include "match/core/match_scores.h"

#include <cstdlib>

#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/event_capture.h"
#include "match/core/event_log.h"
#include "match/core/fouls.h"
#include "match/core/in_play_accounting.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_rules.h"
#include "match/core/match_stats.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/core/player_match_records.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_services.h"
#include "match/setpieces/set_piece_points.h"
#include "match/core/team_data.h"


namespace {
// Compared with a squared distance, so the area is a circle of radius 4096 around the middle of
// the own goal line.
constexpr std::uint32_t kOwnGoalAreaSq = 4096u * 4096u;
constexpr float kDeepOwnHalf = 8985.0f;
constexpr std::uint8_t kDefensiveZone = 4;
constexpr std::uint32_t kLateLeadTrait = 1u << 30;
constexpr int kClassEvent = 1, kClass3 = 3, kClass4 = 4, kClass5 = 5, kClass6 = 6;

int side_index(int side) { return side & 1; }
// The class goes in bits 24 and up and the item below them: class 5, item 3 gives 0x05000003.
std::uint32_t kind(int cls, std::uint32_t item) { return (static_cast<std::uint32_t>(cls) << 24) | item; }

std::int32_t rating_sum(int side) {
  std::int32_t s = 0;
  for (std::int8_t r : g_match_scores.ratings[side_index(side)]) s += r;
  return s;
}

// Swapping the sides flips the sign, so a positive result means the given side has the higher
// ratings.
std::int32_t rating_difference(int side) { return rating_sum(side) - rating_sum(side ^ 1); }

// The rows of a period, clamped to the table.
void period_rows(int period, int& first, int& last) {
  // The clamp keeps the callers' row loops inside the time tables. A range lying wholly outside
  // ends up with first above last, and those loops then add nothing.
  stat_period_range(period, first, last);
  if (first < 0) first = 0;
  if (last >= kStatTimeRows) last = kStatTimeRows - 1;
}
}  // namespace

std::int32_t team_score(int side, int with_handicap) {
  std::int32_t g = side_match_record(side).goals;
  if (with_handicap && handicap_enabled()) g += side_handicap_goals(side_index(side));
  return g;
}

// The handicap counts here just while the real goals are level, so at 2-1 the plain goals come
// back. Side 0's handicap is weighted twice and side 1's once: at 1-1 with a handicap of 1 each,
// side 0 gives 3 and side 1 gives 2.
std::int32_t team_score_shown(int side) {
  const int s = side_index(side);
  std::int32_t g = side_match_record(s).goals;
  if (handicap_enabled() && handicap_flag() == 1 && side_match_record(0).goals == side_match_record(1).goals)
    g += (s == 1 ? 1 : 2) * static_cast<std::int32_t>(side_handicap_goals(s));
  return g;
}

std::int32_t team_shootout_goals(int side) { return side_match_record(side).shootout_goals; }

std::int16_t side_match_word(int side, int i) {
  if (i < 0 || i >= 4) return 0;
  return side_match_record(side).period_goals[i];
}

// An unknown row, group or column yields 0 instead of reading outside the table. kAllTimeRows is a
// marker value, not a row, and sums the whole table.
std::int32_t period_time_stat(int side, int row, int group, int column) {
  if (group < 0 || group >= kStatGroups || column < 0 || column >= kStatColumns) return 0;
  const SideMatchRecord& r = side_match_record(side);
  std::int32_t v = 0;
  if (row == kAllTimeRows) {
    for (int t = 0; t < kStatTimeRows; ++t) v += r.time_values[t][group][column];
  } else if (row >= 0 && row < kStatTimeRows) {
    v = r.time_values[row][group][column];
  } else {
    return 0;
  }
  // Sixteenths are rounded up after summing: 1 and 16 both give 1, 17 gives 2. Two rows holding 1
  // each therefore show 1 apiece but also 1 in total.
  return (v + 15) / 16;
}

std::uint16_t stat_minute_counter() { return g_match_scores.minute_counter; }

void stat_share_percent(std::int32_t& share0, std::int32_t& share1, int group, int period) {
  int first, last;
  period_rows(period, first, last);
  std::int64_t sum[2] = {0, 0};
  for (int side = 0; side < 2; ++side) {
    const SideMatchRecord& r = side_match_record(side);
    for (int t = first; t <= last; ++t) {
      for (int g = 0; g < kStatGroups; ++g) {
        // Passing kStatGroups as the group takes all groups together; any other value outside the
        // table matches nothing and ends in the 50-50 split.
        if (group != kStatGroups && g != group) continue;
        for (int c = 0; c < kStatColumns; ++c) sum[side] += r.time_values[t][g][c];
      }
    }
  }
  const std::int64_t total = sum[0] + sum[1];
  // The sums are 64-bit, which leaves room for the multiplication by 100. The second share is the
  // remainder, so the pair adds up to 100: sums of 1 and 2 give 33 and 67.
  share0 = total == 0 ? 50 : static_cast<std::int32_t>(sum[0] * 100 / total);
  share1 = 100 - share0;
}

std::int32_t possession_percent(int side, int period) {
  int first, last;
  period_rows(period, first, last);
  std::int64_t sum[2] = {0, 0};
  for (int s = 0; s < 2; ++s)
    for (int t = first; t <= last; ++t) sum[s] += side_match_record(s).possession_blocks[t];
  const std::int64_t total = sum[0] + sum[1];
  if (total == 0) return 50;
  // Each side is truncated on its own, so two calls need not add up to 100: blocks of 1 and 2 give
  // 33 and 66.
  return static_cast<std::int32_t>(sum[side_index(side)] * 100 / total);
}

// The tests run from the most pressing to the least: position first, then pressure on the team,
// then score, ratings and time. The first that decides returns, so a player near his own goal is
// cautious whatever the score.
bool cautious_play_wanted(const MatchPlayer* p) {
  const int side = p->side & 1;
  const int team = p->team & 1;
  // Multiplying x by this sign puts the own half at negative values for both sides, so one
  // comparison serves either direction of play.
  const float g = side == 0 ? 1.0f : -1.0f;
  const float own_goal_x = -g * kGoalLineX;
  if (squared_distance(p->x, p->z, own_goal_x, 0.0f) < kOwnGoalAreaSq) return true;
  if (g * g_ball.prediction.x[0] < -kDeepOwnHalf) return true;
  if (p->zone_code == kDefensiveZone) return true;
  const std::uint8_t pressure = team_pressure_value(team);
  if (pressure >= 64) {
    const std::uint32_t fps = g_sim_rate.sim_fps;
    const bool own_half = g * g_ball.m.x < 0.0f;
    // Under pressure the caution comes in spells: the first 2 seconds of every 7 with the ball in
    // the own half, of every 10 otherwise. At 60 frames per second in the own half, that is frames
    // 0 to 119 of each 420.
    const std::uint32_t window = (own_half ? 7u : 10u) * fps;
    if (g_match_frame.frame_counter % window < 2 * fps) return true;
  }
  const std::int32_t d = team_score_shown(side) - team_score_shown(side ^ 1);
  const std::int32_t r = rating_difference(side);
  bool short_handed = false;
  // One of the side's eleven ids being off the sheet is enough to make it short-handed.
  for (int id = first_id_of_side(side); id < first_id_of_side(side) + 11; ++id)
    short_handed = short_handed || !squad_player_of(g_match_players.slots[id]).on_sheet;
  if (d >= 3) return true;
  const std::int32_t minute = match_minute();
  const std::uint8_t period = g_match_frame.period;
  // The lead is at most 2 here. From period 1 on, a two-goal lead needs a rating edge above 50. A
  // trailing side rated more than 50 below is cautious, and a leading side that is short-handed is
  // not. What remains depends on the ratings: one goal up with an edge of 10 is cautious in period
  // 0 but not in period 1, while an edge of 60 is cautious in both.
  if (d != 0) {
    if (period >= 1 && d > 1) return r > 50;
    if (-r > 50 && d <= 0) return true;
    if (short_handed && d >= 0) return false;
    if (r <= 50) return period == 0;
    return true;
  }
  // With the score level, sides rated within 20 of each other, or a side more than 40 below, give
  // up caution late in a period and from period 2 on. A difference of 10 is cautious at minute 30
  // and not at minute 41 of period 0; a difference of -30 misses both bounds and stays cautious.
  if (std::abs(r) < 20 || -r > 40) {
    if (period == 0 && minute > 40) return false;
    if (period == 1 && minute > 80) return false;
    if (period >= 2) return false;
  }
  return true;
}

bool late_lead_by_one(const MatchPlayer* p) {
  const int side = p->side & 1;
  bool trait = false;
  for (int id = first_id_of_side(side); id < first_id_of_side(side) + 11; ++id) {
    const MatchPlayer& m = g_match_players.slots[id];
    // The trait may belong to any active teammate; the asking player supplies just his side.
    if (player_is_active(&m) && (squad_player_of(m).trait_flags & kLateLeadTrait)) trait = true;
  }
  if (!trait || team_score_shown(side) - team_score_shown(side ^ 1) != 1) return false;
  // From the 86th minute to the 90th; past the 90th only once the period's
  // own time has run out.
  const std::int32_t minute = match_minute();
  if (minute > 90) return g_match_clock.frames_left == 0;
  return minute > 85;
}

// Grades run from 0 for a clear advantage to 4 for a clear deficit. The bounds are exclusive: 100
// is grade 1, 50 is grade 2. The wider bound must be tested first, or the narrower one would catch
// its cases.
int rating_difference_grade(int side) {
  const std::int32_t c = rating_difference(side);
  if (c > 100) return 0;
  if (c > 50) return 1;
  if (c < -100) return 4;
  if (c < -50) return 3;
  return 2;
}

// The fallback 0 is a real kind, not a marker for none: rebuild_side_totals sums it into
// goals_with_own.
std::uint32_t stat_kind_for_type(int type) { return (type >= 1 && type <= 7) ? static_cast<std::uint32_t>(type) : 0; }

std::uint32_t event_kind_for_type(int type) {
  // The callers' numbering differs from the item order, hence the table: type 2 becomes item 4, or
  // 0x01000004.
  static constexpr std::uint32_t kItems[] = {0, 2, 4, 3, 1, 7};
  return kind(kClassEvent, (type >= 1 && type <= 5) ? kItems[type] : 0);
}

std::uint32_t class3_kind_for_code(std::uint32_t code) {
  return kind(kClass3, (code >= 0x10001 && code <= 0x10003) ? code - 0x10000 : 0);
}

std::uint32_t class4_kind_for_code(std::uint32_t code) { return kind(kClass4, code == 0x20001 ? 1 : 0); }

// Items 2 and 3 are swapped against the code order, so 0x30002 becomes 0x05000003. Unlike the
// other mappers, this one hands an unknown code back unchanged, without a class byte.
std::uint32_t class5_kind_for_code(std::uint32_t code) {
  static constexpr std::uint32_t kItems[] = {0, 1, 3, 2, 4};
  if (code >= 0x30000 && code <= 0x30004) return kind(kClass5, kItems[code - 0x30000]);
  return code;
}

std::uint32_t class6_kind_for_code(std::uint32_t code) {
  return kind(kClass6, (code == 0x40001 || code == 0x40002) ? code - 0x40000 : 0);
}

// The first argument of sum_match_stat is the class. It is 0 for these plain kinds, and in the
// totals below it matches the class byte their mapper packs into the kind.
std::int32_t sum_player_stat_typed(int side, int type, int period) {
  return sum_match_stat(0, side, kAllSquadSlots, stat_kind_for_type(type), period);
}
std::int32_t team_event_total(int side, int type, int period) {
  return sum_match_stat(1, side, kAllSquadSlots, event_kind_for_type(type), period);
}
std::int32_t team_class3_total(int side, std::uint32_t code, int period) {
  return sum_match_stat(3, side, kAllSquadSlots, class3_kind_for_code(code), period);
}
std::int32_t team_class4_total(int side, std::uint32_t code, int period) {
  return sum_match_stat(4, side, kAllSquadSlots, class4_kind_for_code(code), period);
}
std::int32_t team_class5_total(int side, std::uint32_t code, int period) {
  return sum_match_stat(5, side, kAllSquadSlots, class5_kind_for_code(code), period);
}
std::int32_t team_class6_total(int side, std::uint32_t code, int period) {
  return sum_match_stat(6, side, kAllSquadSlots, class6_kind_for_code(code), period);
}

std::uint8_t match_option_byte() { return g_match_stats_values.option_byte; }
std::uint16_t stats_word_a() { return g_match_stats_values.word_a; }
std::uint16_t stats_word_b() { return g_match_stats_values.word_b; }
void set_stat_restart_flag(std::uint8_t value) { g_match_stats_values.restart_flag = value; }
void set_stat_flag(std::uint8_t value) { g_match_stats_values.flag = value; }

namespace {
// The move angle is left to the callers, because one of them runs a motion step before setting it.
void restore_run(MatchPlayer* p) {
  g_ball_play.out_of_possession[p->team & 1] = 0;
  p->run_byte = 0;
  p->speed = p->run_speed;
  p->move_speed = p->run_speed;
}
}  // namespace

void resume_player_run(MatchPlayer* p) {
  restore_run(p);
  // The step runs with the restored speeds, and the angle is written after it, so the stored run
  // angle is what stands at the end.
  apply_turn_motion_step(p);
  p->move_angle = p->run_angle;
}

void resume_player_run_without_motion(MatchPlayer* p) {
  restore_run(p);
  p->move_angle = p->run_angle;
}

void record_minutes_by_position() {
  const std::int32_t now = match_minute();
  // A clock level with or behind the mark adds 0, so a repeated call within one minute does not
  // count it twice.
  const std::int32_t blocks = now > g_match_scores.minute_counter ? now - g_match_scores.minute_counter : 0;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    const SquadPlayer& sp = squad_player_of(p);
    if (!sp.on_sheet || sp.blocked || p.x == kOffPitchX) continue;
    PlayerMatchRecord* r = match_record_of(p);
    if (!r) continue;
    std::uint8_t& minutes = r->class_minutes[role_position_class(p.role)];
    // The byte stops at 255: 250 plus 10 stays at 255 instead of wrapping to 4.
    minutes = static_cast<std::uint8_t>(minutes + blocks > 255 ? 255 : minutes + blocks);
  }
  // The period-change accounting adds the minutes since the later of its own
  // mark and this one, so both marks move on together: a minute is counted once.
  g_match_scores.minute_counter = static_cast<std::uint16_t>(now);
  g_match_statistics.capture.period_change_minute = static_cast<std::uint8_t>(now > 255 ? 255 : now);
  set_stat_flag(1);
}

// Each test can only refuse, and the target is written once all have passed, so a result of 0
// leaves the player's target as it was.
int ball_state_one_cut(MatchPlayer* p) {
  const MatchBall& b = g_ball;
  if (b.state != 1 || b.arrival_frames <= 1) return 0;
  std::int32_t px = 0, pz = 0;
  ball_state1_point(px, pz);
  const float cx = static_cast<float>(px), cz = static_cast<float>(pz);
  // The cut point must lie nearer the ball than the present target does; a tie keeps the target.
  if (!(squared_distance(b.m.x, b.m.z, cx, cz) < squared_distance(b.m.x, b.m.z, p->target_x, p->target_z))) return 0;
  if (p->action_state == kActGaugeKick && angle_gap(p->facing, b.m.direction) > 112) return 0;
  if (angle_gap(p->move_angle, p->attack_angle) > 32 || p->speed <= 2048) return 0;
  const std::uint32_t to_cut = angle_gap(p->facing, angle_to_point(p->x, p->z, cx, cz));
  const std::uint32_t to_target = angle_gap(p->facing, angle_to_point(p->x, p->z, p->target_x, p->target_z));
  // The new point must also ask for a smaller turn from the way he faces than the old target.
  if (to_cut >= to_target) return 0;
  p->target_x = cx;
  p->target_z = cz;
  return 1;
}

void rebuild_side_totals() {
  for (int side = 0; side < 2; ++side) {
    SideMatchRecord& r = side_match_record(side);
    // The order sets the place in totals: kind 8 goes to entry 0 and kind 7 to entry 3. Kinds 8
    // and 9 lie beyond what stat_kind_for_type lets through, so sum_match_stat is called directly.
    const int kinds[4] = {8, 9, 6, 7};
    for (int i = 0; i < 4; ++i)
      r.totals[i] = sum_match_stat(0, side, kAllSquadSlots, static_cast<std::uint32_t>(kinds[i]), kAllTimeRows);
    // Kind 7 is taken from the other side: 2 of kind 0 here and 1 of kind 7 there make 3.
    r.goals_with_own = static_cast<std::int16_t>(sum_match_stat(0, side, kAllSquadSlots, 0, kAllTimeRows) +
                                                 sum_match_stat(0, side ^ 1, kAllSquadSlots, 7, kAllTimeRows));
    r.event_counts[0] = static_cast<std::int16_t>(team_class4_total(side, 0x20001, kAllTimeRows));
    r.event_counts[1] = static_cast<std::int16_t>(team_class4_total(side, 0x20002, kAllTimeRows));
  }
}

void reset_side_match_records() {
  for (int s = 0; s < 2; ++s) {
    SideMatchRecord& r = side_match_record(s);
    r.goals = 0;
    r.shootout_goals = 0;
    for (std::int16_t& c : r.period_goals) c = 0;
  }
  // A mark left at 90 would make record_minutes_by_position add nothing until the new match passed
  // that minute. The ratings are not touched here.
  g_match_scores.minute_counter = 0;
  reset_period_statistics();
}

void reset_match_statistics() { clear_match_stats_records(); }

void update_match_statistics() {
  // The statistics run from their set-up to the end of the match, never
  // while a replay or the highlights are shown.
  const std::uint8_t situation = get_game_state(1);
  if (!g_match_statistics.capture.active || situation == kSituationReplay || situation == kSituationHighlights) return;
  const CalledFoul& foul = g_foul_watch.called;
  update_capture_state(foul.offender, foul.victim);
  update_match_minute();
  update_lineup_accounting();
  // The classification has to exist before the capture, which takes it as input. A null result
  // means there is no event to look at, and only codes 31 to 33 go on to the goal-shot repair.
  const PlayClassification cls = classify_play_event();
  if (const MatchEvent* e = capture_match_event(cls, &g_rule_event))
    if (e->code >= 31 && e->code <= 33) repair_goal_shot(e->team, e->slot, g_rule_event);
  step_match_stats();
  step_capture_state();
}
