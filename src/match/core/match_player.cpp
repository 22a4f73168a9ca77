#include "match/core/match_player.h"

#include "modes/team_data.h"

MatchPlayerArray g_match_players{};
OffsideWatch& g_offside_watch = g_match_players.state.offside;
FoulWatch& g_foul_watch = g_match_players.state.foul;
ShootoutState& g_shootout = g_match_players.state.shootout;

void reset_match_players() {
  MotionPlayer* motions[kMatchPlayerSlots];
  PlayerMatchRecord* records[kMatchPlayerSlots];
  for (int i = 0; i < kMatchPlayerSlots; ++i) {
    motions[i] = g_match_players.slots[i].motion;
    records[i] = g_match_players.slots[i].match_record;
  }
  g_match_players = MatchPlayerArray{};
  for (int i = 0; i < kMatchPlayerSlots; ++i) {
    g_match_players.slots[i].motion = motions[i];
    g_match_players.slots[i].match_record = records[i];
  }
}

MotionPlayer* motion_player_of(const MatchPlayer& player) { return player.motion; }

int player_slot(std::uint8_t id) { return id == kNoPlayer ? 1 : id % kMatchPlayerSlots; }

MatchPlayer& player_by_id(std::uint8_t id) { return g_match_players.slots[player_slot(id)]; }

const SquadPlayer& squad_player_of(const MatchPlayer& player) {
  return g_team_data.squads[player.team & 1][player.squad_slot % kSquadSize];
}
