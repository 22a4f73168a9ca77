#include "match/motion/pad_commands.h"

#include "match/core/match_player.h"
#include "match/motion/match_pad_records.h"

// Least behaviour: the raw controller bits, no view rotation or stick.
void load_pad_commands(MatchPlayer* player) {
  const std::uint32_t before = player->command_bits;
  const std::uint32_t bits =
      player->second_touch_timer != 0 ? player->held_command_bits : controller_pad_bits(player->controller_index);
  player->command_bits = bits;
  player->new_press_bits = static_cast<std::int32_t>(bits & ~before);
  // The pad direction of the player under update is the one he holds.
  constexpr std::uint32_t kPadDirectionBits = 0xf0;
  g_match_pads.current_direction = bits & kPadDirectionBits;
}
