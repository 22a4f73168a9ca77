// A scenario world for the stoppages: the scenario reset with the ball
// ready for the pitch, the stoppage handlers installed, no substitution
// pending and both sheets in their squad order.
#pragma once

namespace kvtest {

void reset_stoppage_world(int fps_kind);

}  // namespace kvtest
