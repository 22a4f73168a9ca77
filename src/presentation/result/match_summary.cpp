/*
 * Condenses the finished match's statistics into the single global g_match_summary, which later
 * screens read in place of the live figures. build_match_summary first has the match core settle
 * final ratings and evaluation codes, then clears the global and runs one builder per kind of
 * record. The reports come last, because picking the best player reads the goals from the team
 * lines as well as the finished reports. Once built, the summary stays as it is: further build
 * calls return 1 until free_match_summary clears it.
 */
#include "presentation/result/match_summary.h"

#include <algorithm>

#include "match/core/event_log.h"
#include "match/core/evaluation_codes.h"
#include "match/core/in_play_accounting.h"
#include "match/core/match_ratings.h"
#include "match/core/match_scores.h"
#include "match/core/match_stats.h"
#include "match/core/player_match_records.h"
#include "match/core/stat_queries.h"
#include "match/core/team_data.h"
#include "match/scenes/phase_handlers.h"

MatchSummary g_match_summary;

namespace {

constexpr int kFirstFigure = 1;
constexpr int kLastFigure = 22;
constexpr int kPitchRows = 6;
constexpr int kPitchColumns = 8;
constexpr int kWholePitch = 6;
// A touch's slot is masked to five bits before it is compared, so 255 can never match a passer and
// unused partner entries collect no counts.
constexpr std::uint8_t kNoPartner = 255;
// Upper bound of the search for a goal's shot; an empty attack summary ends the search sooner.
constexpr int kMaxShotRecords = 400;

// Group g of the statistic kinds (g, i) and the type number the match
// core's sums take for it: the goal, pass and possession members count by
// the plain index, the others by the 32-bit kind code.
std::int32_t player_kind_total(int side, int slot, int g, int i) {
  // For a group outside the three, the group number goes into the top byte: g = 5 with i = 2 would
  // make 0x05000002.
  const std::uint32_t type =
      (g == kGoalSum || g == kPassSum || g == kPossessionSum) ? static_cast<std::uint32_t>(i)
                                                               : (static_cast<std::uint32_t>(g) << 24) | static_cast<std::uint32_t>(i);
  return sum_match_stat(g, side, slot, type, kWholeMatch);
}
std::int32_t player_type_total(int side, int slot, int t) { return player_kind_total(side, slot, kGoalSum, t); }

// Keeps the low eight bits and does not clamp: 300 would become 44 and -1 would become 255.
std::uint8_t narrow(std::int32_t v) { return static_cast<std::uint8_t>(v); }

void build_team_lines(MatchSummary& s) {
  for (int side = 0; side < 2; ++side) {
    // The positions are fixed for the readers. Value 0, the goals, is read again by
    // choose_best_player to find the winner.
    std::int16_t* v = s.team_line[side];
    v[0] = static_cast<std::int16_t>(team_score(side, 0));
    for (int p = 0; p < 4; ++p) v[1 + p] = side_match_word(side, p);
    v[5] = static_cast<std::int16_t>(team_event_total(side, 0, kWholeMatch));
    v[6] = static_cast<std::int16_t>(team_event_total(side, 4, kWholeMatch));
    v[7] = static_cast<std::int16_t>(team_event_total(side, 5, kWholeMatch));
    v[8] = static_cast<std::int16_t>(team_class5_total(side, 0x30000, kWholeMatch));
    v[9] = static_cast<std::int16_t>(team_class6_total(side, 0x40000, kWholeMatch));
    v[10] = static_cast<std::int16_t>(team_class3_total(side, 0x10000, kWholeMatch));
    v[11] = static_cast<std::int16_t>(team_class3_total(side, 0x10003, kWholeMatch));
    v[12] = static_cast<std::int16_t>(team_class4_total(side, 0x20001, kWholeMatch));
    v[13] = static_cast<std::int16_t>(team_class4_total(side, 0x20000, kWholeMatch));
  }
  // Preset to an even split, which stands if the call leaves the two values unwritten.
  std::int32_t share0 = 50, share1 = 50;
  possession_share(share0, share1, kWholePitch, kWholeMatch);
  s.team_line[0][14] = static_cast<std::int16_t>(share0);
  s.team_line[1][14] = static_cast<std::int16_t>(share1);
}

// Scorers in the order each first scored; own goals and slots of 32 and up
// are no scorer's.
void build_scorers(MatchSummary& s, int side) {
  ScorerList& list = s.scorers[side];
  list = ScorerList{};
  // The walk covers this side's type 0 and the other side's type 7 together, so records flagged as
  // own goals fall inside it and are skipped in the loop.
  const int goals = sum_match_stat(kGoalSum, side, kAllSquadSlots, 0, kWholeMatch) +
                    sum_match_stat(kGoalSum, side ^ 1, kAllSquadSlots, 7, kWholeMatch);
  for (int n = 1; n <= goals; ++n) {
    const GoalRecord g = goal_record(side, n);
    if (g.own_goal || g.scorer_slot >= 32) continue;
    ScorerEntry* e = nullptr;
    for (int i = 0; i < list.count; ++i)
      if (list.entries[i].slot == g.scorer_slot) e = &list.entries[i];
    if (!e) {
      // A full list turns away new scorers only; the loop goes on, so later goals of players
      // already listed are still counted.
      if (list.count >= kMaxScorers) continue;
      e = &list.entries[list.count];
      e->slot = g.scorer_slot;
      // Taken before the count goes up, so the order equals the entry's index, starting at 0.
      e->order = list.count;
      ++list.count;
    }
    // Minutes stop after 32 entries while goals keeps counting, so a reader of minutes must bound
    // its loop by kMaxScorerMinutes and not by goals alone.
    if (e->goals < kMaxScorerMinutes) e->minutes[e->goals] = g.minute;
    ++e->goals;
  }
}

void build_event_log(MatchSummary& s) {
  const int announced = display_list_count();
  const int copied = display_list(s.events, kMaxSummaryEvents);
  // The count is the smallest of the announced number, the number copied and the array size: 120
  // announced but 100 copied gives 100. A negative copy result leaves the log empty.
  if (copied < 0) s.event_count = 0;
  else s.event_count = static_cast<std::int16_t>(std::min({announced, copied, kMaxSummaryEvents}));
}

// A second caution fills two entries, the caution itself and the sending-off
// it brings, so the entries match the card count with one event fewer read.
void build_bookings(MatchSummary& s) {
  for (int side = 0; side < 2; ++side) {
    const SideMatchRecord& r = side_match_record(side);
    const int count = std::min<int>(r.yellow_cards + r.red_cards, kMaxBookings);
    int filled = 0;
    // n numbers the card records and filled the entries, and they drift apart at a second caution.
    // With two yellows and one red, count is 3: the first record fills one entry and the second
    // caution fills the other two, so only two records are read.
    for (int n = 1; filled < count; ++n) {
      const CardRecord c = card_record(side, n);
      // An empty record ends the walk even when the card totals promised more, which is why filled
      // and not count is stored as the booking count.
      if (c.kind == 0) break;
      s.bookings[side][filled++] = BookingEntry{c.slot, c.kind, c.minute};
      // The second test matters when the caution itself took the last place; without it the
      // sending-off could be written past the 40 entries.
      if (c.kind == kCardSecondCaution && filled < count)
        s.bookings[side][filled++] = BookingEntry{c.slot, kCardSendingOff, c.minute};
    }
    s.booking_count[side] = static_cast<std::uint8_t>(filled);
  }
}

void build_zone_table(MatchSummary& s) {
  // Layout: 0-47 side 0's shares at slice x 6 + row, 48-95 side 1's, 96-103 and 104-111 the two
  // sides' whole-pitch shares by slice, and from 114 the cell times of eight slices of 48. Entries
  // 112 and 113 are not written and stay zero. The last cell, slice 7, row 5, column 7, lands at
  // 114 + 336 + 40 + 7 = 497, the end of the table.
  std::int32_t* z = s.zone_table;
  for (int slice = 0; slice < 8; ++slice) {
    for (int row = 0; row < kPitchRows; ++row) {
      std::int32_t a = 50, b = 50;
      possession_share(a, b, row, slice);
      z[slice * 6 + row] = a;
      z[48 + slice * 6 + row] = b;
    }
    std::int32_t a = 50, b = 50;
    possession_share(a, b, kWholePitch, slice);
    z[96 + slice] = a;
    z[104 + slice] = b;
    // The cell times of both sides are added into one value, so the table cannot tell them apart.
    // zone_time takes the column before the row, the reverse of the index order here.
    for (int row = 0; row < kPitchRows; ++row)
      for (int col = 0; col < kPitchColumns; ++col)
        z[114 + slice * 48 + row * 8 + col] =
            static_cast<std::int32_t>(zone_time(0, slice, col, row) + zone_time(1, slice, col, row));
  }
}

// The build-up of a goal from the attack summary of its shot: each segment
// a step {side, player, action, moved} from where it began to where it ended.
void fill_goal_steps(GoalMove& m) {
  // Searches the attack summaries from number 1 for the first scored one with this scorer and
  // minute. When none matches, the move keeps no steps and a goal value of 0.
  for (int j = 1; j <= kMaxShotRecords; ++j) {
    const AttackSummary a = attack_summary(j);
    if (a.shooter == 0 && a.minute == 0 && a.segment_count == 0 && !a.scored) break;
    // The whole minute byte is compared, so the stoppage mark has to agree too.
    if (!a.scored || a.shooter != player_code(m.side, m.scorer) || a.minute != m.minute) continue;
    // Only the first three segments fit; later ones are dropped.
    m.steps = static_cast<std::uint8_t>(std::min<int>(a.segment_count, kGoalSteps));
    for (int k = 0; k < m.steps; ++k) {
      const AttackSegment& seg = a.segments[k];
      GoalStep& st = m.step[k];
      st.codes[0] = seg.team;
      st.codes[1] = seg.slot;
      st.codes[2] = seg.kind;
      st.codes[3] = seg.moved;
      st.points[0][0] = seg.from_x, st.points[0][1] = seg.from_z;
      st.points[1][0] = seg.to_x, st.points[1][1] = seg.to_z;
      // The segment's end fills both B and C. A missing end is therefore caught by the test of C
      // in trim_goal_steps, which keeps the step as the last one and clears its fourth code.
      st.points[2][0] = seg.to_x, st.points[2][1] = seg.to_z;
    }
    m.goal_value = a.distance;
    trim_goal_steps(m);
    return;
  }
}

void build_goal_list(MatchSummary& s) {
  for (int side = 0; side < 2; ++side)
    for (int slice = 0; slice < 8; ++slice) s.slice_goals[side][slice] = team_event_total(side, 0, slice);
  // Both sides' goals merged by minute.
  struct Found {
    GoalRecord g;
    int side;
  };
  // The 64 places are shared by both sides, and side 0's goals are entered first.
  Found found[kMaxGoals];
  int total = 0;
  for (int side = 0; side < 2; ++side) {
    const int goals = team_score(side, 0);
    for (int j = 1; j <= goals && total < kMaxGoals; ++j) found[total++] = Found{goal_record(side, j), side};
  }
  // The mark bit is left out of the key, so 0x2D and 0xAD both sort as minute 45. The stable sort
  // keeps each side's own goal order within a minute and puts side 0's goals before side 1's.
  std::stable_sort(found, found + total, [](const Found& a, const Found& b) {
    return (a.g.minute & 0x7f) < (b.g.minute & 0x7f);
  });
  s.goal_total = total;
  for (int n = 0; n < total; ++n) {
    GoalMove& m = s.goal_moves[n];
    m = GoalMove{};
    m.minute = found[n].g.minute;
    m.side = static_cast<std::uint8_t>(found[n].side);
    m.scorer = found[n].g.scorer_slot;
    m.assistant = found[n].g.assist_slot;
    // 1 for a goal with an assistant, 0 for an own goal or one whose assistant slot is 32 or more,
    // such as the 255 default.
    m.goal_code = (!found[n].g.own_goal && m.assistant < 32) ? 1 : 0;
    m.figures[0] = narrow(found[n].g.score[0]);
    m.figures[1] = narrow(found[n].g.score[1]);
    // Own goals are given no build-up and keep zero steps.
    if (!found[n].g.own_goal) fill_goal_steps(m);
    const int slice = goal_minute_slice(m.minute);
    std::uint8_t& c = s.slice_entry_count[m.side][slice];
    // The entry stores n, the goal's index in goal_moves, so a slice entry leads back to its full
    // move. The counters start from the cleared summary.
    if (c < kMaxGoals) s.slice_entries[m.side][slice][c++] = GoalSliceEntry{m.scorer, m.goal_code, n};
  }
}

void build_substitutions(MatchSummary& s) {
  for (int side = 0; side < 2; ++side) {
    // The first subs_done requests of the sheet are taken as the substitutions made, at most seven
    // a side.
    const int made = std::min<int>(g_substitution_state.subs_done[side], kMaxSubstitutions);
    s.substitution_count[side] = static_cast<std::uint8_t>(made);
    for (int k = 0; k < made; ++k) {
      const SubstitutionRequest& r = g_team_data.sheets[side].requests[k];
      s.substitutions[side][k] = SubstitutionEntry{r.minute, r.in_slot, r.out_slot};
    }
  }
}

void fill_report(PlayerReport& r, int side, int slot, bool decided) {
  r.side = static_cast<std::uint8_t>(side);
  r.slot = static_cast<std::uint8_t>(slot);
  r.rating = narrow(static_cast<std::int32_t>(player_final_rating(side, slot)));
  r.rating_counter = narrow(player_rated(side, slot, decided));
  // With no match record, the minutes, presence, movement and kind statistics keep the zeros of
  // the fresh report the caller passes in.
  const PlayerMatchRecord* rec = player_match_record(side, slot);
  // The positions are a contract: choose_best_player reads 1, 4, 11, 25 and 26 by number, so
  // moving a value here changes who is picked.
  std::uint8_t* j = r.statistics;
  j[0] = narrow(player_kind_total(side, slot, 7, 0));
  j[1] = narrow(player_type_total(side, slot, 6));
  if (rec) {
    // 255 stands for no minute: no entry counts from 0, and no exit runs to the captured match
    // minute. The stoppage mark is stripped first. A player who entered at 60 and stayed on until
    // 90 gets 30.
    const int on = rec->minute_entered == 255 ? 0 : (rec->minute_entered & 0x7f);
    const int off = rec->minute_left == 255 ? (g_match_statistics.capture.minute & 0x7f) : (rec->minute_left & 0x7f);
    j[2] = narrow(off > on ? off - on : 0);
  }
  j[3] = r.rating;
  for (int t = 0; t <= 5; ++t) j[4 + t] = narrow(player_type_total(side, slot, t));
  j[10] = narrow(player_kind_total(side, slot, 7, 1));
  for (int i = 0; i <= 6; ++i) j[11 + i] = narrow(player_kind_total(side, slot, 1, i));
  for (int i = 0; i <= 2; ++i) j[18 + i] = narrow(player_kind_total(side, slot, 2, i));
  for (int i = 0; i <= 3; ++i) j[21 + i] = narrow(player_kind_total(side, slot, 3, i));
  // Item 1 comes before item 0 here, unlike the runs around it.
  j[25] = narrow(player_kind_total(side, slot, 4, 1));
  j[26] = narrow(player_kind_total(side, slot, 4, 0));
  for (int i = 0; i <= 4; ++i) j[27 + i] = narrow(player_kind_total(side, slot, 5, i));
  for (int i = 0; i <= 2; ++i) j[32 + i] = narrow(player_kind_total(side, slot, 6, i));
  r.has_kind_statistics = rec && rec->kept_goal;
  if (r.has_kind_statistics) {
    // Kind 8 is left out, so from index 8 on the index and the kind differ by one:
    // kind_statistics[8] holds kind 9.
    static constexpr int kKinds[kKindStatistics] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12};
    for (int k = 0; k < kKindStatistics; ++k) r.kind_statistics[k] = narrow(player_kind_total(side, slot, 8, kKinds[k]));
  }
  if (rec) {
    for (int row = 0; row < kPitchRows; ++row)
      for (int col = 0; col < kPitchColumns; ++col) {
        const std::uint32_t v = rec->presence[row * 8 + col];
        // Capped before narrowing, since a larger value would turn negative in 16 bits.
        r.zone_presence[row][col] = static_cast<std::int16_t>(std::min<std::uint32_t>(v, 32767));
      }
    std::int32_t total = 0;
    // Each distance loses its fraction before it is added: 10.7 and 5.6 give 15, not 16.
    for (float d : rec->distance) total += static_cast<std::int32_t>(d);
    r.movement_total = total;
  }
  r.comment = evaluation_comment_index(match_stat_get(side, slot));
}

