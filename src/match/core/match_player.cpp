#include "match/core/match_player.h"
#include "match/core/abilities.h"
#include "match/core/figure_motion.h"
#include "match/core/match_random.h"

#include <cassert>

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

void reblend(MatchPlayer* player, int n) {
  if (MotionPlayer* mp = motion_player_of(*player)) reblend_motion(mp, n);
}

std::uint16_t figure_motion_id(const MatchPlayer& player) {
  const MotionPlayer* mp = motion_player_of(player);
  return mp ? mp->motion_id : 0;
}

float figure_motion_frame(const MatchPlayer& player) {
  const MotionPlayer* mp = motion_player_of(player);
  return mp ? mp->frame : 0.0f;
}

bool figure_motion_finished(const MatchPlayer& player) {
  const MotionPlayer* mp = motion_player_of(player);
  return !mp || motion_finished(mp);
}

namespace {
PlayerIdFaultHook g_player_id_fault_hook = nullptr;

// An id above 22 other than 255 is a logic fault of the caller: the tests'
// hook reports it, a debug build without a hook stops on it, and the game
// reads it as none.
bool valid_or_none(std::uint8_t id) {
  if (id < kMatchPlayerSlots || id == kNoPlayer) return true;
  if (g_player_id_fault_hook) g_player_id_fault_hook(id);
  else assert(!"player id above 22");
  return false;
}
}  // namespace

void set_player_id_fault_hook(PlayerIdFaultHook hook) { g_player_id_fault_hook = hook; }

int player_slot_of_other_id(std::uint8_t id) {
  valid_or_none(id);
  return 1;
}

MatchPlayer* player_if_any(std::uint8_t id) {
  if (!valid_or_none(id) || id == kNoPlayer) return nullptr;
  return &g_match_players.slots[id];
}

const SquadPlayer& squad_player_of(const MatchPlayer& player) {
  return g_team_data.squads[player.team & 1][player.squad_slot % kSquadSize];
}

std::int32_t acceleration_rating(const MatchPlayer& player) {
  return static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(player), 1, 21), 50));
}

// Beside the two accessors they read, so that the compiler writes them into
// these tests: the all-players update and the scans ask them for every pair
// of players each frame.
bool player_is_fielded(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  if (!mp || !mp->active) return false;
  const SquadPlayer& sq = squad_player_of(*p);
  return sq.on_sheet && !sq.blocked;
}

bool player_is_active(const MatchPlayer* p) { return player_is_fielded(p) && p->action_state != kNoActionState; }
