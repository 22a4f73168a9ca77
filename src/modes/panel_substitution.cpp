/*
 * Fetches the match rule option once and tests it against 1 and 2.
 */
#include "modes/panel_substitution.h"

#include "match/core/match_rules.h"

bool panel1_substitution_test() {
  int option = match_rule_option();
  return option == 1 || option == 2;
}
