/*
 * Condenses the finished match summary into two compact records, one for the match and one with a
 * block of packed bits per reported player. Both builders read g_match_summary, so it has to be
 * filled before they run. The match record is also flattened to bytes and summed, while the player
 * blocks are read back through the block functions. Writer and reader share one field table, and
 * the zone maps go through rank_levels into three bit planes that block_zone_levels joins again.
 */
#include "presentation/result/match_report.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "match/core/event_log.h"
#include "match/core/match_scores.h"
#include "match/core/player_match_records.h"
#include "match/core/team_sheet.h"
#include "presentation/result/match_summary.h"

MatchReportRecord g_match_report;
PlayerReportBlocks g_player_blocks;

namespace {

// Where statistic j of a report goes in a block: word, first bit, width.
struct BlockField {
  std::int8_t j;
  std::uint8_t word, shift, width;
};
// Bits 0..4 and 12..15 of word 0 are not listed, because build_player_blocks puts the rating code
// and group mark there itself. Rows must not overlap those bits or each other. The rows for
// statistics 2, 25 and 26 are also read by fixed shifts in block_minutes and block_card_code, so
// moving them means changing those too.
constexpr BlockField kBlockFields[] = {
    {10, 0, 16, 12}, {4, 1, 0, 7},    {5, 1, 7, 12},   {6, 1, 19, 6},   {8, 1, 25, 6},   {7, 2, 0, 10},
    {9, 2, 10, 10},  {1, 2, 20, 7},   {11, 3, 0, 8},   {12, 3, 8, 7},   {13, 3, 15, 6},  {14, 3, 21, 7},
    {15, 4, 0, 6},   {16, 4, 6, 8},   {17, 4, 14, 8},  {18, 4, 22, 8},  {20, 5, 0, 10},  {19, 5, 10, 7},
    {21, 5, 17, 7},  {22, 5, 24, 7},  {23, 6, 0, 7},   {24, 6, 7, 4},   {25, 6, 11, 1},  {26, 6, 12, 3},
    {33, 6, 15, 7},  {34, 6, 22, 7},  {28, 7, 0, 7},   {29, 7, 7, 6},   {30, 7, 13, 6},  {31, 7, 19, 5},
    {0, 7, 24, 7},   {2, 0, 5, 7},
};
// The width must stay below 32, as a shift by the full word size is undefined.
constexpr std::uint32_t mask(int width) { return (1u << width) - 1u; }
void put(std::uint32_t& word, int shift, int width, std::uint32_t v) {
  // Clears the field before writing it, and cuts a value that is too wide instead of letting it
  // spill into its neighbour: 130 in a 7-bit field is stored as 2.
  word = (word & ~(mask(width) << shift)) | ((v & mask(width)) << shift);
}
const BlockField* field_of(int j) {
  for (const BlockField& f : kBlockFields)
    if (f.j == j) return &f;
  return nullptr;
}

constexpr int kBlockKinds[8] = {2, 3, 5, 6, 7, 8, 10, 11};

template <class T, std::size_t N>
void append(std::uint8_t*& p, const T (&a)[N]) {
  std::memcpy(p, a, sizeof a);
  p += sizeof a;
}

}  // namespace

// The order of these calls is the byte layout. byte_sum is left out, so the sum never includes
// itself.
void report_record_bytes(const MatchReportRecord& r, std::uint8_t out[kReportRecordBytes]) {
  std::uint8_t* p = out;
  append(p, r.team_figures);
  *p++ = r.possession;
  append(p, r.scorer_count);
  append(p, r.scorer_order);
  append(p, r.scorer_slot);
  append(p, r.scorer_goals);
  append(p, r.goal_minutes);
  *p++ = r.event_count;
  append(p, r.events);
  append(p, r.card_count);
  append(p, r.cards);
  append(p, r.slice_possession);
  append(p, r.row_shares);
  append(p, r.cell_times);
  append(p, r.spare);
}
// Only team_figures is measured here; the other terms are written-out sizes and must be changed by
// hand together with the record.
static_assert(sizeof(MatchReportRecord::team_figures) + 1 + 2 + 3 * 36 + 360 + 1 + 300 + 2 + 150 + 16 + 96 + 384 + 2 ==
              kReportRecordBytes);

