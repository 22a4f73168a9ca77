// Play mode 5 runs drills instead of full matches: sub-kinds with variants,
// levels and items, each switching parts of the match rules on or off. The
// match code asks these queries wherever a drill behaves differently; all
// are false (or the value given) outside play mode 5.
#pragma once

#include <cstdint>

bool mode5_active();
bool mode5_kind0();
bool mode5_kind1();
bool mode5_kind2();
bool mode5_kind4();
std::int32_t mode5_kind0_variant();
std::int32_t mode5_kind1_level();
bool mode5_card_rule();
std::int32_t mode5_word();
bool mode5_extra_flag();
bool mode5_variant0();
bool mode5_variant1();
bool mode5_variant2();
bool mode5_variant3();
bool mode5_variant4();
// Fouls and body contact are judged.
bool mode5_rule_a();
// Offside is judged.
bool mode5_rule_b();
// Restarts follow the match rules.
bool mode5_rule_c();

// The drill's completion flag of its sub-kind (0, 1 or 2) and the goal flag
// of sub-kind 4. Lifetime: per drill; reset_drill_flags at match set-up.
struct DrillFlags {
  std::uint8_t completed[3] = {};
  std::uint8_t goal = 0;
  // The state word of the running drill (read through read_drill_state):
  // in sub-kind 1 a person keeps his buttons only in states 3 and 4.
  std::uint32_t drill_state_word = 0;
  // Sub-kind 1: while non-zero every input of a person is off.
  std::uint32_t drill_lock_word = 0;
  // Sub-kind 0: the request handed to the recorded-play ring.
  std::uint32_t ring_request = 0;
  // Set by the drill clock check (drill_time_check) once it has run.
  std::uint8_t time_checked = 0;
  bool operator==(const DrillFlags&) const = default;
};
extern DrillFlags& g_drill_flags;  // in g_match_state
void reset_drill_flags();
void set_mode5_completion_flag();
void set_mode5_goal_flag();
// The ring request: kept and read only in sub-kind 0 (0 otherwise).
void set_mode5_ring_request(std::uint32_t v);
std::uint32_t mode5_ring_request();
