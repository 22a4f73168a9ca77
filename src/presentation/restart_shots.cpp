// Restart and stoppage shots (see restart_shots.h).
#include "presentation/restart_shots.h"


#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "modes/show_list_loader.h"
#include "presentation/effects/show_list.h"
#include "graphics/data/view_params.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/motion/motion_player.h"
#include "match/setpieces/free_kick.h"
#include "match/setpieces/situation_handlers.h"
#include "presentation/camera_kinds.h"
#include "presentation/camera_local.h"
#include "presentation/match_camera.h"
#include "presentation/view_camera.h"
#include "core/fade.h"
#include "core/game_time.h"
#include "core/random.h"
#include "core/system_values.h"

using namespace camera_detail;

namespace {

constexpr float kRestartProjection = 1430.0f;
constexpr float kNearViewProjection = 1127.5f;
constexpr float kCornerX = 12057.0f, kCornerZ = 2344.0f;
// Motions of an injured player on the ground, by which the stoppage shot
// picks its bank shots.
constexpr int kInjuryMotions[4] = {1434, 1435, 1436, 1437};
constexpr int kInjuryMotionShots[4] = {5, 8, 11, 14};

SceneCameraState& scs() { return g_scene_camera; }

// Falls back to slot 1 when there is no taker or its number lies past the slot table, so focus()
// can index the slots without a check of its own.
std::uint8_t focus_id() {
  const std::uint8_t t = g_match_flow.restart_taker;
  return t == kNoPlayer || t >= kMatchPlayerSlots ? 1 : t;
}
MatchPlayer& focus() { return g_match_players.slots[focus_id()]; }

float sin16(std::uint32_t a) { return std::sin(angle_radians(a)); }
float cos16(std::uint32_t a) { return std::cos(angle_radians(a)); }

// A player without a motion player gives -1, which matches none of the injury motions.
int current_motion(const MatchPlayer& p) {
  const MotionPlayer* mp = motion_player_of(p);
  return mp ? mp->motion_id : -1;
}

// Callers index tables of n entries with the result, so it has to stay within 0..n-1.
int random(int n) { return match_random_below(n); }

// The built-in key paths of the player-return shot: four keys each (eye,
// target, projection distance, key time).
struct ReturnKey {
  std::int16_t eye[3], target[3];
  // Key times rise from 0 to 1 over the path.
  float projection, time;
};
constexpr ReturnKey kReturnPathA[4] = {
    {{3812, -180, 9523}, {13288, -1032, -289}, 660.0f, 0.0f},
    {{3826, -180, 9537}, {13157, -1043, -410}, 660.0f, 0.71f},
    {{4068, -264, 9643}, {8779, -642, -3175}, 660.0f, 0.85f},
    {{4282, -297, 9608}, {6434, -347, -3885}, 660.0f, 1.0f},
};
constexpr ReturnKey kReturnPathB[4] = {
    {{3574, -135, 9508}, {14059, -1563, 850}, 742.5f, 0.0f},
    {{3588, -135, 9525}, {13884, -1563, 643}, 742.5f, 0.71f},
    {{3693, -140, 9553}, {11411, -1189, -1681}, 742.5f, 0.86f},
    {{3988, -149, 9703}, {6964, -1198, -3598}, 742.5f, 1.0f},
};

// The key bytes of a built-in path, as the key path loader reads them.
std::array<std::uint8_t, 80> key_bytes(const ReturnKey (&keys)[4]) {
  // Each key takes 20 bytes: six 16-bit coordinates at 0..11, then projection and time as floats
  // at 12..19, all low byte first. Writing byte by byte keeps the layout the same whatever the
  // byte order of the machine. An eye height of -180 is 0xff4c and is stored as 4c ff.
  std::array<std::uint8_t, 80> out{};
  for (int k = 0; k < 4; ++k) {
    std::uint8_t* b = out.data() + 20 * k;
    const std::int16_t v[6] = {keys[k].eye[0], keys[k].eye[1], keys[k].eye[2],
                               keys[k].target[0], keys[k].target[1], keys[k].target[2]};
    for (int i = 0; i < 6; ++i) {
      const auto u = static_cast<std::uint16_t>(v[i]);
      b[2 * i] = static_cast<std::uint8_t>(u & 0xff);
      b[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
    }
    const float f[2] = {keys[k].projection, keys[k].time};
    for (int i = 0; i < 2; ++i) {
      std::uint32_t u;
      // Copying the bits avoids reading a float through an integer pointer, which the language
      // does not allow.
      std::memcpy(&u, &f[i], 4);
      for (int j = 0; j < 4; ++j) b[12 + 4 * i + j] = static_cast<std::uint8_t>(u >> (8 * j));
    }
  }
  return out;
}
// Both arrays live as long as the program, so the path data handed over in player_return_shot can
// point straight into them.
const std::array<std::uint8_t, 80> kReturnBytesA = key_bytes(kReturnPathA);
const std::array<std::uint8_t, 80> kReturnBytesB = key_bytes(kReturnPathB);

void set_eye_and_target(const CamVec& eye, const CamVec& target) {
  set_camera_target(target.x, target.y, target.z);
  set_camera_eye(eye.x, eye.y, eye.z);
}

}  // namespace

void taker_close_up_step() {
  SceneCameraState& s = scs();
  MatchPlayer& t = focus();
  if (t.control_kind == 1) {
    // The kind changes before the update, so this frame's update already works with kind 6 instead
    // of leaving the camera unmoved for a frame.
    set_camera_kind(6);
    update_scene_camera();
    return;
  }
  // The heading is the facing plus half a turn, wrapped to 16 bits by the cast: 0x2000 becomes
  // 0xa000. The eye stands 2176 units from the player along heading + 0x4000 and looks back at a
  // point above the player's position; negative y is up.
  s.heading = static_cast<std::uint16_t>(t.facing - 0x8000);
  set_projection_distance(kRestartProjection);
  s.extra_distance = 2176;
  s.scene_state = 1;
  const std::uint32_t a = s.heading + 0x4000u;
  set_eye_and_target(vec(t.x + 2176.0f * sin16(a), -704.0f, t.z + 2176.0f * cos16(a)), vec(t.x, -512.0f, t.z));
}

// Works on the eye already set, so it has to follow set_eye_and_target. An axis past its limit is
// blended towards limit + 2048, with a weight of a quarter of the excess out of 1000. With near
// set, x = 14249 is 400 over, weighs 100 and becomes 14413.8; from 4000 over, the weight is full
// and x lands on 15897.
void eye_soft_limit(int near) {
  const float X = near ? 13849.0f : 15257.0f;
  const float Z = near ? 9113.0f : 10521.0f;
  plat::D3DXVECTOR4 e = get_camera_eye();
  const auto pull = [](float v, float limit, float* out) {
    const float a = std::fabs(v);
    if (a <= limit) return 0.0f;
    const float amount = std::min((a - limit) / 4.0f, 1000.0f);
    const float sign = v < 0.0f ? -1.0f : 1.0f;
    *out = (amount * (limit + 2048.0f) * sign + (1000.0f - amount) * v) / 1000.0f;
    return amount;
  };
  const float ez = pull(e.z, Z, &e.z);
  const float ex = pull(e.x, X, &e.x);
  // Up is negative, so adding to y lowers the eye, by half the larger weight and thus by 500 at
  // most. Neither weight can be negative, so a sum of 0 means that both axes were within their
  // limits.
  if (ez + ex != 0.0f) e.y += std::max(ez, ex) / 2.0f;
  set_camera_eye(e.x, e.y, e.z);
}

void restart_behind_ball_step() {
  SceneCameraState& s = scs();
  MatchPlayer& t = focus();
  set_projection_distance(kRestartProjection);
  const int sit = get_game_state(1), step = get_game_state(2);
  // Once the taker is under a nonzero control kind, the first two steps of a free kick force state
  // 3, which takes the hand-over branch below in this same call.
  if (t.control_kind != 0 && sit == kSituationFreeKick && (step == 0 || step == 1)) s.scene_state = 3;
  if (s.scene_state == 1) {
    const std::uint32_t a = t.wanted_angle + 0x4000u;
    // D is how far the eye stands behind the ball, T how far the aim point does, and h the aim
    // point's height. With T at 0 the camera aims straight over the ball.
    float D = 5632.0f, T = 0.0f, h = -320.0f;
    if (sit == kSituationFreeKick) {
      if (t.action_param_a == 2) D = 6656.0f, T = 2048.0f, h = -448.0f;
      else if (free_kick_mode_active()) D = 7168.0f;
    }
    const float bx = g_ball.m.x, bz = g_ball.m.z;
    set_eye_and_target(vec(bx - D * sin16(a), -1024.0f, bz - D * cos16(a)), vec(bx - T * sin16(a), h, bz - T * cos16(a)));
    eye_soft_limit(1);
  } else if (s.scene_state == 2 || s.scene_state == 3) {
    // States 2 and 3 leave this shot for kind 10. The kind and framing come first because the two
    // camera calls after them are meant to work with the new values.
    set_camera_kind(10);
    set_view_framing(kFramingRestart);
    set_scene_camera();
    update_scene_camera();
  }
  // Runs in every state, also when neither branch touched the camera.
  save_camera_pair();
}

void restart_near_view_step(int variant) {
  SceneCameraState& s = scs();
  if (variant != 1 && variant != 2) {
    opening_zoom_step();
    return;
  }
  MatchPlayer& t = focus();
  // The near view lasts only while the taker's control kind is 0 and the state is not 2; otherwise
  // kind 10 takes over within the same frame.
  if (t.control_kind != 0 || s.scene_state == 2) {
    stadium_view_reset(0);
    set_camera_kind(10);
    update_scene_camera();
    return;
  }
  const std::uint32_t a = t.wanted_angle + 0x4000u;
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  if (variant == 1) {
    set_eye_and_target(vec(bx - 3340.0f * sin16(a), -900.0f, bz - 3340.0f * cos16(a)), vec(bx, -345.0f, bz));
    set_projection_distance(kNearViewProjection);
    return;
  }
  // Variant 2 is anchored to a fixed point mirrored into the ball's quarter of the pitch, not to
  // the ball itself. A ball at x = -500, z = 300 gives the anchor (-12057, 2344); a coordinate of
  // exactly 0 counts as positive.
  const float sx = bx < 0.0f ? -1.0f : 1.0f, sz = bz < 0.0f ? -1.0f : 1.0f;
  CamVec target = vec(sx * kCornerX + 1024.0f * sin16(a), -364.0f, sz * kCornerZ + 1024.0f * cos16(a));
  CamVec eye = vec(sx * kCornerX - 3008.0f * sin16(a), -360.0f, sz * kCornerZ - 3008.0f * cos16(a));
  set_eye_and_target(eye, target);
  const int N = get_rate_mode() == 1 ? 75 : 90;
  // The ease-in runs for N frames and is skipped in state 1. The plain view has already been set
  // above, so nothing more is needed once the count reaches N.
  if (s.corner_frames < N && s.scene_state != 1) {
    s.corner_frames += 1;
    // A is the share of the starting offset still left. It falls quickly at first and then slowly:
    // with N = 90, frame 45 gives u = 0.5 and A = 0.25. At frame N it is 0, so the last eased
    // frame equals the plain view and the camera does not jump.
    const float u = 1.0f - static_cast<float>(s.corner_frames) / static_cast<float>(N);
    const float A = u * u, B = 1.0f - A;
    const bool word = t.action_param_a != 0;
    // Since A + B is 1, this is the plain height minus 500 * A, so the aim starts high and sinks
    // into place. The blends below work the same way with their own offsets.
    target.y = A * (target.y - 500.0f) + B * target.y;
    if (word) target.z = A * (target.z - 300.0f * sz) + B * target.z;
    set_camera_target(target.x, target.y, target.z);
    if (word) {
      eye.y = A * (eye.y + 100.0f) + B * eye.y;
      eye.z = A * (eye.z + 200.0f * sz) + B * eye.z;
    } else {
      eye.y = A * (eye.y + 200.0f) + B * eye.y;
    }
    float dx = eye.x - target.x, dz = eye.z - target.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    // The eye also starts up to 500 units further back along the level line from target to eye.
    // The length test prevents a division by zero when the two share the same x and z.
    if (len > 0.0f) dx /= len, dz /= len;
    eye.x += dx * 500.0f * A;
    eye.z += dz * 500.0f * A;
    set_camera_eye(eye.x, eye.y, eye.z);
  }
}

void high_behind_ball_step() {
  SceneCameraState& s = scs();
  // With 0x10000 as a full turn, view types below 9 put the eye 10240 units from the ball along
  // positive z, the others the same distance along negative x.
  s.heading = s.view_type < 9 ? 0x4000 : 0;
  // Cutting the fraction makes the camera follow the ball in whole units.
  const float bx = std::trunc(g_ball.m.x), bz = std::trunc(g_ball.m.z);
  const std::uint32_t a = s.heading + 0x4000u;
  set_eye_and_target(vec(bx - 10240.0f * sin16(a), -6144.0f, bz - 10240.0f * cos16(a)), vec(bx, 0.0f, bz));
  set_projection_distance(kRestartProjection);
}

// Kind 24 plays a stadium show list: scene_state n > 0 chooses list n - 1
// played once, 0 the stadium tour (list 4) in a loop. A list the stadium
// does not have counts as played through, so callers that wait go on.
void show_list_step() {
  constexpr int kTourList = 4;
  SceneCameraState& s = scs();
  const int n = s.scene_state != 0 ? s.scene_state - 1 : kTourList;
  if (s.step == 0) {
    if (!load_show_list(n)) {
      // After a failed load the next call only sets step back to 0, and the call after that tries
      // the load again; path_result stays 1 meanwhile.
      s.step = 2;
      s.path_result = 1;
      return;
    }
    show_reset();
    s.step = 1;
  } else if (s.step >= 2) {
    s.step = 0;
    return;
  }
  // A successful load falls through to here, so the list's first frame plays in the call that
  // loaded it.
  s.path_result = static_cast<std::uint8_t>(n == kTourList ? show_play_loop() : show_play_once());
}

void injury_stoppage_shot() {
  SceneCameraState& s = scs();
  if (s.step == 0) {
    // Step stays 0 until the situation is far enough along, so this test is repeated every frame
    // and nothing is set up before then.
    if (get_game_state(2) < 3) return;
    // The injury stoppage record of the situation code is not kept yet: the
    // stoppage player is none, the stage 0.
    const int stoppage_player = 0;
    const int stage = 0;
    const int S = stoppage_player != 0 ? stoppage_player : g_match_players.state.injured_player;
    reset_match_camera();
    set_camera_mode(S);
    const int r = random(3);
    const MatchPlayer& p = g_match_players.slots[S < kMatchPlayerSlots ? S : 1];
    if (stoppage_player != 0) {
      const int motion = current_motion(p);
      for (int i = 0; i < 4; ++i)
        if (motion == kInjuryMotions[i]) start_bank_shot(10, kInjuryMotionShots[i] + r);
      set_path_mirror(0);
    } else if (stage == 0) {
      // The draw r is 0..2, so grade 4 picks bank shots 10..12 and the other grades 7..9.
      start_bank_shot(10, (g_match_players.state.injury_grade == 4 ? 10 : 7) + r);
      set_path_mirror(motion_mirrored(p) ? 2 : 0);
    } else {
      start_bank_shot(10, (stage == 1 ? 1 : 4) + r);
      set_path_mirror(0);
    }
    set_camera_flags(0);
    s.step = 1;
    // The set-up frame drives the camera too, so the new shot takes effect at once.
    match_camera_frame();
  } else if (s.step == 1) {
    match_camera_frame();
  }
}

void player_return_shot() {
  SceneCameraState& s = scs();
  if (s.step == 0) {
    std::uint8_t R = g_match_players.state.returning_player;
    if (R == kNoPlayer || R >= kMatchPlayerSlots) R = 1;
    const MatchPlayer& p = g_match_players.slots[R];
    const int r = random(3);
    // Two draws in three take a built-in key path, the third a fixed camera.
    if (r == 1 || r == 2) {
      // A player with any other motion, or with no motion player, gets path B.
      const auto& bytes = current_motion(p) == kInjuryMotions[0] ? kReturnBytesA : kReturnBytesB;
      start_camera_shot_default(3, CameraPathData{bytes.data(), static_cast<std::uint32_t>(bytes.size())},
                                p.x <= 0.0f ? 2 : 0, 240.0f);
    } else {
      static constexpr int kSpots[4] = {18, 0, 3, 4};
      set_camera_mode(R);
      const int spot = kSpots[random(4)];
      set_camera_shake(0.0f);
      start_fixed_camera(spot);
      clear_camera_limits(kLimitCorners);
      set_camera_response(0.9f);
      // Spot 18 gets a distance of 1200..2199, the other spots 2000..2999.
      set_camera_view_distance(spot == 18 ? 1200.0f + random(1000) : 2000.0f + random(1000));
      set_depth_band_mode(4);
      set_camera_flags(1);
    }
    s.step = 1;
    // Unlike the other stoppage shots here, the set-up call returns without running the match
    // camera, which starts with the next call.
    return;
  }
  match_camera_frame();
}

void figure_path_shot() {
  SceneCameraState& s = scs();
  if (s.step == 0) {
    reset_match_camera();
    set_camera_mode(0);
    // Picks one of bank shots 1..5 without waiting for a step of the situation.
    start_bank_shot(10, 1 + random(5));
    set_path_mirror(0);
    set_camera_flags(0);
    s.step = 1;
  }
  match_camera_frame();
}

void injury_scene_shot() {
  SceneCameraState& s = scs();
  if (s.step == 0) {
    if (get_game_state(2) < 3) return;
    // An even draw between a bank path, framing the restart taker's slot, and a fixed camera on
    // the injured player.
    if (random(2) == 1) {
      reset_match_camera();
      set_camera_mode(focus_id());
      start_bank_shot(10, 19 + random(2));
      set_path_mirror(motion_mirrored(focus()) ? 2 : 0);
      set_camera_flags(0);
    } else {
      static constexpr int kSpots[9] = {0, 3, 4, 10, 14, 6, 5, 7, 13};
      set_camera_mode(g_match_players.state.injured_player);
      const int spot = kSpots[random(9)];
      set_camera_shake(1.0f);
      set_camera_response(0.8f);
      start_fixed_camera(spot);
      set_camera_offset(0.0f, -120.0f, 0.0f);
      set_camera_view_distance(2000.0f + random(1000));
      set_depth_band_mode(8);
      set_camera_flags(3);
    }
    s.step = 1;
  }
  match_camera_frame();
}

void start_fixed_spot_shot(const FixedSpotShot& shot) {
  set_camera_mode(shot.subject);
  set_camera_shake(shot.follow);
  start_fixed_camera(shot.spot);
  // A mask of 0 skips the call, so the limits stay as start_fixed_camera left them.
  if (shot.cleared_limits) clear_camera_limits(shot.cleared_limits);
  set_camera_response(shot.zoom);
  set_camera_view_distance(shot.view_distance);
  set_depth_band_mode(shot.depth_band_mode);
  set_camera_flags(shot.flags);
}
