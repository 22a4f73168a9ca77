// The penalty shoot-out's camera kinds: 17 while the players wait (timed
// shots of each side's players, then the overview of the goal end) and 18
// for each kick (the fixed view of the spot, the kick, the close shot after
// it, the path shot as the players walk back).
//
// The shoot-out record keeps no cue bytes of its own yet: the close shot
// after a kick is taken once per kick, and the walk back starts with the
// next kick's situation step 7.
#include "presentation/shootout_shots.h"

#include "graphics/data/view_params.h"
#include "graphics/device/screen_state.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/shootout.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "modes/match_sequence.h"
#include "presentation/camera_kinds.h"
#include "presentation/match_camera.h"

ShootoutShotState g_shootout_shots;

void reset_shootout_shots() { g_shootout_shots = ShootoutShotState{}; }

namespace {

constexpr float kSpotX = -10649.0f;
constexpr float kSpotHeight = -240.0f;
constexpr std::int16_t kKickViewDistance = 5120;
constexpr float kKickViewProjection = 1430.0f;
constexpr float kNearClip = 50.0f, kFarClip = 16000.0f;
constexpr float kCloseResponse = 0.2f;
constexpr int kCloseFlags = 3;
constexpr int kNoSubject = 25;
constexpr int kOverviewSpot = 10;

// A rate of 0 counts as 60, which keeps the time limits built from it above zero.
int fps() { return g_sim_rate.sim_fps ? g_sim_rate.sim_fps : 60; }
int pick(const int* values, int n) { return values[match_random_below(n)]; }

// A waiting player of a side (8..10 or 19..21), his keeper when he is not
// on the sheet.
int waiting_subject(int side) {
  // k is 0 to 2, giving ids 8..10 or 19..21. Taking (id - 1) % 11 brings both sides to the same
  // sheet places, 7 to 9: id 21 becomes 20 % 11 = 9.
  const int k = match_random_below(1000) % 3;
  const int id = (side == 0 ? 8 : 19) + k;
  return squad_player_available(side, (id - 1) % 11) ? id : (side == 0 ? 1 : 12);
}

// The spots array must hold at least four entries, since the pick is always among four.
void waiting_shot(int side, const int* spots) {
  set_camera_mode(waiting_subject(side));
  set_camera_shake(0.0f);
  start_fixed_camera(pick(spots, 4));
  set_camera_offset(0.0f, -40.0f, 0.0f);
  set_camera_view_distance(1500.0f + static_cast<float>(match_random_below(1500)));
  set_camera_flags(1);
}

// Leaves the scene camera at step 2, where shootout_kick_camera runs the match camera each frame
// instead of the fixed view.
void close_shot(int player, int spot) {
  start_fixed_camera(spot);
  set_camera_mode(player);
  set_camera_view_distance(800.0f + static_cast<float>(match_random_below(800)));
  set_camera_response(kCloseResponse);
  set_camera_flags(kCloseFlags);
  g_scene_camera.step = 2;
}

// Films the kicker from one of three spots, each with its own range of distances, and moves on to
// step 2 as close_shot does.
void kick_shot() {
  set_camera_mode(g_shootout.kicker_id);
  switch (match_random_below(3)) {
    case 0:
      start_fixed_camera(20);
      set_camera_view_distance(1000.0f + static_cast<float>(match_random_below(500)));
      break;
    case 1:
      start_fixed_camera(11);
      set_camera_view_distance(1000.0f + static_cast<float>(match_random_below(800)));
      break;
    default:
      start_fixed_camera(16);
      set_camera_view_distance(800.0f + static_cast<float>(match_random_below(1000)));
      set_camera_offset(-100.0f, 0.0f, 0.0f);
      break;
  }
  set_camera_response(kCloseResponse);
  set_camera_flags(kCloseFlags);
  g_scene_camera.step = 2;
}

// The goals of each side so far (the even kicks' side first).
bool decided() { return shootout_decided(team_shootout_goals(0), team_shootout_goals(1)); }

// Called on each frame of the fixed view, it lets the situation step choose what follows: 4 starts
// the kick shot, 6 the close shot, and 7 the slow pan of step 1. Other situations keep the fixed
// view.
void after_kick() {
  ShootoutShotState& st = g_shootout_shots;
  switch (get_game_state(2)) {
    case 4:
      // Cleared at the start of each kick, so that situation 6 can take one close shot again.
      st.close_shot_taken = 0;
      kick_shot();
      return;
    case 7:
      g_scene_camera.step = 1;
      return;
    case 6: {
      if (st.close_shot_taken) return;
      const std::uint8_t result = g_shootout.kick_result;
      // A goal that leaves the shoot-out open shows the kicker from one of five spots.
      if (result == 1 && !decided()) {
        static constexpr int kGoalSpots[5] = {5, 6, 12, 13, 14};
        st.close_shot_taken = 1;
        close_shot(g_shootout.kicker_id, pick(kGoalSpots, 5));
        return;
      }
      // No close shot follows a goal that decides the shoot-out, nor a result of 0 that does.
      if (result == 1 || (result == 0 && decided())) return;
      // While the result is still 255, the close shot waits until the frame counter has passed six
      // seconds, 360 frames at a rate of 60.
      if (result == 255 && g_match_frame.frame_counter <= static_cast<std::uint32_t>(6 * fps())) return;
      st.close_shot_taken = 1;
      // If the kicker is the first touch id, the shot shows him; otherwise it shows the keeper.
      if (g_ball_play.touch_ids[0] == g_shootout.kicker_id) {
        static constexpr int kMissSpots[2] = {5, 14};
        close_shot(g_shootout.kicker_id, pick(kMissSpots, 2));
      } else {
        static constexpr int kKeeperSpots[4] = {20, 13, 8, 14};
        close_shot(g_shootout.keeper_id, pick(kKeeperSpots, 4));
      }
      return;
    }
    default: return;
  }
}

}  // namespace

