/*
 * Resets one match's statistics, turns minutes and pitch positions into table indexes, and keeps
 * the ring of match events. The conversions touch no shared state; the rest works on
 * g_match_statistics. Events enter at capture.ring_head, and clear_event_ring empties the entries
 * without moving that head.
 */
#include "match/core/match_statistics.h"
#include "match/core/pitch.h"

#include <cmath>

void reset_match_record(MatchStatistics& area) {
  area = MatchStatistics{};
  // Zero is a valid record index, so an unused entry needs 255 instead of the zero set above.
  for (auto& team : area.lineup_index)
    for (auto& b : team) b = 255;
  for (auto& team : area.lineup_player_id)
    for (auto& b : team) b = 255;
}

void reset_statistics_area() { reset_match_record(g_match_statistics); }

void note_lineup_changed() { g_match_statistics.capture.lineup_changed = 1; }

int period_slice(std::uint8_t minute_byte) {
  // Minute 45 gives slice 3, or 2 with bit 7 set. Minute 0 with bit 7 gives -1, hence the lower
  // clamp.
  int s = (minute_byte & 0x7f) / 15;
  if (minute_byte & 0x80) --s;
  // Minute 120 always counts as added time: slice 7.
  if (s < 0) s = 0;
  if (s > 7) s = 7;
  return s;
}

void period_selector_range(int selector, int& first, int& end) {
  switch (selector) {
    case 8:
      first = 0, end = 3;
      return;
    case 9:
      first = 3, end = 6;
      return;
    case 10:
      first = 0, end = 8;
      return;
    default:
      first = selector, end = selector + 1;
      return;
  }
}

int stat_zone_column(float x) {
  const float v = x + kGoalLineX;
  if (v < 0.0f) return 0;
  if (v >= 2.0f * kGoalLineX) return 7;
  const int c = static_cast<int>(std::floor(v / kStatColumnWidth));
  return c > 7 ? 7 : c;
}

int stat_zone_row(float z) {
  const float v = z + kTouchLineZ;
  if (v < 0.0f) return 0;
  if (v >= 2.0f * kTouchLineZ) return 5;
  const int r = static_cast<int>(std::floor(v / kStatRowHeight));
  return r > 5 ? 5 : r;
}

// Rounds to a grid of 301 columns by 201 rows. Clamping after the mirroring keeps the largest
// index at 300 + 200 * 301 = 60500, which fits 16 bits.
std::uint16_t fine_zone_index(float x, float z, bool other_team) {
  int column = static_cast<int>(std::floor((x + kGoalLineX) * 0.011139993f + 0.5f));
  int row = static_cast<int>(std::floor((z + kTouchLineZ) * 0.011456066f + 0.5f));
  if (other_team) {
    column = 300 - column;
    row = 200 - row;
  }
  column = column < 0 ? 0 : (column > 300 ? 300 : column);
  row = row < 0 ? 0 : (row > 200 ? 200 : row);
  return static_cast<std::uint16_t>(column + row * 301);
}

void fine_zone_position(std::uint16_t index, float& x, float& z) {
  x = (static_cast<float>(index % 301) / 150.0f - 1.0f) * kGoalLineX;
  z = (static_cast<float>(index / 301) * 0.01f - 1.0f) * kTouchLineZ;
}

MatchEvent* event_ring_entry(std::uint32_t i) {
  const std::uint16_t k = static_cast<std::uint16_t>(i);
  if (k >= kEventRingSize) return nullptr;
  return &g_match_statistics.ring[k];
}

// With the head at 100 the modulo yields entry 0, so the reference stays inside the ring.
MatchEvent& next_event_ring_entry() {
  return g_match_statistics.ring[g_match_statistics.capture.ring_head % kEventRingSize];
}

void clear_event_ring() {
  for (MatchEvent& e : g_match_statistics.ring) e = MatchEvent{};
}

bool push_match_event(const MatchEvent& e) {
  CaptureState& c = g_match_statistics.capture;
  if (c.ring_head >= kEventRingSize) return false;
  g_match_statistics.ring[c.ring_head] = e;
  // The wrap takes 99 to 0, so pushing never brings the head to the suspending value 100.
  c.ring_head = static_cast<std::uint16_t>((c.ring_head + 1) % kEventRingSize);
  c.last_category = e.category;
  c.last_team = e.team;
  return true;
}
