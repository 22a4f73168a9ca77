// Squads, player records and player names: a (TeamId, squad slot) pair to a
// player id, a player id to its 124-byte record, and a player to his names
// and shirt number, with the edited teams, the created players and the
// player-name file that supplies names the database leaves empty.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesys/load_queue.h"
#include "modes/team_database.h"

inline constexpr FileId kPlayerNameFile = 0x10019;
inline constexpr int kNationalSquadRows = 74;
inline constexpr int kNationalSquadSlots = 23;
inline constexpr int kClubSquadRows = 145;
inline constexpr int kClubSquadSlots = 32;
inline constexpr int kPlayerDatabaseSize = 5000;
inline constexpr int kCreatedPlayers = 184;
inline constexpr std::uint16_t kFirstCreatedPlayer = 0x8000;
inline constexpr std::uint8_t kNoShirtNumber = 255;
// Sixteen two-byte characters as UTF-8 and the terminator.
inline constexpr std::size_t kPlayerNameBufferSize = 49;

namespace playerrec {
inline constexpr std::size_t kLongName = 0;
inline constexpr std::size_t kLongNameChars = 16;
inline constexpr std::size_t kShirtName = 32;
inline constexpr std::size_t kShirtNameChars = 9;
inline constexpr std::size_t kNameVariant = 51;
inline constexpr std::size_t kSubRecord = 52;
inline constexpr std::size_t kValueWord = 108;
}  // namespace playerrec

enum class SquadFamily { None, National, Club, Edited };
struct SquadRow {
  SquadFamily family = SquadFamily::None;
  int row = 0;
  int slot = 0;
};
SquadRow squad_row(TeamId id, int slot);
int squad_size(TeamId id);

std::uint16_t squad_player_id(TeamId id, int slot, int source);
// The first slot holding the player; the low byte is 255 when none.
int squad_player_slot(TeamId id, std::uint16_t player, int source);
std::uint16_t edited_player_id(std::uint16_t id);
std::uint8_t* player_record(std::uint16_t player, int stock);

// The long name. With kind 4 the record's two-byte name (even when empty);
// otherwise the name as UTF-8 in `out`, which the caller owns. Returns the
// two-byte string or `out`.
const void* player_name(std::uint16_t player, int kind, char out[kPlayerNameBufferSize]);
// The shirt name as UTF-8 in `out`.
const char* player_shirt_name(std::uint16_t player, int kind, char out[kPlayerNameBufferSize]);
const void* player_name_of_slot(TeamId id, int slot, int source, char out[kPlayerNameBufferSize]);
std::uint8_t* player_sub_record(std::uint16_t player);
std::uint8_t* player_sub_record_of_slot(TeamId id, int slot, int source);
int player_value9(std::uint16_t player);
int player_name_flag(std::uint16_t player);
int player_is_unregistered(std::uint16_t player);
int shirt_number(TeamId id, int slot, int source);

void load_player_name_file(int area);
// The completion of the name file's load: keeps the file when its count and
// records fit its size (a buffer is made when none was), frees the load block.
void player_name_file_loaded(LoadCompletionRecord* record);
int player_name_file_loaded();
// The record's long-name variant (46 bytes of UTF-8) or shirt-name variant
// (16 bytes) in the name file, or null.
const std::uint8_t* player_name_file_entry(std::uint16_t player, int kind);
const std::uint8_t* player_name_file_shirt_name(std::uint16_t player, int kind);

// The placeholders written at boot: the language's word for an unregistered
// player and the two-space shirt name, as two-byte characters.
void set_unregistered_placeholder(const std::uint8_t name[32]);
const std::uint8_t* unregistered_placeholder();

// Lifetime: the name file stays for the whole process once loaded;
// reset_squads for tests.
void reset_squads();
