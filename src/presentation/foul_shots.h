// The foul and injury approach scenes: camera kinds 14 (the foul's
// sequence of shots) and 34 (the referee walking to an injured player), run
// once a frame by the scene camera dispatcher.
//
// Both first let the camera drift on the way the match view was moving and
// come to rest, then pan over to the player concerned. Kind 34 ends in one
// closing shot; kind 14 waits for the foul's decision and then plays the
// close-ups, reaction, referee and path shots of the foul scene's kind.
#pragma once

#include <cstdint>

// One drift and pan. Lifetime: one approach; reset with the kind's step 0
// and by reset_foul_shots (tests).
struct ApproachDrift {
  float drift[6] = {};  // eye x, y, z, target x, y, z
  float step[6] = {};
  float pan_speed = 0.0f;
  float pan_accel = 0.0f;
  std::uint16_t pan_angle = 0;
};

struct FoulShotState {
  ApproachDrift foul, injury;
  std::uint16_t frames = 0;  // F of the foul's shot steps
  float zoom = 0.0f;         // the stored zoom that glides down
};
extern FoulShotState g_foul_shots;
void reset_foul_shots();

void scene_camera_sequence();  // kind 14
void injury_approach_scene();  // kind 34

int spot_by_quadrant();
int spot_facing_player();
bool spot_not_high(int spot);
// The highest z the camera target may reach during the pan, by view type.
float pan_z_limit(int view_type);
