// The injury records of a match: the two markers, the undo snapshot and the
// contact roll (match_injuries.h has the operations on them).
//
// When an injury counts. The contact writes the injury into the player's
// record at once (days, class, abilities), but only provisionally: the two
// markers below name him and a snapshot keeps his record as it was. The
// injury is committed when the injury stoppage takes him over (he is still
// down, action states 20, 70 or 82, when the markers are consumed); a
// player who gets up before that has the snapshot put back, as if the
// contact had hurt nothing. Nothing else decides it: the getting-up path
// only ever takes an injury back, it never makes one.
#pragma once

#include <cstdint>

// A player named by one of the markers: his id, his team (0/1) and his
// squad slot.
struct InjuryMarker {
  std::uint8_t active = 0;
  std::uint8_t player_id = 0;
  std::uint8_t team = 0;
  std::uint8_t squad_slot = 0;
  bool operator==(const InjuryMarker&) const = default;
};

// The injury record of a player as it was before the contact.
struct InjurySnapshot {
  std::int32_t kind = 0;
  std::int32_t grade = 0;
  std::uint8_t level = 0;
  std::uint8_t recovery = 0;
  std::uint8_t injury_class = 0;
  std::uint8_t minute = 0;
  std::int32_t time = 0;
  std::uint8_t clear_byte = 0;
  std::int32_t down_time = 0;
  bool operator==(const InjurySnapshot&) const = default;
};

// Written for each body contact that goes through the injury test.
struct ContactInjuryRoll {
  std::uint8_t flag = 0;
  std::uint8_t first_id = 0;
  std::uint8_t second_id = 0;
  std::int32_t drawn_kind[2] = {};
  std::uint16_t impact[2] = {};
  bool operator==(const ContactInjuryRoll&) const = default;
};

// The markers of the match. down: the player lying hurt who waits for the
// stoppage (he may not be injured at all); injury: the player whose injury
// is pending confirmation. Lifetime: per match (the match reset clears it).
struct MatchInjuries {
  InjuryMarker down;
  InjuryMarker down_kept;
  InjuryMarker injury;
  InjuryMarker injury_kept;
  InjurySnapshot snapshot;
  ContactInjuryRoll roll;
  bool operator==(const MatchInjuries&) const = default;
};
extern MatchInjuries& g_match_injuries;  // in g_match_state

