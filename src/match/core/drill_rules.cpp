/*
 * Answers the drill tests from the play mode in the match settings; the three lettered rules also
 * pass their name to note_neighbour_call before giving the shared answer.
 */
#include "match/core/drill_rules.h"

#include "match/core/neighbour_calls.h"
#include "modes/team_data.h"

bool mode5_active() { return g_match_settings.play_mode == kPlayModeDrill; }

bool mode5_rule_a() {
  note_neighbour_call("mode5_rule_a");
  return mode5_active();
}

bool mode5_rule_b() {
  note_neighbour_call("mode5_rule_b");
  return mode5_active();
}

bool mode5_rule_c() {
  note_neighbour_call("mode5_rule_c");
  return mode5_active();
}

bool mode5_variant0() { return mode5_active() && g_match_settings.mode5_sub_kind == 0 && g_match_settings.mode5_variant == 0; }
