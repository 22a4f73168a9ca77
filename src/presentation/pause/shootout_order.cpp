/*
 * Runs the panel on which both sides arrange their penalty kickers, as a small state machine per
 * side stepped from shootout_panel_step. Request bits drive it: an open request builds the panel
 * at the next step, each step feeds pad input to both sides, and the active bit drops once both
 * are ready. The panel stays built until a close request is stepped. The order is edited directly
 * in the shared team sheets, so it outlives the panel, while cursors and states are cleared with
 * it. Call reset_shootout_panel first, since it fills the kicker order and the labels.
 */
#include "presentation/pause/shootout_order.h"

#include <algorithm>

#include "core/fade.h"
#include "core/system_values.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/core/match_rules.h"
#include "match/core/match_statistics.h"
#include "presentation/hud_core.h"
#include "presentation/pause_control.h"
#include "shell/console/pad_library.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"

ShootoutOrderPanel g_shootout_order;

namespace {

constexpr int kKeeperPosition = 0;
// The panel's fade in, at the speed of the match flow's fades.
constexpr int kOrderFadeSpeed = 16;

// The title and the tag lines by text language; a tag line begins with the
// button-glyph tag of the button it names.
constexpr const char* kLabels[7][4] = {
    {"P.K.", "\x11kb Exit", "\x11kb Reconfigure", "\x11ka Begin PK"},
    {"PEN.", "\x11kb Sortie", "\x11kb Reconfigurer", "\x11ka Commencer P\xc3\xa9n."},
    {"EMS", "\x11kb Ende", "\x11kb Rekonfigurieren", "\x11ka 11m starten."},
    {"Rigori", "\x11kb Esci.", "\x11kb Riconfigura", "\x11ka Inizia Rigori"},
    {"LP", "\x11kb Salir", "\x11kb Reconfigurar", "\x11ka Inicio Penal"},
    {"PK", "\x11kb Exit", "\x11kb Reconfigure (\x11kb)", "\x11ka PK"},
    {"P.K.", "\x11kb Exit", "\x11kb Reconfigure", "\x11ka Begin PK"},
};

// This choice changes several rules together. In this play mode the kick rows stay at eleven
// whatever the attendance, the list is as long as the number of available squad players, and the
// cursor stops at the ends. Otherwise the list has eleven rows, the cursor wraps and absent
// starters reduce the kick rows.
bool shootout_mode() { return g_match_settings.play_mode == kPlayModeShootout; }

// The order entries of the eleven kick on the team sheet. The entries
// beyond them are never exchanged (a swap there exchanges squad slots on
// the sheet), so entry k of those stays sheet position k.
std::uint8_t& order_entry(int side, int row) {
  return g_team_data.sheets[side & 1].kicker_order[static_cast<std::size_t>(std::clamp(row, 0, kStarterCount - 1))];
}
// Row 0 starts with sheet position 10 and the last row with position 0, the goalkeeper. Each sheet
// position appears once, and the later reordering and swaps only exchange or shift entries, so
// that stays true.
constexpr std::uint8_t kFirstKickerOrder[kStarterCount] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};

// Goes through two tables: the sheet position gives a squad slot, and the slot gives the player. A
// position outside the sheet or a slot outside the squad gives null, which on_sheet reports as
// false.
const SquadPlayer* player_at_position(int side, int position) {
  if (position < 0 || position >= kSheetSlots) return nullptr;
  const std::uint8_t slot = g_team_data.sheets[side & 1].line_up[static_cast<std::size_t>(position)];
  return slot < kSquadSize ? &g_team_data.squads[side & 1][slot] : nullptr;
}

bool on_sheet(int side, int position) {
  const SquadPlayer* p = player_at_position(side, position);
  return p && p->on_sheet;
}

int present_starters(int side) {
  int n = 0;
  for (int k = 0; k < kStarterCount; ++k) n += on_sheet(side, k) ? 1 : 0;
  return n;
}

