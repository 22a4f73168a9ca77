// The team edit work: each side of the team settings screen edits a private
// copy of its team (the squad columns, the line-up image, the pending
// substitutions and the controller choices) and writes it back to the team
// sheet when the screen closes. Every move of players goes through
// lineup_swap, which holds the rules: swaps before a match, pending
// substitutions during one, the limits of the match rules.
//
// Line-up positions 0..31: 0 the goalkeeper, 1..10 the outfield starters,
// 11 and up the bench and the reserves. The line-up image is the team
// settings image of the team sheet (the line-up part of a team record): the
// squad slot of every position, the player id of every squad slot, the team
// bytes, the five set-piece takers and the captain, and three formation
// blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "match/ai/tactics/lineup_builder.h"
#include "match/core/team_sheet.h"
#include "modes/team_records.h"

constexpr int kEditPlayers = 32;
constexpr int kEditStarters = 11;
constexpr int kPendingPairs = 7;
constexpr int kEditControllers = 8;
constexpr int kSetPieceTakers = 5;
constexpr int kPlayerDataBytes = 40;
constexpr std::uint8_t kEditNone = 255;

// Screen modes (the low nibble of the open flags) and the flag bits.
enum : int { kScreenModeMatch = 0, kScreenModeResult = 1, kScreenModePreMatch = 2, kScreenModeSplitPause = 3,
             kScreenModeSplit = 4 };
constexpr std::uint16_t kOpenFromFrontEnd = 0x10;
constexpr std::uint16_t kOpenFullSettings = 0x20;
inline int screen_mode(std::uint16_t flags) { return flags & 0xF; }
inline bool split_squad_mode(std::uint16_t flags) { return screen_mode(flags) == 3 || screen_mode(flags) == 4; }
// Modes 0 and 1 without the front-end bit: a match is running.
inline bool in_match_edit(std::uint16_t flags) { return screen_mode(flags) <= 1 && !(flags & kOpenFromFrontEnd); }

// Offsets inside the line-up image.
namespace lineup {
inline constexpr std::size_t kSlots = teamrec::kSquadOrder - teamrec::kLineupData;
inline constexpr std::size_t kPlayerIds = teamrec::kSquadPlayerIds - teamrec::kLineupData;
inline constexpr std::size_t kStrategyButtons = teamrec::kTeamBytesA - teamrec::kLineupData;  // four strategies
inline constexpr std::size_t kStrategyPlayer = kStrategyButtons + 4;  // the defender of strategy 7
inline constexpr std::size_t kCurrentSet = teamrec::kTeamBytesA + 5 - teamrec::kLineupData;
inline constexpr std::size_t kTakers = teamrec::kTeamBytesB - teamrec::kLineupData;
inline constexpr std::size_t kCaptain = kTakers + kSetPieceTakers;
inline constexpr std::size_t kBlocks = teamrec::kFormationBlock0 - teamrec::kLineupData;
}  // namespace lineup

// The team's own formation (set 0 of its stored team record).
struct DefaultFormation {
  std::uint8_t depth[10] = {};
  std::uint8_t width[10] = {};
  std::uint8_t role[11] = {};
  std::uint8_t run[11][9] = {};
  std::uint8_t line[11] = {};
};

struct LineupEdit {
  std::uint8_t formation_set = 0;
  std::uint8_t button_mode = 0;  // how the strategy buttons are pressed (0 or 1)
  std::uint8_t position_flags[kEditStarters] = {};
  std::uint8_t taker1 = kEditNone, taker2 = kEditNone;  // the set-piece pause's takers (squad slots)
  std::uint8_t taker_count = 0;
  std::uint8_t set_piece_kind = kEditNone;
  std::uint8_t pending[kPendingPairs][2] = {};  // (incoming, outgoing) squad slots; 255, 255 empty
  std::uint8_t pending_count = 0;
  std::uint8_t controller_choices[kEditControllers] = {};
  std::uint8_t work[kTeamSettingsImageSize] = {};  // the line-up image
};

