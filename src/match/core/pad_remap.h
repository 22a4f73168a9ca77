// Pad button remap and controller binding.
//
// The remap turns the buttons of a controller's pad word into the game's
// command bits through the player's own button assignment (PadConfig): bits
// 8..19 of the word are cleared and re-set from the 16 assignment entries,
// entry i reading the fixed source bit of the table below. The binding finds
// for each controller row the figure on the pitch it drives.
#pragma once

#include <cstdint>

struct PadConfig;

// Entry i names the pad bit that assignment byte i maps.
inline constexpr std::uint8_t kRemapSourceBits[16] = {8, 9, 10, 11, 12, 13, 14, 15, 8, 9, 10, 11, 16, 17, 18, 19};

std::uint32_t remap_pad_bits(const PadConfig* config, std::uint32_t bits);
std::uint32_t remap_controller_bits(int controller, std::uint32_t bits);
void reset_pad_config(PadConfig* config);
int bind_controller_slot(int row);
void bind_all_controller_slots();
void unbind_controller_slot(int row);