int available_players(int side) {
  int n = 0;
  for (const SquadPlayer& p : g_team_data.squads[side & 1]) n += p.missing == 0 ? 1 : 0;
  return n;
}

// Fewer kickers than eleven: the absent starters go behind the present
// ones and the goalkeeper to the last place among those who kick.
void order_present_first(int side, int kickers) {
  std::uint8_t present[kStarterCount], absent[kStarterCount];
  int np = 0, na = 0;
  // Splitting into two lists and writing them back one after the other keeps the relative order
  // within the present and the absent starters.
  for (int k = 0; k < kStarterCount; ++k) {
    const std::uint8_t position = order_entry(side, k);
    if (on_sheet(side, position)) present[np++] = position;
    else absent[na++] = position;
  }
  for (int k = 0; k < np; ++k) order_entry(side, k) = present[k];
  for (int k = 0; k < na; ++k) order_entry(side, np + k) = absent[k];
  // The goalkeeper is taken out and the rows between are shifted by one to close the gap. With 9
  // kickers and the first order 10, 9, ... 0 fully present, he moves from row 10 to row 8, and
  // positions 2 and 1 slide to rows 9 and 10. The clamp keeps the target row valid when the count
  // is 0.
  const int last = std::clamp(kickers, 1, kStarterCount) - 1;
  for (int k = 0; k < kStarterCount; ++k) {
    if (order_entry(side, k) != kKeeperPosition) continue;
    for (int j = k; j < last; ++j) order_entry(side, j) = order_entry(side, j + 1);
    for (int j = k; j > last; --j) order_entry(side, j) = order_entry(side, j - 1);
    order_entry(side, last) = kKeeperPosition;
    break;
  }
}

void build_panel() {
  ShootoutOrderPanel& p = g_shootout_order;
  // Needed before the loop, because both sides are ordered against the same number of kickers.
  p.kick_rows = kick_rows();
  for (int side = 0; side < 2; ++side) {
    OrderSide& s = p.sides[side];
    s = OrderSide{};
    s.pad = static_cast<std::uint8_t>(side_pad(side));
    if (p.kick_rows < kStarterCount) order_present_first(side, p.kick_rows);
    s.rows = shootout_mode() ? available_players(side) : kStarterCount;
  }
  p.built = 1;
  build_order_panel_sprites();
  // The kick-off preparation left the screen black; a person ordering his
  // kickers must see the panel, so it fades in (the match flow fades out
  // again before the first kick). Two computer sides are ready at once and
  // the screen stays black.
  if (p.sides[0].pad < kOrderNoPad || p.sides[1].pad < kOrderNoPad) request_screen_fade(kFadeKindIn, kOrderFadeSpeed);
}

void enter(OrderSide& s, std::uint8_t state) {
  // The first choice only has meaning while a partner is being picked, so leaving that state by a
  // swap or by going back clears it.
  if (s.state == kOrderSwapWith && state != kOrderSwapWith) s.first_choice = kOrderNoChoice;
  s.state = state;
  // Zero makes the next step run the entry part of the new state once.
  s.state_entered = 0;
}

void move_cursor(OrderSide& s, int d) {
  if (s.rows <= 0) return;
  int c = s.cursor + d;
  if (shootout_mode()) c = std::clamp(c, 0, s.rows - 1);
  else c = (c % s.rows + s.rows) % s.rows;
  // A cursor held at the end of a clamped list leaves here, so no sound plays.
  if (c == s.cursor) return;
  s.cursor = c;
  // The window scrolls just far enough to hold the cursor, which also covers a wrap from one end
  // to the other.
  if (s.cursor < s.first_row) s.first_row = s.cursor;
  if (s.cursor >= s.first_row + kOrderShownRows) s.first_row = s.cursor - kOrderShownRows + 1;
  SD_call(kSoundMenuCursor);
}

}  // namespace

std::uint32_t order_move_word(std::uint32_t repeat, bool stick_up, bool stick_down) {
  return repeat | (stick_up ? kOrderRepeatUp : 0) | (stick_down ? kOrderRepeatDown : 0);
}

