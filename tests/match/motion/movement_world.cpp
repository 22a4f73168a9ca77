/*
 * Sets up the shared start of the movement tests: a world reset, then figures placed at rest,
 * whose timers the tests step by hand.
 */
#include "movement_world.h"

#include "match/harness/match_harness.h"
#include "match/harness/pad_script.h"
#include "match/motion/motion_player.h"
#include "motion_fixture.h"

namespace kvtest {

void reset_movement_world(int fps_kind) {
  reset_motion_world();
  register_catalogue_base_banks();
  reset_match_world(12345, fps_kind);
  clear_pads();
}

MatchPlayer& standing_figure(std::uint8_t id, float x, float z, std::uint16_t facing) {
  MatchPlayer& p = place_player(id, x, z, facing);
  // Set here so the standstill does not depend on what place_player leaves in these fields.
  p.run_base_angle = facing;
  p.speed = 0;
  p.move_speed = 0;
  p.role = 5;
  p.return_state = 255;
  MotionPlayer* mp = motion_player_of(p);
  init_motion_player(mp, nullptr);
  set_motion(mp, 0, 0);
  mp->active = 1;
  return p;
}

void tick_countdowns(MatchPlayer& p) {
  // A timer at 0 is skipped, because subtracting one would wrap the byte to 255; 1 drops to 0 and
  // stays there.
  for (std::uint8_t* t : {&p.busy_frames, &p.first_touch_timer, &p.second_touch_timer, &p.locomotion_timer,
                          &p.contact_timer, &p.walk_turn_timer, &p.wait_timer})
    if (*t) *t = static_cast<std::uint8_t>(*t - 1);
}

}  // namespace kvtest