void build_reports(MatchSummary& s) {
  const bool decided = match_decided();
  for (int side = 0; side < 2; ++side) {
    // Starters plus substitutions made, at most 18. Records with slot 255 are skipped without
    // using up a place.
    const int limit = std::min<int>(kStarterCount + g_substitution_state.subs_done[side], kMaxReports);
    int count = 0;
    for (int k = 0; k < kLineupRecords && count < limit; ++k) {
      const PlayerMatchRecord& rec = g_match_statistics.players[side][k];
      if (rec.slot == 255) continue;
      PlayerReport& r = s.reports[side][count++];
      r = PlayerReport{};
      fill_report(r, side, rec.slot, decided);
    }
    s.report_count[side] = static_cast<std::uint8_t>(count);
    // Team-mates in squad order.
    for (int i = 0; i < count; ++i) {
      PlayerReport& r = s.reports[side][i];
      // All reports of a side get the same partner list, the player himself included, so readers
      // must skip his own slot.
      for (int k = 0; k < kMaxReports; ++k) r.partner_slot[k] = k < count ? s.reports[side][k].slot : kNoPartner;
    }
  }
  // Balls received: each pair of consecutive touches of one side counts for
  // the receiver, by the passer.
  const int pairs = pass_chain_pair_count();
  for (int k = 0; k < pairs; ++k) {
    const std::uint8_t from = pass_chain_passer(k), to = pass_chain_receiver(k);
    // Bit 7 of a touch is the side and the low five bits the slot, so 0x83 is side 1, slot 3.
    // Pairs with a missing touch or a change of side are not passes received.
    if (from == 255 || to == 255 || (from >> 7) != (to >> 7)) continue;
    const int side = to >> 7;
    PlayerReport* receiver = nullptr;
    for (int i = 0; i < s.report_count[side]; ++i)
      if (s.reports[side][i].slot == (to & 0x1f)) receiver = &s.reports[side][i];
    if (!receiver) continue;
    for (int i = 0; i < kMaxReports; ++i)
      if (receiver->partner_slot[i] == (from & 0x1f)) ++receiver->partner_count[i];
  }
  choose_best_player(s);
}

}  // namespace

