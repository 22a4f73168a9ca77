// The seven ready-made team strategies: each rewrites the current
// formation set in one step (the strategy level, two letter settings,
// every player's mentality and run directions, and the depths of the ten
// outfield positions, re-based by position class and shifted by line).
#pragma once

#include <cstdint>

struct TeamEditWork;
struct TeamSettingsSide;

constexpr int kStrategyPresets = 7;

// Re-bases the outfield depths of a formation block by position class.
void normalise_depths(std::uint8_t* block);
// Keeps the outfield depths in their lines' ranges (2-15, 16-34, 35-47).
void clamp_depths_by_line(std::uint8_t* block);
// Kind 1..7 onto a formation block; any other kind does nothing.
void apply_strategy_preset_block(std::uint8_t* block, int kind);
// Kind 1..7 onto formation set `set` of the work.
void apply_strategy_preset(TeamEditWork& work, int kind, int set);
// Sub-state 31: the preset list; moving the cursor previews the preset.
int page_strategy_presets(TeamSettingsSide& s);
