// Line-up changes made during a pause: the squad screens ask whether two
// line-up slots may be paired and then apply the pairing to the side's team
// sheet. Slots 0..10 are the players on the pitch (0 the goalkeeper), 11 and
// above the bench. Two players on the pitch or two on the bench swap
// places; a player on the pitch paired with one on the bench queues a
// substitution, which the match carries out at its next stoppage; pairing
// the two players of a queued substitution again withdraws it.
//
// The designated pair names the line-up slots of the current set piece's
// taker and second player; the taker screen sets it, swaps carry it along,
// and a pause that changed it sends the set piece back to its set-up.
#pragma once

#include <cstdint>

enum LineUpChangeKind : int {
  kLineUpChangeRefused = 0,
  kLineUpChangeSwap = 1,
  kLineUpChangeQueue = 2,
  kLineUpChangeWithdraw = 3,
};

constexpr std::uint8_t kNoLineUpSlot = 255;

// Lifetime: per match; reset_line_up_changes at the match's set-up.
struct LineUpChanges {
  // Line-up slots of the set piece's taker and second player (255 none),
  // and the copy taken when the pause began.
  std::uint8_t designated_pair[2] = {kNoLineUpSlot, kNoLineUpSlot};
  std::uint8_t saved_pair[2] = {kNoLineUpSlot, kNoLineUpSlot};
  // Set by a swap; the set piece in progress is set up again.
  std::uint8_t line_up_changed = 0;
};
extern LineUpChanges g_line_up_changes;
void reset_line_up_changes();

int line_up_change_kind(int slot_a, int slot_b, int side);
int line_up_change_possible(int side, int slot_a, int slot_b);
int apply_line_up_change(int side, int slot_a, int slot_b);
// Whether the player in line-up slot `slot` comes on or goes off in one of
// the side's queued substitutions.
bool in_queued_substitution(int side, int slot);
void save_designated_pair();
// When a pause ends: the queued changes are handed to the match; a set
// piece that is waiting is sent back to the step where the line-up is
// settled.
void resume_after_line_up_change();

// The team whose player takes the current free kick, throw-in, corner or
// penalty (the foul calls name the offender as the restart's taker and the
// kicker as its second player), or -1 when play is not stopped for one that
// is still to be taken.
int kicking_side();
