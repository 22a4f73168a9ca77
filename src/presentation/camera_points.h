// Small camera services of the scene shots: the points a shot aims at (the
// ball, a player) at a height that follows the eye, whether the ball has
// crossed a goal line, and the zoom that sets the projection distance and
// clip planes from a field-of-view value.
#pragma once

struct MatchPlayer;

// 1 when the ball's x lies beyond either goal line.
int ball_past_goal_line();
// The ball's (or the player's) x and z with a height from the eye height:
// -(eye) - 600 limited to at most -250 when the eye is below -300 (higher
// up), else -300. out holds x, height, z.
void ball_target_point(float eye_height, float out[3]);
void player_target_point(const MatchPlayer* player, float eye_height, float out[3]);
// Projection distance from the eye's distance and the view value (kept to
// 500..3000, the eye pulled back along the view direction beyond 3000),
// then the clip planes from the projection distance and the downward slope
// of the view.
void apply_camera_zoom(float view);
