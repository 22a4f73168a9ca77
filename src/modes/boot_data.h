// Boot-time game data: the start-up modes run init_game_data once a frame
// until it reports done. It loads the team and player database files, creates
// the game-data blocks, fills them with their defaults, stamps the system
// record with the local time and a default user name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesys/load_queue.h"
#include "core/packed_block.h"

inline constexpr int kBootFiles = 6;
inline constexpr int kUnpackDestinations = 25;
// The boot data files of the common text archive, by boot file index, and
// the first and last unpack destination each file's parts go to.
struct BootFile {
  FileId id;
  int first_destination;
  int last_destination;
};
inline constexpr BootFile kBootFileTable[kBootFiles] = {
    {0x10016, 0, 6}, {0x10018, 7, 9}, {0x10017, 10, 12}, {0x10013, 13, 17}, {0x10012, 18, 18}, {0x10011, 19, 24}};

// Destinations of the loaded parts.
enum BootDestination : int {
  kDestPlayers = 0,
  kDestNationalSquads = 1,
  kDestClubSquads = 2,
  kDestNationalShirtNumbers = 3,
  kDestClubShirtNumbers = 4,
  kDestNationalRecords = 13,
  kDestClubRecords = 14,
  kDestFixedKits = 17,
  kDestBootWords = 18,
  kDestEmblemWords = 19,
  kDestCrowdColours = 20,
  kDestFlagBytes = 21,
  kDestChantIndex = 22,
  kDestCrowdSoundRefs = 23,
  kDestHomeClimate = 24,
};

int init_game_data();
void request_boot_data();
int boot_data_loaded();
void boot_data_loaded_callback(LoadCompletionRecord* record);
void set_unpack_destination(void* pointer, std::size_t capacity, int index);
void set_data_load_area(int area);
// The bytes a destination received from its part (0 before it arrived).
std::size_t unpacked_part_size(int index);
// Requests boot file n into the destinations registered for it.
void load_data_block(int n);
void fill_game_data_defaults();
int stamp_system_clock();
void init_controller_slots();
void init_club_list_entries();
void init_team_records();
void init_team_kit_records();

// Unpacks the parts of a loaded boot file (a relocatable block already fixed
// up, whose table lists one packed block per part from the file's first
// destination on) into the registered destinations of that range, clearing
// each one used. Refuses a file whose table or parts do not fit its bytes, or
// a part that does not fit its destination; nothing is cleared then.
BlockError unpack_boot_parts(const std::uint8_t* block, std::size_t size, int first, int last);

// The words for an unregistered player and for a random choice in the text
// languages 0..8, as two-byte characters (16 each, terminated).
const std::uint8_t* unregistered_word(int language);
const std::uint8_t* random_word(int language);

// Lifetime: one boot per process; reset_boot_data for tests.
void reset_boot_data();
