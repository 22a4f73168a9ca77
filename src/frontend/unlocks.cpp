/*
 * Keeps unlock bits and points as little-endian 32-bit words in the system data record, changing
 * each by reading the word, editing it and writing it back. While there is no record, reads give 0
 * and writes do nothing. Awards run as a small state machine over g_award_window:
 * award_points_window is called repeatedly until it returns 1. Its first call already stores the
 * new total, and the later ones only animate the window.
 */
#include "frontend/unlocks.h"

#include <algorithm>
#include <cstring>

#include "frontend/text_format.h"
#include "modes/game_data.h"
#include "platform/byte_order.h"
#include "core/system_values.h"
#include "ui2d/menu_window.h"
#include "ui2d/text_banks.h"

AwardWindow g_award_window;

const std::int16_t kAwardPoints[kAwardCount] = {
    5000, 2500, 3000, 2000, 5000, 8000, 1500, 3000, 3000, 3000, 3000, 3000, 3000, 3000, 1500, 1500, 1500,
    1500, 50,   10,   50,   100,  200,  400,  10,   50,   100,  200,  400,  10,   50,   100,  200,  400,
    10,   50,   100,  200,  400,  10,   50,   100,  200,  400,  10,   50,   100,  200,  400,  10,   50,
    100,  200,  400,  10,   50,   100,  200,  400,  1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000,
    2000, 2000, 2000, 2000, 2000, 2000, 4000, 0};

namespace {

constexpr float kAwardStopX = 136.0f;
constexpr int kAwardLayer = 9;

std::uint32_t read_word(std::size_t offset) {
  const std::uint8_t* r = system_data();
  return r ? plat::load_u32_le(r + offset) : 0;
}

void write_word(std::size_t offset, std::uint32_t v) {
  if (std::uint8_t* r = system_data()) plat::store_u32_le(r + offset, v);
}

void compose(std::int32_t value) {
  const char* unit = get_text(kPointsText);
  format_bank_text(g_award_window.line, sizeof g_award_window.line, "%d %s",
                   {format_int(value), format_str(unit ? unit : "")});
}

void show_line(MenuWindow* w) {
  ContentRef ref;
  ref.kind = kContentString;
  ref.string = g_award_window.line;
  window_set_item_text(w, 1, 0, &ref);
}

}  // namespace

int feature_unlocked(int flag) {
  if (flag < 0 || flag >= kFeatureFlags) return 0;
  // The flag number is not the bit number; kFeatureBit translates it, and the range check above
  // protects that table.
  return (read_word(sysrec::kFeatureFlags) >> kFeatureBit[flag]) & 1;
}

void set_feature_flag(int flag, int value) {
  if (flag < 0 || flag >= kFeatureFlags) return;
  const std::uint32_t bit = 1u << kFeatureBit[flag];
  std::uint32_t w = read_word(sysrec::kFeatureFlags);
  // Only the lowest bit of value counts, so 2 clears the flag.
  w = (value & 1) ? (w | bit) : (w & ~bit);
  write_word(sysrec::kFeatureFlags, w);
}

void unlock_item(int item) {
  if (item < 0 || item >= kItemBits) return;
  // Item 37 lies in the second word, 4 bytes on, at bit 5.
  const std::size_t at = sysrec::kItemSets + 4 * static_cast<std::size_t>(item / 32);
  write_word(at, read_word(at) | (1u << (item % 32)));
}

int item_unlocked(int item) {
  if (item < 0 || item >= kItemBits) return 0;
  return (read_word(sysrec::kItemSets + 4 * static_cast<std::size_t>(item / 32)) >> (item % 32)) & 1;
}

void unlock_hidden_team(int team_id) {
  if (team_id < kFirstHiddenTeam || team_id > kLastHiddenTeam) return;
  // Team 57 has bit 0 and team 63 bit 6.
  write_word(sysrec::kHiddenTeamBits, read_word(sysrec::kHiddenTeamBits) | (1u << (team_id - kFirstHiddenTeam)));
}

int hidden_team_unlocked(int team_id) {
  if (team_id < kFirstHiddenTeam || team_id > kLastHiddenTeam) return 0;
  return (read_word(sysrec::kHiddenTeamBits) >> (team_id - kFirstHiddenTeam)) & 1;
}

std::int32_t points() { return static_cast<std::int32_t>(read_word(sysrec::kPoints)); }

void set_points(std::int32_t v) { write_word(sysrec::kPoints, static_cast<std::uint32_t>(std::clamp(v, 0, kPointsCap))); }

int award_points_window(int award, const float rect[4]) {
  AwardWindow& a = g_award_window;
  if (a.stage == 0) {
    if (rect) a.x = rect[0], a.y = rect[1], a.w = rect[2], a.h = rect[3];
    // Ends at once with nothing credited when there is no valid award or the points are already at
    // the cap. The range check also guards the index into kAwardPoints.
    if (award < 0 || award >= kNoAward || points() >= kPointsCap) return 1;
    // The stored count is bounded before use: a record from outside may hold
    // anything.
    a.old_points = std::clamp(points(), 0, kPointsCap);
    // The sum may pass the cap, and set_points brings it back: 99000 plus 5000 is stored as 99999.
    const std::int32_t sum = a.old_points + kAwardPoints[award];
    if (read_word(sysrec::kShopPositionB) == 0) {
      set_points(sum);
      return 1;
    }
    // The line is composed from the old total first; the new one is read back through points()
    // when the line changes. As the sum is stored now, closing the window early loses no points.
    compose(a.old_points);
    set_points(sum);
    a.window = window_create_default();
    MenuWindowContent content;
    content.lines[0].kind = kContentString;
    content.lines[0].string = a.line;
    const float at[4] = {a.x, a.y, a.w, a.h};
    window_set_rect(a.window, at);
    window_set_layer(a.window, kAwardLayer);
    window_show_contents_now(a.window, &content);
    a.stage = 1;
    a.counter = 0;
    return 0;
  }
  const int n = frames_per_second();
  // Slides the window left by 10 a call and stops exactly at 136: from 200 it takes seven calls,
  // the last one moving only 4. A window that starts at or left of 136 stays put.
  if (a.counter <= n && a.x > kAwardStopX) {
    a.x = std::max(a.x - 10.0f, kAwardStopX);
    window_move(a.window, a.x, a.y);
  }
  // At 60 frames per second the new total appears at count 120 and the window closes at count 300.
  if (a.counter == 2 * n) {
    compose(points());
    show_line(a.window);
  }
  if (a.counter >= 5 * n) {
    close_award_window();
    return 1;
  }
  ++a.counter;
  window_update(a.window);
  return 0;
}

void close_award_window() {
  AwardWindow& a = g_award_window;
  // The release must come before the reset, which clears the pointer. The reset also zeroes the
  // stored rectangle, so the next award has to pass its own.
  window_release(a.window);
  a = AwardWindow{};
}

void reset_award_window() {
  g_award_window = AwardWindow{};
}
