/*
 * Translates pad words through a stored button assignment and ties controller rows to figures on
 * the pitch. Remapping depends only on the config and the word, while binding writes the driven
 * and first player ids into g_controller_slots, where 255 in both marks a row without a figure.
 */
#include "match/core/pad_remap.h"

#include "frontend/controller_config.h"
#include "match/core/match_player.h"
#include "match/motion/motion_player.h"
#include "match/core/match_frame.h"

namespace {
constexpr std::uint32_t kRemappedBits = 0x000FFF00u;  // bits 8..19
constexpr std::uint8_t kFirstRemappedBit = 8;
constexpr std::uint8_t kLastRemappedBit = 19;
constexpr int kFirstFigureSlot = 1;
constexpr int kLastFigureSlot = 22;
}  // namespace

std::uint32_t remap_pad_bits(const PadConfig* config, std::uint32_t bits) {
  if (!config) return bits;
  // Bits outside 8..19 pass through as they are. Source bits 8..11 occur twice in the table, so
  // one press of bit 8 can set two different bits, through entries 0 and 8.
  std::uint32_t out = bits & ~kRemappedBits;
  for (int i = 0; i < kPadConfigAssignments; ++i) {
    if (!(bits & (1u << kRemapSourceBits[i]))) continue;
    // The assignment comes from the stored settings: only bits 8..19 may be
    // named; any other number keeps the entry's own bit.
    const std::uint8_t target = config->bytes[kPadConfigAssignmentOffset + i];
    out |= 1u << (target >= kFirstRemappedBit && target <= kLastRemappedBit ? target : kRemapSourceBits[i]);
  }
  return out;
}

std::uint32_t remap_controller_bits(int controller, std::uint32_t bits) {
  return remap_pad_bits(controller_options(controller), bits);
}

void reset_pad_config(PadConfig* config) {
  if (!config) return;
  config->bytes[0] = 1;
  for (int i = 1; i < kPadConfigAssignmentOffset; ++i) config->bytes[i] = 0;
  // Each entry gets its own source bit, so remapping with a reset config returns the word
  // unchanged.
  for (int i = 0; i < kPadConfigAssignments; ++i) config->bytes[kPadConfigAssignmentOffset + i] = kRemapSourceBits[i];
  for (int i = kPadConfigAssignmentOffset + kPadConfigAssignments; i < kPadConfigSize; ++i) config->bytes[i] = 0;
}

int bind_controller_slot(int row) {
  if (row < 0 || row >= kControllerRows) return 0;
  ControllerSlot& r = g_controller_slots.rows[row];
  if (r.disabled || r.controller_index >= kNoControllerIndex) return 0;
  for (int slot = kFirstFigureSlot; slot <= kLastFigureSlot; ++slot) {
    const MatchPlayer& p = player_slot_record(slot);
    const MotionPlayer* mp = motion_player_of(p);
    if (p.team != r.team_index || !mp || !mp->active || p.squad_slot != r.squad_slot) continue;
    int parity = g_match_frame.period_parity & 1;
    r.driven_player_id = p.id;
    // With parity 0 team 0 gets id 1 and team 1 gets 12; with parity 1 they swap, 1 * 11 + 1 = 12
    // and 12 - 11 = 1.
    r.first_player_id = static_cast<std::uint8_t>(r.team_index == 0 ? parity * 11 + 1 : 12 - parity * 11);
    return 1;
  }
  // Without a matching active figure, the ids of an earlier binding must not survive.
  unbind_controller_slot(row);
  return 0;
}

void bind_all_controller_slots() {
  for (int row = 0; row < kControllerRows; ++row) bind_controller_slot(row);
}

void unbind_controller_slot(int row) {
  if (row < 0 || row >= kControllerRows) return;
  g_controller_slots.rows[row].driven_player_id = 255;
  g_controller_slots.rows[row].first_player_id = 255;
}
