#include "modes/match_preparation.h"

#include "match/core/sim_rate.h"
#include "match/motion/motion_table.h"
#include "core/system_values.h"
#include "modes/crowd_view_source.h"

void reset_match_data() {
  set_motion_key_table(kMotionSetKeyTable.data());
  // Every motion bank loaded from here on gets its class words and speeds.
  install_motion_class_callback();
  const int video_rate = get_rate_mode() == 1 ? 1 : 0;
  set_sim_rate(video_rate);
  set_clock_fps(video_rate);
  // The crowd follows the match through its view of the match records.
  install_crowd_view_source();
}
