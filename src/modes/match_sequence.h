// The match presentation sequence (top-level mode 9): a list of scenes for
// the occasion (stadium, walk-out, line-ups, anthems, captains, referee,
// kick-off) played one after the other, each of which the player may skip
// inside its skip window, or skip the whole sequence; it always ends in
// mode 8.
#pragma once

#include <cstdint>

inline constexpr int kSceneListEntries = 29;
inline constexpr int kSceneIds = 28;
inline constexpr int kSequenceKinds = 12;
inline constexpr int kAutomaticKind = 12;

namespace seqflag {
inline constexpr std::uint32_t kNoSceneEvent = 0x4;
inline constexpr std::uint32_t kAnthemReplaced = 0x8;
// The scene figures move: every figure's motion and place is stepped, also
// the figures not marked active (the walk-out's players not yet shown).
inline constexpr std::uint32_t kFiguresMove = 0x10;
inline constexpr std::uint32_t kNoCrowdUpdate = 0x20;
// The three scene officials' models are built.
inline constexpr std::uint32_t kOfficialsBuilt = 0x80;
inline constexpr std::uint32_t kDaylight = 0x800;
inline constexpr std::uint32_t kSkipAll = 0x1000;
inline constexpr std::uint32_t kHalfWindow = 0x2000;
inline constexpr std::uint32_t kSkipScene = 0x4000;
inline constexpr std::uint32_t kDaylightB = 0x8000;
inline constexpr std::uint32_t kShortForm = 0x10000;
inline constexpr std::uint32_t kSecondSet = 0x20000;
inline constexpr std::uint32_t kHomeChant = 0x100000;
}  // namespace seqflag

struct SceneListEntry {
  std::uint8_t id = 0;
  std::uint8_t params[4] = {};
};

// Lifetime: one sequence; reset_sequence_state at its start and again
// before play.
struct SequenceState {
  std::uint32_t flags = 0;
  std::uint32_t scene_mask = 0;
  SceneListEntry list[kSceneListEntries];
  std::uint8_t count = 0, position = 0;
  // 1 once the item at `position` has been entered (its slot, time and
  // parameters copied); a scene that restarts its frame counter stays in.
  std::uint8_t entered = 0;
  std::uint32_t scene_frames = 0;
  std::uint8_t kind = 0, duration = 0, extra = 0;
  std::uint8_t params[4] = {};
  std::uint8_t next_kind = 0;
  std::uint8_t next_params[4] = {};
  std::uint8_t sequence_kind = kAutomaticKind;
  std::uint8_t control[2] = {};
  std::uint8_t lineup[2][11] = {};
  std::uint8_t step = 0, sub_step = 0;
  std::uint8_t scene_files = 0;  // the stadium scene files were loaded
  std::uint8_t scene_player_bytes[4][22] = {};
};
extern SequenceState g_sequence;
void reset_sequence_state();

int run_match_step();
int sequence_crowd_phase();
int sequence_skip_all_requested();
int scene_may_end();
// 1 while the top-level mode is the match presentation sequence.
int in_match_sequence_mode();
int poll_sequence_skip();
int choose_sequence_kind();
void build_scene_list();
void advance_scene();
void build_lineup_order();
// The two figures of figure slots first..last with the highest role codes
// (codes 29 and 30 passed over; on equal codes the earlier slot wins), in
// best[0] and best[1]; kNoPlayer (255) where there is none.
void highest_role_figures(int first, int last, std::uint8_t* best);
// For the overlay panels: the language texts of the sequence, and whether
// the squad player in slot i of a side's team sheet is available (on the
// sheet and not absent), with their count over the match squad.
const char* sequence_caption();
const char* sequence_text(int n);
int squad_player_available(int side, int i);
int available_squad_count(int side);
// The scene handlers' per-figure bytes (four tables of 22).
void clear_scene_player_bytes();
// The items of list `kind` of set `set` (0 first, 1 second), ended by id
// 0; null for kinds without a list.
const SceneListEntry* scene_list(int set, int kind);