std::uint32_t build_match_report() {
  MatchReportRecord& r = g_match_report;
  const MatchSummary& s = g_match_summary;
  // With a result of 1 the record keeps its earlier contents, and only the sum is taken again.
  if (side_player_shortage() != 1) {
    static constexpr int kFigureValues[9] = {5, 6, 7, 9, 8, 10, 11, 13, 12};
    for (int f = 0; f < 9; ++f)
      for (int side = 0; side < 2; ++side)
        r.team_figures[f][side] = static_cast<std::uint8_t>(s.team_line[side][kFigureValues[f]]);
    r.possession = static_cast<std::uint8_t>(s.team_line[0][14]);
    for (int side = 0; side < 2; ++side) {
      const ScorerList& list = s.scorers[side];
      const int count = std::min<int>(list.count, kReportScorers);
      r.scorer_count[side] = static_cast<std::uint8_t>(count);
      for (int i = 0; i < count; ++i) {
        const ScorerEntry& e = list.entries[i];
        // Goals past the cap are dropped together with their minutes, which keeps the copy below
        // inside the array.
        const int goals = std::clamp<int>(e.goals, 0, kReportScorerGoals);
        r.scorer_order[side][i] = e.order;
        r.scorer_slot[side][i] = e.slot;
        r.scorer_goals[side][i] = static_cast<std::uint8_t>(goals);
        for (int g = 0; g < goals; ++g) r.goal_minutes[side][i][g] = e.minutes[g];
      }
    }
    const int events = std::clamp<int>(s.event_count, 0, kReportEvents);
    r.event_count = static_cast<std::uint8_t>(events);
    for (int i = 0; i < events; ++i) {
      const std::uint32_t d = s.events[i];
      r.events[i][0] = static_cast<std::uint8_t>(d >> 24);
      r.events[i][1] = static_cast<std::uint8_t>(d >> 16);
      // Bits 8..14 of the event word fill the low seven bits and bit 0 becomes the top one:
      // 0x2d070301 is stored as 2d 07 83.
      r.events[i][2] = static_cast<std::uint8_t>(((d >> 8) & 0x7f) | ((d & 1) << 7));
    }
    for (int side = 0; side < 2; ++side) {
      const int count = std::min<int>(s.booking_count[side], kReportCards);
      r.card_count[side] = static_cast<std::uint8_t>(count);
      for (int i = 0; i < count; ++i) {
        const BookingEntry& b = s.bookings[side][i];
        r.cards[side][i][0] = b.minute;
        r.cards[side][i][1] = b.code;
        r.cards[side][i][2] = b.slot;
      }
    }
    for (int slice = 0; slice < 8; ++slice) {
      r.slice_possession[0][slice] = static_cast<std::uint8_t>(s.zone_table[96 + slice]);
      r.slice_possession[1][slice] = static_cast<std::uint8_t>(s.zone_table[104 + slice]);
      for (int row = 0; row < 6; ++row) {
        r.row_shares[0][slice][row] = static_cast<std::uint8_t>(s.zone_table[slice * 6 + row]);
        r.row_shares[1][slice][row] = static_cast<std::uint8_t>(s.zone_table[48 + slice * 6 + row]);
        // The summary counts cells along the rows, the report down the columns: row 1, column 2 is
        // cell 10 there and cell 13 here.
        for (int col = 0; col < 8; ++col)
          r.cell_times[slice][row + 6 * col] = static_cast<std::uint8_t>(s.zone_table[114 + slice * 48 + row * 8 + col]);
      }
    }
  }
  std::uint8_t bytes[kReportRecordBytes];
  report_record_bytes(r, bytes);
  std::uint32_t sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  r.byte_sum = sum;
  return sum;
}

// Grades each value 4 down to 1 by its rank among the nonzero ones, and 0 for zero. Values must
// not be negative. For 9, 5, 5, 2 and zeros, n is 4: 9 gets 4, both 5s get 3 because find stops at
// the first equal entry, and 2 gets 1. With all zeros n is 0 and the k < n test avoids the
// division.
void rank_levels(const std::int32_t values[48], std::uint8_t out[48]) {
  std::int32_t sorted[48];
  std::copy(values, values + 48, sorted);
  std::sort(sorted, sorted + 48, std::greater<>());
  int n = 48;
  for (int k = 0; k < 48; ++k)
    if (sorted[k] == 0) {
      n = k;
      break;
    }
  for (int c = 0; c < 48; ++c) {
    const int k = static_cast<int>(std::find(sorted, sorted + 48, values[c]) - sorted);
    const int level = k < n ? (4 * k) / n : 4;
    out[c] = static_cast<std::uint8_t>(4 - level);
  }
}

