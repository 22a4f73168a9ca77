// The side-wide records of the defending jobs and the active pair choice:
// who holds each exclusive positioning job, and the pair choice's working
// flags. The team tactics write them (defending_jobs.h, active_pair_choice.h);
// they live in the match state.
#pragma once

#include <cstdint>

// Ids (1..22, 0 none) of the players who hold an exclusive job. The single
// entries are shared by the two sides: only the side an analysis runs for
// fills them. Lifetime: per match, in g_match_state.
struct JobHolderSlots {
  std::uint8_t holder_20 = 0, holder_53 = 0, holder_48 = 0, holder_47 = 0, holder_30 = 0, holder_21 = 0,
               holder_22 = 0, holder_28 = 0, holder_23 = 0, holder_50 = 0, holder_51 = 0, holder_52 = 0;
  std::uint8_t holder_16[2] = {};
  std::uint8_t param_16[2] = {};
  std::uint8_t holder_13 = 0, holder_31 = 0, holder_19 = 0, holder_45 = 0;
  std::uint8_t holder_17[4] = {};
  std::uint8_t holder_9 = 0, holder_10 = 0, holder_11 = 0;
  std::uint8_t holder_29[2] = {};
  std::uint8_t holder_15[2] = {};
  bool operator==(const JobHolderSlots&) const = default;
};

// The working flags of the active pair choice. hold_second (set when the
// active player has been beaten, cleared by the pair choice) lasts between
// frames; the others are recomputed by each choice. Lifetime: per match.
struct PairChoiceFlags {
  std::uint8_t own_half = 0;
  std::uint8_t outnumbered = 0;
  std::uint8_t level = 0;
  std::uint8_t deep = 0;
  std::uint8_t hold_second = 0;
  bool operator==(const PairChoiceFlags&) const = default;
};

// The side-wide values of the threat analysis and the man-marker hand-out
// (threat_markers.h): the z the threat list is sorted from (it follows the
// ball between runs), the wide reference of the open-threat hand-out, the
// decay count, the turn of the quarter-rate hand-out while every dangerous
// man is marked, the flag for a dangerous man left open, and by side the
// cover state (0 a dangerous man has nobody near, 1 one is loosely marked,
// 2 all are tightly marked). Lifetime: per match.
struct MarkingState {
  float marking_ref_z = 0.0f;
  float wide_ref_z = 0.0f;
  std::uint8_t decay_counter = 0;
  std::uint8_t cover_turn = 0;
  std::uint8_t threat_left_open = 0;
  std::uint8_t mark_cover[2] = {};
  bool operator==(const MarkingState&) const = default;
};

struct DefendingState {
  JobHolderSlots holders;
  PairChoiceFlags pair_flags;
  MarkingState marking;
  bool operator==(const DefendingState&) const = default;
};
extern DefendingState& g_defending;  // in g_match_state
void reset_defending_state();
