// Team sheets of a match: the order of a team's 32 squad members (the first
// 11 start), its set-piece takers and its queue of substitution requests;
// the substitution board; the team-settings image exchanged with the menus.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "match/core/match_player.h"

constexpr int kSheetSlots = 32;
constexpr int kStarterCount = 11;
constexpr int kTakerCount = 6;
constexpr int kRequestEntries = 7;
constexpr int kRequestUsable = 6;
constexpr int kRequestExtraBytes = 16;
constexpr int kFormationBlockSize = 171;
constexpr std::size_t kTeamSettingsImageSize = 621;

// Offsets inside a formation block: the valid flag, the depths and widths
// of positions 1..10, the roles, nine run bytes per position, the line,
// marking kind and marked opponent position of each position, the sweeper
// flag, the set byte and the four level bytes.
namespace formation {
inline constexpr std::size_t kValid = 0;
inline constexpr std::size_t kDepths = 1;
inline constexpr std::size_t kWidths = 11;
inline constexpr std::size_t kRoles = 21;
inline constexpr std::size_t kRunBytes = 32;
inline constexpr std::size_t kLines = 131;
inline constexpr std::size_t kMarkingKinds = 142;
inline constexpr std::size_t kMarkedPositions = 153;
inline constexpr std::size_t kSweeperFlag = 164;
inline constexpr std::size_t kSetByte = 166;
inline constexpr std::size_t kLevels = 167;
}  // namespace formation

struct SubstitutionRequest {
  std::uint8_t in_slot = kNoSlot;
  std::uint8_t out_slot = kNoSlot;
  std::uint8_t minute = kNoSlot;
  std::uint8_t role = kNoSlot;
  std::uint8_t extra[kRequestExtraBytes] = {};
  bool operator==(const SubstitutionRequest&) const = default;
};

constexpr std::array<std::uint8_t, kSheetSlots> identity_line_up() {
  std::array<std::uint8_t, kSheetSlots> a{};
  for (int i = 0; i < kSheetSlots; ++i) a[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  return a;
}

// One per team. Lifetime: filled by match preparation, set at match start.
struct TeamSheet {
  std::uint8_t takers[kTakerCount] = {};
  std::array<std::uint8_t, kSheetSlots> line_up = identity_line_up();
  std::uint8_t menu_bytes[32] = {};
  std::uint8_t starting_eleven[kStarterCount] = {};
  SubstitutionRequest requests[kRequestEntries];
  std::uint8_t sheet_byte = 0;
  // Line-up positions in penalty kicking order.
  std::uint8_t kicker_order[kStarterCount] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  bool operator==(const TeamSheet&) const = default;
};

// A request that could not be carried out and was dropped.
struct DroppedRequest {
  std::uint8_t team = 0;
  std::uint8_t in_slot = kNoSlot;
  std::uint8_t out_slot = kNoSlot;
  bool operator==(const DroppedRequest&) const = default;
};

// Substitution counters and the board sequence. Lifetime: per match; reset
// by match preparation and at match start.
struct SubstitutionState {
  std::uint8_t subs_done[2] = {};
  std::uint8_t subs_pending[2] = {};
  std::uint8_t subs_shown[2] = {};
  std::uint8_t models_stale = 0;
  std::uint8_t board_step = 0;
  std::uint16_t board_timer = 0;
  std::uint8_t substitution_limit = 3;
  // Set while the board is requested on the in-match display.
  std::uint8_t board_shown = 0;
  // Set by the display once the screen fade-in has finished.
  std::uint8_t fade_in_done = 1;
  // The log of dropped requests: total count and the latest eight.
  std::uint32_t dropped_count = 0;
  DroppedRequest dropped[8];
  bool operator==(const SubstitutionState&) const = default;
};
extern SubstitutionState& g_substitution_state;  // in g_match_state
void reset_substitution_state();

// The pairs shown on the substitution board. Lifetime: per match; cleared by
// clear_substitution_board.
struct SubstitutionBoard {
  std::uint8_t count[2] = {};
  std::uint8_t pairs[2][kRequestEntries][2] = {{{kNoSlot, kNoSlot}, {kNoSlot, kNoSlot}, {kNoSlot, kNoSlot}, {kNoSlot, kNoSlot},
                                                 {kNoSlot, kNoSlot}, {kNoSlot, kNoSlot}, {kNoSlot, kNoSlot}},
                                                {{kNoSlot, kNoSlot}, {kNoSlot, kNoSlot}, {kNoSlot, kNoSlot}, {kNoSlot, kNoSlot},
                                                 {kNoSlot, kNoSlot}, {kNoSlot, kNoSlot}, {kNoSlot, kNoSlot}}};
  // Preview models built for the incoming players: 0 none, 1 outfield kit,
  // 2 goalkeeper kit.
  std::uint8_t preview[2][kRequestEntries] = {};
  std::uint8_t official_model = 0;
  bool operator==(const SubstitutionBoard&) const = default;
};
extern SubstitutionBoard& g_substitution_board;  // in g_match_state
void reset_substitution_board();

// Clears every request (255 in every byte of the first four) and the counters.
void clear_substitution_requests(int team);
// Queues a request behind the pending ones; false when the queue is full.
bool queue_substitution_request(int team, std::uint8_t in_slot, std::uint8_t out_slot);

// Line-up position of a squad slot, or 255 when the slot is not on the sheet.
std::uint8_t line_up_position(int team, std::uint8_t slot);

bool request_is_valid(int k, int team);
void purge_invalid_requests();
void apply_pending_substitutions();
void process_substitutions();
void step_substitution_board();
void clear_substitution_board();
void update_substitution_board();
void fill_line_up_gaps(int team);
int substitutes_available(int team);
int team_player_shortage(int team);
int side_player_shortage();
std::int8_t squad_form(int team, int slot);
const std::uint32_t* squad_base_abilities(int team, int slot);

// The team-settings image: 621 bytes, field by field.
void export_team_settings(int team, std::uint8_t* image);
// False (nothing written) when the image's line-up slots are not all below
// 32 and unique, a taker is 32 or more, or the position index is above 10.
bool import_team_settings(int team, const std::uint8_t* image, std::size_t size, int mode);