std::int16_t evaluation_comment_index(std::uint8_t code) {
  // Each table covers one unbroken run of codes and is indexed from the run's first code: 40 reads
  // k38[2], which is 58. A table's length and the bounds in its test below must change together.
  static constexpr std::int16_t k6[] = {69, 72, 74, 79, 81, 83, 84, 85, 87, 88, 89, 94, 95, 96};
  static constexpr std::int16_t k21[] = {86, 82, 80, 70, 73, 75, 68, 71};
  static constexpr std::int16_t k31[] = {7, 1, 2, 5, 3, 6};
  static constexpr std::int16_t k38[] = {8,  4,  58, 59, 56, 57, 60, 62, 61, 63, 65, 64, 78, 77, 76, 67, 66, 97,
                                         90, 92, 93, 91, 53, 54, 55, 47, 48, 49, 50, 51, 52, 44, 43, 46, 45};
  static constexpr std::int16_t k76[] = {16, 17, 19, 18, 20, 23, 21, 22, 25, 26, 24, 9, 10};
  static constexpr std::int16_t k91[] = {27, 28, 29, 33, 31, 30, 32, 11, 12, 13, 14,
                                         15, 35, 34, 36, 38, 37, 39, 40, 41, 42};
  if (code >= 6 && code <= 19) return k6[code - 6];
  if (code >= 21 && code <= 28) return k21[code - 21];
  if (code >= 31 && code <= 36) return k31[code - 31];
  if (code >= 38 && code <= 72) return k38[code - 38];
  if (code >= 76 && code <= 88) return k76[code - 76];
  if (code >= 91 && code <= 111) return k91[code - 91];
  return 0;
}

