// The curl of a struck shot: which way the ball bends and how much side spin
// it carries. The set-piece taker's kick and the gauge kick share it.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The taker's curl bits (held 0x20 or the stick toward angle 0 for right,
// 0x80 or the stick toward 0x8000 for left; a computer taker picks one by
// his style and abilities) choose the side spin; with neither, the plain
// side spin of a kick along aim.
void choose_shot_curl(MatchPlayer* player, std::uint16_t aim);
// The side-spin amount of a well-struck curled kick, from the kicker's
// curl abilities.
void set_kick_quality(MatchPlayer* player);