// Status codes 0..4 the condition, 5..9 injured condition, 10 and 11 injury
// classes, 12 and 13 not available.
struct TeamEditWork {
  std::uint16_t team = 0xffff;
  std::uint16_t name_team = 0xffff;
  std::uint8_t present_count = 0;
  std::uint8_t squad_size = 0;
  std::uint8_t starter_limit = 255;
  std::uint8_t squad_limit = 255;
  DefaultFormation default_formation;
  std::uint8_t sheet_bytes[kEditStarters] = {};
  std::uint8_t card_limit[kEditPlayers] = {};
  std::uint8_t on_sheet[kEditPlayers] = {};
  std::uint8_t present[kEditPlayers] = {};
  std::uint8_t shirt_number[kEditPlayers] = {};
  std::uint8_t stamina[kEditPlayers] = {};
  std::uint8_t second_gauge[kEditPlayers] = {};
  std::uint8_t status[kEditPlayers] = {};
  std::uint8_t cautions[kEditPlayers] = {};
  std::uint8_t sent_off[kEditPlayers] = {};
  std::uint8_t accumulated_cards[kEditPlayers] = {};
  std::uint8_t suspended[kEditPlayers] = {};
  std::uint8_t category[kEditPlayers] = {};
  std::uint8_t absent[kEditPlayers] = {};
  std::uint8_t extra[kEditPlayers] = {};
  // The days an injured player (status 10 or 11) is still out, 0 otherwise.
  std::uint16_t injury_days[kEditPlayers] = {};
  char name_text[kEditPlayers][46] = {};
  std::uint8_t* player_data = nullptr;  // 32 x 40 bytes, the screen's copies
  std::uint16_t player_id[kEditPlayers] = {};
  std::uint8_t substitutions_left = 255;
  std::uint8_t display_side = 0;
  std::uint8_t free_edit = 0;
  std::uint8_t button_glyph = 0;
  std::uint8_t side = 0;
  // The packed ability words of every squad slot, as in force when loaded.
  std::uint32_t abilities[kEditPlayers][10] = {};
  // Each squad slot's relation value toward every other (a percentage, the
  // understanding the match reads between two team-mates).
  std::uint8_t relations[kEditPlayers][kEditPlayers] = {};
  LineupEdit edit;
};

// The image fields.
std::uint8_t& slot_at(TeamEditWork& w, int position);
std::uint8_t slot_at(const TeamEditWork& w, int position);
std::uint8_t* formation_set_block(TeamEditWork& w, int set);
const std::uint8_t* formation_set_block(const TeamEditWork& w, int set);
std::uint8_t* current_block(TeamEditWork& w);
const std::uint8_t* current_block(const TeamEditWork& w);
// The position of a squad slot in the line-up, 255 when none.
std::uint8_t position_of_slot(const TeamEditWork& w, std::uint8_t slot);

void load_edit_work(int side, TeamEditWork& work, int computer_side, std::uint16_t flags);
void lineup_edit_init(int side, LineupEdit& edit, int computer_side, std::uint16_t flags);
int lineup_swap(TeamEditWork& w, int a, int b, std::uint16_t flags);
bool lineup_is_valid(const TeamEditWork& w, std::uint16_t flags);
void push_absent_back(TeamEditWork& w, int from);
void clear_absent_position_flags(TeamEditWork& w);
// The five takers (and the captain) chosen again for the line-up: without
// strict every present player counts, with strict only those on the sheet.
void refresh_set_piece_takers(TeamEditWork& w, int strict);
void refresh_takers_and_captain(TeamEditWork& w, int strict);
// The line-up builder's request for the work and a formation set; adjusted
// receives the status-weakened ability copies the request points at.
void fill_selection_record(const TeamEditWork& w, LineupBuild& b, std::uint32_t (*adjusted)[10], int set);
void auto_pick_lineup(TeamEditWork& w, int side, int whole_squad, int with_tactics);
void store_edit_work(int side, const TeamEditWork& w, std::uint16_t flags);
bool set_piece_pause_of_side(int side);
std::uint8_t set_piece_taker_kind(int side, std::uint16_t flags);
// The team's own record into the default formation (and the record, when
// asked for).
void load_default_team_record(TeamEditWork& w, std::uint8_t* record_out);