namespace {

void move_by_pad(OrderSide& s, std::uint32_t repeat) {
  // Down wins when both directions are set, so a step moves the cursor by one row at most.
  if (repeat & kOrderRepeatDown) move_cursor(s, 1);
  else if (repeat & kOrderRepeatUp) move_cursor(s, -1);
}

// Swaps the kicker of the cursor row with the first choice; false when
// refused.
bool swap_rows(int side, int a, int b) {
  // Confirming the same row counts as success, which returns the side to choosing with nothing
  // exchanged.
  if (a == b) return true;
  const int pa = order_row_position(side, a), pb = order_row_position(side, b);
  if (!on_sheet(side, pa) || !on_sheet(side, pb)) return false;
  // A row past the eleventh has no order entry, so the players trade places on the sheet instead.
  // Swapping row 2, holding position 8, with row 13 exchanges line_up 8 and 13; row 2 still names
  // position 8, now filled by the other player.
  if (a >= kStarterCount || b >= kStarterCount) {
    if (pa >= kSheetSlots || pb >= kSheetSlots) return false;
    TeamSheet& sheet = g_team_data.sheets[side & 1];
    std::swap(sheet.line_up[static_cast<std::size_t>(pa)], sheet.line_up[static_cast<std::size_t>(pb)]);
    note_lineup_changed();
    return true;
  }
  const int rows = g_shootout_order.kick_rows;
  // The goalkeeper must stay among those who kick. With 9 kick rows, exchanging him from row 8
  // with row 9 is refused, while row 3 is allowed.
  if ((pa == kKeeperPosition && b >= rows) || (pb == kKeeperPosition && a >= rows)) return false;
  std::swap(order_entry(side, a), order_entry(side, b));
  return true;
}

}  // namespace

int order_row_position(int side, int row) { return row < kStarterCount ? order_entry(side, row) : row; }

int side_pad(int side) {
  const int pad = first_pad_of_side(side & 1);
  return pad >= 0 && pad < kOrderNoPad ? pad : kOrderNoPad;
}

int kick_rows() {
  if (shootout_mode()) return kStarterCount;
  // The smaller attendance counts for both sides, so they have equal numbers of kickers: 11
  // against 9 gives 9.
  return std::min(present_starters(0), present_starters(1));
}

// Assigning the whole word drops an earlier close or active bit. The close request adds its bits
// instead, and as the step tests close first, it wins over an open still pending.
void request_shootout_order_open() { g_shootout_order.request = kOrderPending | kOrderOpen; }
void request_shootout_order_close() { g_shootout_order.request |= kOrderPending | kOrderClose; }
bool shootout_order_active() { return (g_shootout_order.request & kOrderActive) != 0; }
bool shootout_order_waiting() {
  const std::uint32_t r = g_shootout_order.request;
  // Pending alone is not enough: it stays set after both sides are ready, when the active bit has
  // gone and the wait is over.
  return (g_hud.flags & kHudActive) && (r & kOrderPending) && (r & (kOrderOpen | kOrderActive));
}

