// The tests of PlayMode 5 (training drills) the match rules ask. Least
// behaviour so far: no drill is built, so inside PlayMode 5 every rule lets
// play go on and outside it every test is false.
#pragma once

constexpr unsigned kPlayModeDrill = 5;

bool mode5_active();
bool mode5_rule_a();
bool mode5_rule_b();
bool mode5_rule_c();
bool mode5_variant0();