void shootout_walk_shots() {
  SceneCameraState& s = g_scene_camera;
  if (s.step > 1) return;
  const std::uint32_t counter = g_match_frame.frame_counter;
  // The first call sets up a shot of side 0, and step 1 then keeps later calls from choosing a new
  // one every frame.
  if (s.step == 0) {
    static constexpr int kSideZeroSpots[4] = {0, 3, 6, 8};
    waiting_shot(0, kSideZeroSpots);
    s.step = 1;
  }
  // Testing for equality makes each cut on a single counter value, at a rate of 60 on frame 900
  // for side 1 and 1800 for the overview. A test for "at least" would restart the shot on every
  // later frame.
  if (counter == static_cast<std::uint32_t>(15 * fps())) {
    static constexpr int kSideOneSpots[4] = {18, 19, 4, 15};
    waiting_shot(1, kSideOneSpots);
  } else if (counter == static_cast<std::uint32_t>(30 * fps())) {
    set_camera_mode(kNoSubject);
    start_fixed_camera(kOverviewSpot);
    set_camera_response(10.0f);
    set_camera_shake(0.0f);
    set_camera_view_distance(0.0f);
    set_path_target_key(0, 0.0f, -4608.0f, 0.0f);
    set_camera_flags(0);
    set_clip_planes(kNearClip, kFarClip);
  }
  match_camera_frame();
}

// Step 0 holds the fixed view and asks after_kick whether to leave it, step 1 pans, and step 2
// runs a shot started by kick_shot or close_shot. Since after_kick runs only from step 0, a shot
// must end before the next one can be chosen.
void shootout_kick_camera() {
  SceneCameraState& s = g_scene_camera;
  switch (s.step) {
    case 0:
      s.extra_distance = kKickViewDistance;
      s.heading = 0;
      s.scene_state = 1;
      set_camera_target(kSpotX, kSpotHeight, 0.0f);
      // The distance was just set to kKickViewDistance, so the first term of the height is zero
      // and the eye sits at -768.
      set_camera_eye(kSpotX + static_cast<float>(dir_step_x(s.heading, s.extra_distance)),
                     static_cast<float>(s.extra_distance - kKickViewDistance) / -4.0f - 768.0f,
                     static_cast<float>(dir_step_z(s.heading, s.extra_distance)));
      set_projection_distance(kKickViewProjection);
      // A step changed in here takes effect on the next call.
      after_kick();
      return;
    case 1: {
      const int subject = g_shootout.kick_result == 1 ? g_shootout.kicker_id : g_shootout.keeper_id;
      if (is_player_id(static_cast<std::uint8_t>(subject))) {
        const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(subject));
        const plat::D3DXVECTOR4 t = get_camera_target();
        // Each call closes a thirtieth of the remaining gap, so the pan slows as it nears the
        // player: a gap of 300 shrinks by 10, then by about 9.7. The height stays fixed.
        set_camera_target(t.x + (p.x - t.x) / 30.0f, kSpotHeight, t.z + (p.z - t.z) / 30.0f);
      }
      return;
    }
    case 2: {
      match_camera_frame();
      const int step = get_game_state(2);
      // Situation 3 or 5 ends the running shot and returns to the fixed view. Leaving the kick
      // shot at 5 is what lets after_kick see situation 6.
      if (step == 3 || step == 5) {
        reset_match_camera();
        set_render_near_clip(kNearClip);
        set_render_far_clip(kFarClip);
        s.step = 0;
      }
      return;
    }
    default: return;
  }
}
