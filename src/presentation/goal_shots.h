// The cut-scene director of the goal scene and of the restart scene:
// camera kinds 19 (the fly toward the goal), 20 (the celebration shots of
// the scorer and the players around him) and 21 (the situation-23 shots),
// run once a frame by the scene camera dispatcher.
//
// A shot is one of five types: the fly (the view eases from where it was to
// a destination over a frame count), a fixed spot that films a subject, a
// path shot placed in a player's quarter of the pitch, a plain path shot
// and the long shot from the stand. Each frame director_frame runs the zoom
// (a ramp, or a distance that follows the subject) and the shot's own step;
// shot_finished says when the kind's step machine picks the next one.
#pragma once

#include <cstdint>

// Lifetime: one scene; reset_shot_director when a scene opens (and tests).
struct ShotDirector {
  std::uint8_t type = 0;  // 0 fly, 1 spot, 2 player path, 3 path, 4 long shot
  std::uint8_t zoom_mode = 0;  // 0 none, 1 ramp, 2 follows the subject
  std::uint8_t subject = 23;
  std::uint8_t second_subject = 23;
  std::uint8_t spot = 29;  // 29 none
  std::uint8_t path = 0;
  std::uint16_t duration = 0;
  std::uint16_t counter = 0;
  float eye[3] = {};  // fly destination eye, or the spot position
  float target[3] = {};
  float distance = 0.0f;
  float distance_factor = 0.0f;
  float zoom_target = 0.0f;
  std::int32_t zoom_rate = 0;
};

// The players of the goal scene; cleared by pick_goal_players.
struct GoalScenePlayers {
  std::uint8_t scorer = 0;
  std::uint8_t second = 0;
  std::uint8_t shot_player = 0;
  std::uint8_t zoomed_in = 0;
  std::uint8_t variant = 0;  // 0 none, 1 props scene, 2 long shot
};

extern ShotDirector g_shot_director;
extern GoalScenePlayers g_goal_scene_players;
void reset_shot_director();

inline constexpr int kNoSpot = 29;
inline constexpr int kFixedSpotCount = 29;

// Scene control of the goal and restart situations. The goal's scene has
// no hook of its own to wait on the fly: kind 19 hands over to kind 20
// itself when the fly ends during the goal situation.
bool goal_fly_done();
void start_goal_celebration_camera();

// Shot starts.
void start_fly_shot(const float eye[3], const float target[3], float distance, int frames);
void start_spot_shot(int player, int spot, float distance, int frames);
void start_long_shot(int player);
// A shot of the scene's camera bank (slot 5) round the player, mirrored
// when his motion plays mirrored; it ends when the path has run out.
void start_path_shot(int player, int path);
void start_zoom_ramp(float target, int frames);

// Frame operations.
void director_frame();
bool shot_finished();

// Spots.
bool spot_is_wide(int spot);
bool spot_usable(int player, int spot);
int choose_spot(int player, const int order[kFixedSpotCount], int kind);
float spot_distance(int player, int spot);
int spot_angle_from_facing(int player, int spot);
void spots_by_bearing(int player, int angle, int order[kFixedSpotCount]);
void spots_by_facing(int player, int angle, int order[kFixedSpotCount]);
void spots_by_distance(int player, int order[kFixedSpotCount]);
// The difference of two 16-bit angles, 0..0x8000.
int angle_distance(int a, int b);

// Goal scene shots.
void pick_goal_players();
void choose_goal_shot();
// Once in a shot, while the scorer of a leaping celebration is in the air
// in the running scene, the camera may close in: a wider view distance
// ramps to 2000 (never after an own goal, and not again in the same shot).
void goal_zoom_check();
void start_goal_fly_shot();
// The bank shot of a choreographed routine's celebration round the scorer
// (one of three per routine; 0, no shot, for any other celebration). The
// routine's start puts kind 20 at step 3, which plays it.
int celebration_path_shot_number();
void start_celebration_path_shot();
void director_focus_shot();

// The kinds' steps.
void goal_fly_camera();          // kind 19
void goal_celebration_camera();  // kind 20
void situation_director_camera();  // kind 21
