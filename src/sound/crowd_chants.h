// The supporters' chants: one handler of the crowd director decides when a
// chant starts, which team's supporters sing it and when it fades out. Each
// team has five chants (streams base .. base + 4 of the common sound
// archive), sung in rotation from a random first one, one at a time on stream
// channel 3. Predicates in a small list say when the handler moves on.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"
#include "sound/sound_commands.h"

constexpr int kChantPredicates = 8;
constexpr int kChantsPerTeam = 5;
constexpr int kChantChannel = 3;

struct ChantState;
using ChantPredicate = bool (*)(ChantState& c);

// Lifetime: the handler's record, cleared by its set-up step at every
// director start.
struct ChantState {
  std::int32_t count = 0;
  ChantPredicate predicates[kChantPredicates] = {};
  std::int32_t frame_counter = 0;
  std::int32_t base[2] = {};
  std::uint8_t next[2] = {};
  std::int32_t played[2] = {};
  std::int32_t second = 60;
  std::int32_t minute = 3600;
  std::int32_t opening_counter = 0;
  std::uint8_t set_piece_flag = 0;
  std::uint8_t current_team = 0;
  std::uint8_t minute_flag = 0;
  // Set by a predicate that leaves the list while it is being read.
  std::uint8_t leave = 0;
};
extern ChantState g_chants;

void register_chant_handler();
// The first file of a team's chants for the crowd level class and the team's
// list id.
std::int32_t chant_file_base(int level_class, int team_list_id);
// Every chant base the table can give (for the data that must exist).
const std::int32_t* chant_bases(int* count);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_chant_state();