void shootout_order_side_step(int side, std::uint32_t repeat, std::uint32_t pressed) {
  OrderSide& s = g_shootout_order.sides[side & 1];
  // A side without a pad is ready at once, so it does not hold up the other.
  if (s.pad >= kOrderNoPad) {
    s.state = kOrderReady;
    return;
  }
  switch (s.state) {
    case kOrderChoose:
      if (!s.state_entered) {
        s.state_entered = 1;
        // Set on entry because finishing hides the cursor, and a side that comes back to reorder
        // needs it again.
        s.cursor_shown = 1;
      }
      move_by_pad(s, repeat);
      if (pressed & kOrderButtonA) {
        SD_call(kSoundMenuDecide);
        enter(s, kOrderSwapWith);
      } else if (pressed & kOrderButtonB) {
        SD_call(kSoundMenuBack);
        s.cursor = s.first_row = 0;
        s.cursor_shown = 0;
        s.tag_line = 1;
        enter(s, kOrderFinished);
      }
      return;
    case kOrderSwapWith:
      if (!s.state_entered) {
        s.state_entered = 1;
        // Latched before the pad can move the cursor in this step, so it is still the row that was
        // confirmed.
        s.first_choice = static_cast<std::uint8_t>(s.cursor);
      }
      move_by_pad(s, repeat);
      if (pressed & kOrderButtonB) {
        SD_call(kSoundMenuBack);
        enter(s, kOrderChoose);
      } else if (pressed & kOrderButtonA) {
        if (!swap_rows(side, s.cursor, s.first_choice)) {
          SD_call(kSoundMenuRefused);
          // After a refusal the state and the first choice stay, so another partner can be picked.
          return;
        }
        SD_call(kSoundMenuDecide);
        enter(s, kOrderChoose);
      }
      return;
    case kOrderFinished:
      if (pressed & kOrderButtonB) {
        SD_call(kSoundMenuBack);
        s.tag_line = 0;
        enter(s, kOrderChoose);
      } else if (pressed & kOrderButtonA) {
        SD_call(kSoundMenuDecide);
        const OrderSide& other = g_shootout_order.sides[(side & 1) ^ 1];
        // The line differs by whether this side still has to wait for the other one.
        s.tag_line = other.state == kOrderReady ? 0 : 3;
        enter(s, kOrderReady);
      }
      return;
    default:
      // A side that goes back from ready reorders under the second line
      // until it has finished again.
      if (pressed & kOrderButtonB) {
        SD_call(kSoundMenuBack);
        s.tag_line = 2;
        enter(s, kOrderChoose);
      }
      return;
  }
}

void shootout_panel_step() {
  ShootoutOrderPanel& p = g_shootout_order;
  if (!(p.request & kOrderPending)) return;
  if (p.request & kOrderClose) {
    if (p.built) free_shootout_panel();
    p.request &= ~(kOrderOpen | kOrderClose | kOrderPending | kOrderActive);
    return;
  }
  if (p.request & kOrderOpen) {
    // An open request on a panel already built keeps it, with its cursors and side states.
    if (!p.built) build_panel();
    p.request &= ~kOrderOpen;
    p.request |= kOrderActive;
  }
  if (!(p.request & kOrderActive)) return;
  for (int side = 0; side < 2; ++side) {
    const int pad = p.sides[side].pad;
    const std::uint32_t repeat =
        pad < kOrderNoPad ? order_move_word(pad_repeat(pad), pad_input_repeat_bit(pad, kLeftStickUp) != 0,
                                            pad_input_repeat_bit(pad, kLeftStickDown) != 0)
                          : 0;
    const std::uint32_t pressed = pad < kOrderNoPad ? pad_pressed(pad) : 0;
    shootout_order_side_step(side, repeat, pressed);
  }
  // Checked after both sides have stepped, so two confirmations in the same step end the ordering
  // together. The sprites are still refreshed once more below to show the final state.
  if (p.sides[0].state == kOrderReady && p.sides[1].state == kOrderReady) p.request &= ~kOrderActive;
  refresh_order_panel_sprites();
}

void free_shootout_panel() {
  // The request word is left alone; the callers clear its bits themselves.
  ShootoutOrderPanel& p = g_shootout_order;
  free_order_panel_sprites();
  p.built = 0;
  p.kick_rows = 0;
  for (OrderSide& s : p.sides) s = OrderSide{};
}

void reset_shootout_panel() {
  for (TeamSheet& sheet : g_team_data.sheets) std::copy(std::begin(kFirstKickerOrder), std::end(kFirstKickerOrder), sheet.kicker_order);
  free_shootout_panel();
  g_shootout_order.request = 0;
  const std::uint32_t language = get_system_value(1);
  // A language value outside the table falls back to the first row.
  const auto& set = kLabels[language < 7 ? language : 0];
  for (int i = 0; i < 4; ++i) g_shootout_order.labels[i] = set[i];
}
