// The world the stoppage tests start from: the scenario in open play with
// the ball's pitch figures, every stoppage handler in its slot, no
// substitution made or asked for, and each side's sheet in squad order.
#pragma once

namespace kvtest {

void reset_stoppage_scenario(int fps_kind);

}  // namespace kvtest