// A minute of 120 and up without the stoppage mark would make a ninth
// slice; it is kept in the last.
int goal_minute_slice(std::uint8_t minute) {
  // An unmarked 45 gives slice 3, while 45 with the stoppage mark gives 2 and so stays with the
  // period it prolongs. The clamp also catches a marked minute below 15, which would give -1.
  int slice = (minute & 0x7f) / 15;
  if (minute & 0x80) --slice;
  return std::clamp(slice, 0, 7);
}

// First drops trailing steps without an acting player, then cuts the move at the first missing
// point. A step without its start is dropped with those after it; a step lacking only a later
// point is kept as the last.
void trim_goal_steps(GoalMove& m) {
  while (m.steps > 0 && m.step[m.steps - 1].codes[1] == 127) --m.steps;
  for (int k = 0; k < m.steps; ++k) {
    GoalStep& st = m.step[k];
    if (st.points[0][0] < 0.0f) {
      m.steps = static_cast<std::uint8_t>(k);
      return;
    }
    if (st.points[2][0] < 0.0f) {
      // B takes over the missing C, so a reader finds the end absent at either point.
      st.points[1][0] = st.points[2][0];
      st.points[1][1] = st.points[2][1];
      st.codes[3] = 0;
      m.steps = static_cast<std::uint8_t>(k + 1);
      return;
    }
    if (st.points[1][0] < 0.0f) {
      m.steps = static_cast<std::uint8_t>(k + 1);
      return;
    }
  }
}

