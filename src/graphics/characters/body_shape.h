// Body shape of a figure's character model from his appearance.
#pragma once

#include <cstdint>

void apply_player_body_shape(std::uint8_t id);