void zone_map_bits(int side, int report, int map, std::uint8_t out[18]) {
  std::int32_t values[48] = {};
  const PlayerReport& rep = g_match_summary.reports[side & 1][report];
  if (map == 2) {
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 8; ++c) values[r * 8 + c] = rep.zone_presence[r][c];
  } else if (const PlayerMatchRecord* rec = player_match_record(side & 1, rep.slot)) {
    // Each word holds eight 4-bit counters, so the cap keeps the shift within 32 bits. With n = 2,
    // 0x35 adds 5 + 3.
    const int n = std::min<int>(match_option_byte(), 8);
    for (int cell = 0; cell < 48; ++cell) {
      const std::uint32_t word = map == 0 ? rec->presence[cell] : rec->on_ball[cell];
      for (int f = 0; f < n; ++f) values[cell] += static_cast<std::int32_t>((word >> (4 * f)) & 0xf);
    }
  }
  std::uint8_t codes[48];
  rank_levels(values, codes);
  // Plane 0 holds the 4s bit of each level, plane 1 the 2s and plane 2 the 1s, so level 3 sets its
  // column's bit in planes 1 and 2.
  static constexpr std::uint8_t kPlaneMasks[3] = {4, 2, 1};
  for (int p = 0; p < 3; ++p)
    for (int r = 0; r < 6; ++r) {
      std::uint8_t bits = 0;
      for (int c = 0; c < 8; ++c)
        if (codes[r * 8 + c] & kPlaneMasks[p]) bits = static_cast<std::uint8_t>(bits | (1u << c));
      out[p * 6 + r] = bits;
    }
}

void block_zone_levels(const PlayerBlock& b, int map, std::uint8_t out[48]) {
  // A map number outside 0..2 reads map 0.
  const std::uint8_t* planes = b.zone_maps[map >= 0 && map < 3 ? map : 0];
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 8; ++c) {
      const auto bit = [&](int p) { return (planes[p * 6 + r] >> c) & 1; };
      const int code = 4 * bit(0) + 2 * bit(1) + bit(2);
      // rank_levels gives nothing above 4, so codes 5..7 read as 0.
      out[r * 8 + c] = static_cast<std::uint8_t>(code > 4 ? 0 : code);
    }
}

void build_player_blocks() {
  PlayerReportBlocks& b = g_player_blocks;
  b = PlayerReportBlocks{};
  if (side_player_shortage() == 1) {
    // The mark goes into side 0's count alone; everything else stays at its defaults.
    b.player_count[0] = kNoReports;
    return;
  }
  const MatchSummary& s = g_match_summary;
  for (int side = 0; side < 2; ++side) {
    const int count = std::min<int>(s.report_count[side], kReportPlayers);
    b.player_count[side] = static_cast<std::uint8_t>(count);
    for (int i = 0; i < count; ++i) {
      const PlayerReport& rep = s.reports[side][i];
      PlayerBlock& blk = b.blocks[side][i];
      b.slots[side][i] = rep.slot;
      // A rating counts only if both it and its counter are nonzero.
      const std::uint32_t code = rep.rating && rep.rating_counter ? rep.rating : kNoRatingCode;
      put(blk.words[0], 0, 5, code);
      put(blk.words[0], 12, 4, player_line(side, rep.slot) & 3u);
      for (const BlockField& f : kBlockFields) put(blk.words[f.word], f.shift, f.width, rep.statistics[f.j]);
      // Tests the same seven bits that the block stores for statistic 0, so movement is 0 whenever
      // that field reads 0.
      blk.movement = (rep.statistics[0] & 0x7f) ? static_cast<float>(rep.movement_total) : 0.0f;
      for (int k = 0; k < 8; ++k)
        blk.kind_statistics[k] = rep.has_kind_statistics ? rep.kind_statistics[kBlockKinds[k]] : kNoKindStatistic;
      for (int m = 0; m < 3; ++m) zone_map_bits(side, i, m, blk.zone_maps[m]);
    }
  }
}

int block_rating_code(const PlayerBlock& b) { return static_cast<int>(b.words[0] & 0x1f); }
int block_minutes(const PlayerBlock& b) { return static_cast<int>((b.words[0] >> 5) & 0x7f); }
int block_group_mark(const PlayerBlock& b) { return static_cast<int>((b.words[0] >> 12) & 0xf); }

// The order of the tests decides: two cautions give 1 even if bit 11 is set, bit 11 gives 2 even
// with one caution, and a single caution alone gives 0.
int block_card_code(const PlayerBlock& b) {
  const std::uint32_t cautions = (b.words[6] >> 12) & 7;
  if (cautions == 2) return 1;
  if (b.words[6] & (1u << 11)) return 2;
  if (cautions == 1) return 0;
  return -1;
}

std::uint32_t block_statistic(const PlayerBlock& b, int j) {
  const BlockField* f = field_of(j);
  // A statistic without a row, such as 3, reads as 0, just like a stored zero.
  return f ? (b.words[f->word] >> f->shift) & mask(f->width) : 0;
}