void choose_best_player(MatchSummary& s) {
  // 255 stays when a side has no report with a rating counter, and best_player may then be 255
  // too.
  std::uint8_t best[2] = {255, 255};
  std::int32_t best_lineup[2] = {0, 0};
  for (int side = 0; side < 2; ++side) {
    int top = -1;
    for (int i = 0; i < s.report_count[side]; ++i) {
      const PlayerReport& r = s.reports[side][i];
      if (r.rating_counter) top = std::max<int>(top, r.rating);
    }
    float best_score = -100.0f;
    for (int i = 0; i < s.report_count[side]; ++i) {
      const PlayerReport& r = s.reports[side][i];
      // Only players level on the side's top rating are compared by score; on equal scores the
      // earlier report keeps the place.
      if (!r.rating_counter || r.rating != top) continue;
      const std::uint8_t* j = r.statistics;
      const std::int32_t lineup = player_performance_points(side, r.slot);
      // With j[4] = 2, j[1] = 1, the other statistics 0 and 3 performance points, the score is 20
      // + 5 + 3 = 28.
      float score = 10.0f * j[4] + 5.0f * j[1] - 20.0f * j[25] - 10.0f * j[26] + 1.5f * j[11] +
                    static_cast<float>(lineup);
      if (r.has_kind_statistics) score += 3.0f * r.kind_statistics[8] - 1.5f;
      if (score > best_score) {
        best_score = score;
        best[side] = r.slot;
        best_lineup[side] = lineup;
      }
    }
  }
  const int g0 = s.team_line[0][0], g1 = s.team_line[1][0];
  int winner;
  // Goals decide first, then shoot-out goals. If still level, side 1 needs its candidate more than
  // 5 performance points ahead: 10 against 15 stays with side 0, 10 against 16 goes to side 1.
  if (g0 != g1) {
    winner = g1 > g0 ? 1 : 0;
  } else {
    const int p0 = side_match_record(0).shootout_goals, p1 = side_match_record(1).shootout_goals;
    if (p0 != p1) winner = p1 > p0 ? 1 : 0;
    else winner = best_lineup[1] - best_lineup[0] > 5 ? 1 : 0;
  }
  s.winner_side = static_cast<std::uint8_t>(winner);
  s.best_player = best[winner];
}

int build_match_summary() {
  MatchSummary& s = g_match_summary;
  if (s.summary_built) return 1;
  for (int id = kFirstFigure; id <= kLastFigure; ++id) clear_fatigue_pair(static_cast<std::uint8_t>(id));
  // Ratings, then codes, then their uniqueness: fill_report reads both the final rating and the
  // settled code, so this must come before the reports.
  compute_final_ratings(1.0f, 6.0f);
  settle_evaluation_codes();
  make_evaluation_codes_unique(match_winner());
  // The builders count on a cleared summary, for one because the slice counters are only ever
  // raised. The flag is set afterwards, since clearing resets it.
  s = MatchSummary{};
  s.summary_built = true;
  build_team_lines(s);
  build_scorers(s, 0);
  build_scorers(s, 1);
  build_event_log(s);
  build_bookings(s);
  build_zone_table(s);
  build_goal_list(s);
  build_substitutions(s);
  build_reports(s);
  return 0;
}

int free_match_summary() {
  if (!g_match_summary.summary_built) return 1;
  g_match_summary = MatchSummary{};
  return 0;
}
