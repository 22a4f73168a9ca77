#include "match/core/match_player.h"

#include "match/motion/motion_player.h"
#include "match/core/team_data.h"

void reset_match_players() {
  std::uint8_t motions[kMatchPlayerSlots];
  std::uint8_t records[kMatchPlayerSlots];
  for (int i = 0; i < kMatchPlayerSlots; ++i) {
    motions[i] = g_match_players.slots[i].motion_slot;
    records[i] = g_match_players.slots[i].match_record_slot;
  }
  g_match_players = MatchPlayerArray{};
  for (int i = 0; i < kMatchPlayerSlots; ++i) {
    g_match_players.slots[i].motion_slot = motions[i];
    g_match_players.slots[i].match_record_slot = records[i];
  }
}

MotionPlayer* motion_player_of(const MatchPlayer& player) {
  if (player.motion_slot >= kMotionPlayerCount) return nullptr;
  return &g_motion_players.players[player.motion_slot];
}

int player_slot(std::uint8_t id) { return id == kNoPlayer ? 1 : id % kMatchPlayerSlots; }

MatchPlayer& player_by_id(std::uint8_t id) { return g_match_players.slots[player_slot(id)]; }

const SquadPlayer& squad_player_of(const MatchPlayer& player) {
  return g_team_data.squads[player.team & 1][player.squad_slot % kSquadSize];
}
