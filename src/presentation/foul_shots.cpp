// The foul and injury approach scenes (see foul_shots.h).
//
// The foul scene's record is the match's StoppageScene: its scene kind is
// the foul scene kind (0..9), its card level the foul class, flags2 the
// foul's flag word and flags the scene bits (0x2 marks the long drift).
// The situation frame counter the steps read, reset and lower is the
// stoppage's counter of the current step (the reaction's, then the staged
// scene's); doing so lengthens or shortens the situation's step, as the
// scene's timing wants.
#include "presentation/foul_shots.h"

#include <cmath>

#include "graphics/data/view_params.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/core/action_codes.h"
#include "match/core/fouls.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_player.h"
#include "match/scenes/foul_situation.h"
#include "presentation/camera_kinds.h"
#include "presentation/camera_local.h"
#include "presentation/goal_shots.h"
#include "presentation/hud_requests.h"
#include "presentation/match_camera.h"
#include "presentation/view_camera.h"

using namespace camera_detail;

// Holds what the scenes must remember between frames: a drift record each for injury and foul, the
// gliding zoom and the frame count of the current shot. The step number itself is kept in
// g_scene_camera, so resetting this state does not restart a scene.
FoulShotState g_foul_shots;

void reset_foul_shots() { g_foul_shots = FoulShotState{}; }

namespace {

constexpr int kReferee = 0;
constexpr std::uint16_t kFlagCloseUp = 0x2, kFlagLongReferee = 0x4, kFlagPathB = 0x40, kFlagPathC = 0x80,
                        kFlagReferee = 0x600, kFlagPathA = 0x8000;
constexpr std::uint8_t kBitsLongDrift = 0x2, kBitsNoLongDrift = 0x30;

// The fallback to 60 also protects the divisions by the frame rate in the pan.
int fps() { return g_sim_rate.sim_fps ? g_sim_rate.sim_fps : 60; }
int random(int n) { return match_random_below(n); }

// The three lookups below always give an id of 1..22: a missing victim or injured player becomes
// the offender, and a missing offender becomes player 1.
int offender() {
  const int a = foul_offender();
  return a >= 1 && a <= 22 ? a : 1;
}
int victim() {
  const int b = foul_victim();
  return b >= 1 && b <= 22 ? b : offender();
}
int injured() {
  const int i = g_match_players.state.injured_player;
  return i >= 1 && i <= 22 ? i : offender();
}
// An id out of range falls back to slot 0, the slot used for the referee.
const MatchPlayer& fig(int id) { return g_match_players.slots[id >= 0 && id < kMatchPlayerSlots ? id : 0]; }

StoppageScene& scene() { return g_stoppage_scene; }
// The situation's frame counter: the reaction step counts in step_frames,
// the staged scene from its stage step on in scene_frames.
std::uint16_t& counter() { return get_game_state(2) <= 1 ? scene().step_frames : scene().scene_frames; }
int foul_class() { return scene().card_level; }
std::uint16_t foul_flags() { return scene().flags2; }

bool mirrored(int id) { return camera_detail::motion_mirrored(fig(id)); }
int motion_of(int id) {
  const MotionPlayer* mp = motion_player_of(fig(id));
  // -1 matches none of the motion ids the foul scene tests for.
  return mp ? mp->motion_id : -1;
}

float limit() { return pan_z_limit(g_scene_camera.view_type); }

// While this holds, step 0 of both scenes waits and the slowing pan is held back.
bool stadium_check() { return g_scene_camera.view_type == 7 && stadium_view_state() != 0; }
bool player_view_check() {
  if (g_scene_camera.view_type != 12) return false;
  const int id = g_view_camera.follow_subject;
  return id >= 1 && id <= 22 && squad_player_of(fig(id)).blocked;
}

// Measures how far the view camera would move in one frame, then lets that motion run out evenly
// over n frames. A drift of 6 with n = 30 loses 0.2 a frame: the camera moves 6, then 5.8, down to
// 0.2.
void drift_start(ApproachDrift& a, int n) {
  ViewCameraPair pair{get_camera_eye(), get_camera_target()};
  const ViewCameraPair old = pair;
  view_camera_step(&pair);
  a.drift[0] = pair.eye.x - old.eye.x, a.drift[1] = pair.eye.y - old.eye.y, a.drift[2] = pair.eye.z - old.eye.z;
  a.drift[3] = pair.target.x - old.target.x, a.drift[4] = pair.target.y - old.target.y,
  a.drift[5] = pair.target.z - old.target.z;
  g_scene_camera.heading = 0;
  for (int i = 0; i < 6; ++i) a.step[i] = a.drift[i] / static_cast<float>(n > 0 ? n : 1);
}

void drift_frame(ApproachDrift& a) {
  const plat::D3DXVECTOR4 e = get_camera_eye(), t = get_camera_target();
  set_camera_eye(e.x + a.drift[0], e.y + a.drift[1], e.z + a.drift[2]);
  set_camera_target(t.x + a.drift[3], t.y + a.drift[4], t.z + a.drift[5]);
  // The drift is reduced after use and not clamped at zero, so calling this for more than n frames
  // would send the camera backwards. The callers stop by the situation's counter.
  for (int i = 0; i < 6; ++i) a.drift[i] -= a.step[i];
}

// One view camera step on a copy: the live camera does not move.
void view_step_on_copy() {
  ViewCameraPair pair{get_camera_eye(), get_camera_target()};
  view_camera_step(&pair);
}

// Sets the acceleration so that f frames of speeding up and f frames of slowing down cover the
// distance to the player. At 1800 units and f = 60 it is 0.5: the speed reaches 30 after 885
// units, and slowing down covers the other 915.
void pan_start(ApproachDrift& a, int player) {
  const MatchPlayer& p = fig(player);
  float pz = p.z;
  if (pz > limit()) pz = limit();
  const plat::D3DXVECTOR4 t = get_camera_target();
  const float dx = p.x - t.x, dz = pz - t.z;
  a.pan_speed = 0.0f;
  const int f = fps();
  a.pan_accel = static_cast<float>(static_cast<int>(std::sqrt(dx * dx + dz * dz))) / static_cast<float>(f * f);
  a.pan_angle = angle_to_point(t.x, t.z, p.x, pz);
}

void pan_frame(ApproachDrift& a, bool accelerate) {
  const plat::D3DXVECTOR4 t = get_camera_target();
  // The quarter turn fits the stored angle to the use of sine for x and cosine for z; the mask
  // keeps it within the 16-bit circle.
  const std::uint32_t ang = (a.pan_angle + 0x4000u) & 0xffffu;
  float x = t.x + a.pan_speed * std::sin(angle_radians(ang));
  float z = t.z + a.pan_speed * std::cos(angle_radians(ang));
  a.pan_speed += accelerate ? a.pan_accel : -a.pan_accel;
  if (z > limit()) z = limit();
  set_camera_target(x, t.y, z);
}

void distance_band(float distance, int band) {
  set_camera_view_distance(distance);
  set_depth_band_mode(static_cast<std::uint32_t>(band));
  set_camera_flags(3);
}

// Half of these ten spots are the ones spot_not_high rejects; spot_from_h draws from those five
// only.
int spot_from_w() {
  static constexpr int kW[10] = {0, 3, 4, 10, 14, 6, 5, 7, 13, 17};
  return kW[random(10)];
}
int spot_from_h() {
  static constexpr int kH[5] = {10, 14, 0, 3, 4};
  return kH[random(5)];
}

void zoom(float z) { set_camera_response(z); }

// The stored zoom glides down to 0.1.
void zoom_glide() {
  FoulShotState& f = g_foul_shots;
  // The glide works on its own stored value, not on the last zoom sent. From 0.6 it takes about
  // 100 frames; with the stored value at 0 it does nothing, and a zoom set directly stays.
  if (f.zoom > 0.1f) {
    f.zoom -= 0.005f;
    zoom(f.zoom);
  }
}

// The limit is tested before the change, so the distance can end up to one step past it: 901 with
// a step of 4 becomes 897. grow_view behaves likewise at its ceiling.
void shrink_view(float by, float floor) {
  const float v = camera_view_distance();
  if (v > floor) set_camera_view_distance(v - by);
}
void grow_view(float by, float ceiling) {
  const float v = camera_view_distance();
  if (v <= ceiling) set_camera_view_distance(v + by);
}

// Hands the rest of the scene to a bank shot and goes to the resting step 32. The player who
// decides the mirroring need not be the subject: step 25 shows the victim but mirrors by the
// offender.
void bank_tail(int subject, int shot, int mirror_of) {
  set_camera_mode(subject);
  start_bank_shot(10, shot);
  set_path_mirror(mirrored(mirror_of) ? 2 : 0);
  set_camera_flags(0);
  g_scene_camera.step = 32;
}

void quadrant_close(int subject, float zoom_value, float distance, int band) {
  const int s = spot_by_quadrant();
  set_camera_mode(subject);
  set_camera_shake(0.0f);
  start_fixed_camera(s);
  zoom(zoom_value);
  distance_band(distance, band);
}

// The longer drift needs a foul without a card, no injury and an offender who is free for a scene.
// His side must be behind, or level once get_game_state(0) is at least 1, and even then only 30
// draws in 100 pass.
bool long_drift() {
  const StoppageScene& s = scene();
  MatchPlayer& a = g_match_players.slots[offender()];
  if (foul_class() != kCardNone || (s.flags & kBitsNoLongDrift) || a.action_state == kActWalkToRestart) return false;
  if (!player_free_for_scene(&a) || g_match_players.state.injured_player != 0) return false;
  const int side = offender() < 12 ? 0 : 1;
  const int own = team_score(side, 1), other = team_score(1 - side, 1);
  const bool behind = own < other || (get_game_state(0) >= 1 && own == other);
  return behind && random(100) >= 70;
}

// Starts no fixed camera of its own, because spot_facing_player has already done so when
// decision_step calls this.
void close_shot() {
  FoulShotState& f = g_foul_shots;
  set_camera_mode(offender());
  set_extra_subjects(0.7f, 3);
  set_camera_shake(0.0f);
  f.zoom = 0.6f;
  zoom(0.6f);
  set_camera_offset(0.0f, -20.0f, 0.0f);
  distance_band(random(3) > 0 ? 1000.0f + static_cast<float>(random(1600)) : 800.0f + static_cast<float>(random(800)), 3);
}

// Picks the first shot from the scene kind, with the foul flags, the card level and chance
// deciding between variants. The result is a step of scene_camera_sequence; 5 means no shot, and
// the sequence then asks again next frame.
int decision_step() {
  const int a = offender();
  const std::uint16_t ff = foul_flags();
  switch (scene().scene_kind) {
    case 3: return random(2) == 1 ? 9 : 28;
    case 4: return random(2) == 1 ? 12 : 10;
    case 5:
      if (!(ff & kFlagPathA)) return 12;
      return random(2) == 1 ? 12 : 10;
    case 7:
      if (ff & kFlagPathB) return 25;
      if (foul_class() != 1) return 21;
      return random(2) == 1 ? 21 : 23;
    case 8: return 13 + 2 * random(3);
    case 1: case 2: case 6: case 9: {
      const bool sent_off = squad_player_of(fig(a)).yellow_count == 2;
      // The order counts: spot_facing_player starts a camera as soon as it succeeds, even if the
      // later tests refuse the shot. Steps 6 and 26 then start their own camera over it.
      if (spot_facing_player() == 1 && random(10) <= 7 && !sent_off) {
        close_shot();
        return 18;
      }
      const MatchPlayer& p = fig(a);
      const MatchPlayer& r = fig(kReferee);
      const float dx = p.x - r.x, dz = p.z - r.z;
      // 2359296 is 1536 squared: the shot of both needs offender and referee within 1536 units of
      // each other.
      if (random(10) <= 5 && dx * dx + dz * dz <= 2359296.0f && !sent_off) return 6;
      return 26;
    }
    default: return 5;
  }
}

float squared(int a, int b) {
  const MatchPlayer& p = fig(a);
  const MatchPlayer& q = fig(b);
  return (p.x - q.x) * (p.x - q.x) + (p.z - q.z) * (p.z - q.z);
}

}  // namespace

// View types outside 0..8 get 16384, a wider limit than any in the table.
float pan_z_limit(int view_type) {
  static constexpr float kLimits[9] = {7168, 7168, 6656, 5632, 6656, 5632, 8192, 8192, 8192};
  return view_type >= 0 && view_type < 9 ? kLimits[view_type] : 16384.0f;
}

bool spot_not_high(int spot) { return !(spot == 0 || spot == 3 || spot == 4 || spot == 10 || spot == 14); }

// Chooses among three spots by the offender's pitch quadrant and by where he faces. At x and z
// above 0 with facing 0x8000, group 3 offers spots 5, 3 and 13. Since no group contains spot 0,
// returning 0 for a repeat guarantees that the camera changes place.
int spot_by_quadrant() {
  const MatchPlayer& a = fig(offender());
  const int f = a.facing & 0xffff;
  int group;
  if (a.x > 0.0f && a.z > 0.0f) group = (f >= 0x4000 && f <= 0xC000) ? 3 : 1;
  else if (a.x > 0.0f) group = (f >= 0x1000 && f <= 0x7000) ? 2 : ((f >= 0x8000 && f <= 0xB000) ? 3 : 1);
  else if (a.z > 0.0f) group = (f < 0x4000 || f > 0xC000) ? 1 : 3;
  else group = (f >= 0x1000 && f <= 0x7000) ? 4 : (f >= 0xD000 ? 1 : 3);
  static constexpr int kGroups[4][3] = {{7, 4, 17}, {18, 19, 11}, {5, 3, 13}, {18, 21, 15}};
  const int spot = kGroups[group - 1][random(3)];
  return spot == g_match_camera.spot_index ? 0 : spot;
}

// Looks for a spot within 4096 angle units, 22.5 degrees, of where the offender faces, then tries
// the referee. Returning 1 means the camera there has already been started.
int spot_facing_player() {
  auto refused = [](int s) {
    switch (s) {
      case 0: case 1: case 2: case 3: case 4: case 6: case 10: case 11: case 14: case 15: case 19: case 21:
      case 24: case 25: case 26: case 27: return true;
      default: return false;
    }
  };
  for (int who : {offender(), kReferee}) {
    int order[kFixedSpotCount];
    spots_by_facing(who, 4096, order);
    const int s = order[0];
    // A refused best spot ends the search at once; the referee is not tried after it.
    if (refused(s)) return 0;
    if (spot_angle_from_facing(who, s) <= 4096) {
      start_fixed_camera(s);
      return 1;
    }
  }
  return 0;
}

// Drifts on for f / 2 frames, speeds up a pan towards the injured player until 3f / 2, slows it
// until 5f / 2 and then waits for the staged scene. The counter is only read here and never reset,
// so these times add up, unlike in the foul scene.
void injury_approach_scene() {
  SceneCameraState& s = g_scene_camera;
  ApproachDrift& d = g_foul_shots.injury;
  const int f = fps();
  const std::uint16_t c = counter();
  switch (s.step) {
    case 0:
      if (player_view_check()) {
        s.step = 4;
      } else if (!stadium_check()) {
        if (get_game_state(2) == 1) {
          drift_start(d, f / 2);
          s.step = 1;
        } else {
          view_step_on_copy();
        }
      }
      break;
    case 1:
      // Beyond the limit the drift is skipped, but the step still ends on time.
      if (get_camera_target_z() < limit()) drift_frame(d);
      if (c >= f / 2) s.step = 2;
      break;
    case 2:
    case 3:
      // Step 2 prepares the pan and goes straight on to step 3, so no frame is lost between drift
      // and pan.
      if (s.step == 2) {
        d.drift[3] = d.drift[5] = 0.0f;
        pan_start(d, injured());
        s.step = 3;
      }
      if (c < f + f / 2) pan_frame(d, true);
      else s.step = 4;
      break;
    case 4:
      // Slowing must end after about f frames, or the speed would turn negative and the pan would
      // run back.
      if (!player_view_check() && !stadium_check() && c < f / 2 + 2 * f) pan_frame(d, false);
      if (get_game_state(2) == 4) {
        // An even chance between a bank shot of the offender and a fixed camera on the injured
        // player; both end in step 5, which only runs the match camera.
        if (random(2) == 1) {
          reset_match_camera();
          set_camera_mode(offender());
          start_bank_shot(10, 19 + random(2));
          set_path_mirror(mirrored(offender()) ? 2 : 0);
          set_camera_flags(0);
        } else {
          static constexpr int kInjurySpots[9] = {0, 3, 4, 10, 14, 6, 5, 7, 13};
          set_camera_mode(injured());
          const int spot = kInjurySpots[random(9)];
          set_camera_shake(1.0f);
          zoom(0.1f);
          start_fixed_camera(spot);
          set_camera_offset(0.0f, -120.0f, 0.0f);
          distance_band(1500.0f + static_cast<float>(random(1000)), 8);
        }
        s.step = 5;
      }
      break;
    default: match_camera_frame(); break;
  }
}

// Runs the foul scene as a state machine, one call a frame. Steps 0 to 5 cover the approach by
// drift and pan until get_game_state(2) becomes 4; decision_step then picks a shot, whose steps
// mostly end in 32 or 20.
void scene_camera_sequence() {
  if (get_game_state(1) != kSituationFoul) return;
  SceneCameraState& s = g_scene_camera;
  FoulShotState& fs = g_foul_shots;
  ApproachDrift& d = fs.foul;
  const int f = fps();
  const int a = offender(), b = victim();
  // A reference on purpose: writing to c changes the situation's own counter, and with it the
  // length of the step.
  std::uint16_t& c = counter();
  if (s.step >= 33) return;
  switch (s.step) {
    case 0:
      fs.zoom = 0.0f;
      if (deferred_restart_pending()) {
        view_step_on_copy();
        s.step = 5;
      } else if (player_view_check()) {
        s.step = 5;
      } else if (!stadium_check()) {
        if (get_game_state(2) == 1) {
          // The long drift lasts f frames instead of f / 2 and leads to its own shot in step 2,
          // without the pan and without decision_step.
          if (long_drift()) {
            drift_start(d, f);
            scene().flags |= kBitsLongDrift;
            s.step = 2;
          } else {
            drift_start(d, f / 2);
            s.step = 1;
          }
        } else {
          view_step_on_copy();
        }
      }
      return;
    case 1:
      if (get_camera_target_z() < limit()) drift_frame(d);
      if (c >= f / 2) {
        c = 0;
        s.step = 3;
      }
      return;
    case 2: {
      // Tests where the target would be after this frame's drift, so the move itself cannot carry
      // it past the limit.
      if (limit() > get_camera_target_z() + d.drift[5]) drift_frame(d);
      if (c < f) return;
      c = 0;
      const int spot = spot_by_quadrant();
      const int m = motion_of(b);
      // If the victim plays one of these four motions, the camera takes him in 71 draws of 100;
      // otherwise it shows the offender.
      const bool victim_shot = (m == 1142 || m == 1145 || m == 1146 || m == 1147) && random(100) <= 70;
      set_camera_mode(victim_shot ? b : a);
      set_camera_shake(0.0f);
      start_fixed_camera(spot);
      zoom(0.1f);
      switch (random(3)) {
        case 0: distance_band(800.0f + static_cast<float>(random(1000)), 4); break;
        case 1: distance_band(2000.0f + static_cast<float>(random(1000)), 8); break;
        default: distance_band(700.0f + static_cast<float>(random(500)), 4); break;
      }
      hud_request_show(0);
      // The stored zoom is still 0 from step 0, so the glide in step 32 leaves the 0.1 set above
      // alone.
      s.step = 32;
      return;
    }
    default: break;
  }
  // Steps 3 to 5 are plain ifs rather than cases, so that one can run into the next, and on into
  // the chosen shot, within a single frame.
  if (s.step == 3) {
    d.drift[3] = d.drift[5] = 0.0f;
    pan_start(d, b);
    s.step = 4;
  }
  if (s.step == 4) {
    if (c < f) {
      pan_frame(d, true);
      return;
    }
    // Restarting the counter gives the slowing pan in step 5 the same f frames as the speeding up,
    // which brings it to rest at the player.
    c = 0;
    s.step = 5;
  }
  if (s.step == 5) {
    if (deferred_restart_pending()) {
      view_step_on_copy();
      return;
    }
    if (!player_view_check() && !stadium_check() && c < f) pan_frame(d, false);
    if (get_game_state(2) != 4) return;
    s.step = static_cast<std::uint8_t>(decision_step());
    fs.frames = 0;
    apply_camera_fog_preset(1);
    // No shot fits this scene kind, so the camera stays as it is and the choice is repeated next
    // frame.
    if (s.step == 5) return;
    // close_shot has already set up the camera, so only the match camera's frame is left to run.
    if (s.step == 18) {
      match_camera_frame();
      return;
    }
  }
  switch (s.step) {
    case 6:
      set_camera_subject_both(0, a);
      set_camera_subject_both(1, kReferee);
      set_camera_shake(0.0f);
      start_fixed_camera(spot_from_w());
      fs.zoom = 0.6f;
      zoom(0.6f);
      set_camera_offset(0.0f, -20.0f, 0.0f);
      distance_band(1000.0f + static_cast<float>(random(1000)), 4);
      s.step = 7;
      break;
    case 7:
      // Waits for the flag, then shows the offender, or in 29 draws of 100 the referee if his
      // flags are set. From a spot that is not high, turning to the referee is enough; otherwise
      // the view cuts to a new spot, and the counter is set to f or 2f to time the rest.
      if (foul_flags() & kFlagCloseUp) {
        if (!(foul_flags() & kFlagReferee) || random(100) <= 70) {
          set_camera_mode(a);
          fs.zoom = 0.7f;
          zoom(0.7f);
          fs.frames = 0;
          s.step = 8;
        } else if (spot_not_high(g_match_camera.spot_index)) {
          set_camera_mode(kReferee);
          zoom(0.9f);
          s.step = 32;
        } else {
          c = static_cast<std::uint16_t>(scene().scene_kind == 1 ? f : 2 * f);
          quadrant_close(kReferee, 0.7f, 800.0f + static_cast<float>(random(800)), 3);
          set_camera_offset(0.0f, -20.0f, 0.0f);
          s.step = 32;
        }
      }
      break;
    case 8:
      fs.frames += 1;
      // The equality makes this a single draw, five in ten, at frame 2f. If it fails, the shot
      // goes on and closes in down to about 900.
      if (fs.frames == 2 * f && random(10) <= 4) s.step = 19;
      if (fs.frames >= 2 * f) shrink_view(4.0f, 900.0f);
      zoom_glide();
      break;
    case 9:
      // Card levels 1 and 2 show the referee, others the offender.
      if (foul_class() != 1 && foul_class() != 2) bank_tail(a, 25 + random(2), a);
      else bank_tail(kReferee, 27 + random(2), kReferee);
      return;
    case 10:
    case 11:
      if (s.step == 10) {
        fs.frames = 0;
        set_camera_subject_both(0, b);
        set_camera_subject_both(1, a);
        set_camera_shake(0.0f);
        start_fixed_camera(spot_from_w());
        zoom(0.7f);
        distance_band(random(3) > 0 ? 1500.0f + static_cast<float>(random(1000)) : 2300.0f + static_cast<float>(random(1500)), 3);
        s.step = 11;
      }
      fs.frames += 1;
      if (fs.frames == 3 * f) {
        if (random(10) < 5) s.step = 19;
        else {
          set_camera_mode(b);
          zoom(0.9f);
        }
      }
      break;
    case 12: {
      // random(2) adds 0 or 1, so each case has a pair of shots: 21 and 22 for kind 4, 17 and 18
      // with the flag, 23 and 24 without.
      const int base = scene().scene_kind == 4 ? 21 : ((foul_flags() & kFlagPathA) ? 17 : 23);
      bank_tail(a, base + random(2), a);
      return;
    }
    case 13:
    case 14:
      if (s.step == 13) {
        fs.frames = 0;
        set_camera_mode(a);
        set_camera_shake(0.0f);
        start_fixed_camera(random(100) > 70 ? spot_from_w() : spot_from_h());
        zoom(0.7f);
        distance_band(1000.0f + static_cast<float>(random(1500)), 3);
        s.step = 14;
      }
      {
        fs.frames += 1;
        const int t = foul_class() == 1 ? 3 * f : 5 * f;
        if (fs.frames == t && random(10) <= 4) {
          // Turns the counter back by one and a half times f to give the next shot time: at f =
          // 60, 200 becomes 110. A value of 80 becomes 0, since the unsigned counter would
          // otherwise wrap round to a huge one.
          if (foul_class() != 1) c = static_cast<std::uint16_t>(c > f * 3 / 2 ? c - f * 3 / 2 : 0);
          s.step = 19;
          match_camera_frame();
          return;
        }
        if (fs.frames >= t) shrink_view(4.0f, 900.0f);
      }
      break;
    case 15:
      fs.frames = 0;
      set_camera_mode(b);
      set_extra_subjects(0.7f, 3);
      set_camera_shake(0.0f);
      start_fixed_camera(random(100) > 70 ? spot_from_w() : spot_from_h());
      zoom(0.7f);
      distance_band(1000.0f + static_cast<float>(random(800)), 3);
      s.step = 16;
      break;
    case 16:
      fs.frames += 1;
      if (fs.frames == 2 * f && random(10) <= 4) {
        s.step = 19;
        if (foul_class() != 1) c = static_cast<std::uint16_t>(c > f * 3 / 2 ? c - f * 3 / 2 : 0);
      } else if (fs.frames >= 2 * f) {
        // The view widens by 5 a frame and passes to the offender once it is at least 1500 away;
        // starting from 1000 that takes 100 frames.
        if (camera_view_distance() >= 1500.0f) {
          set_camera_mode(a);
          zoom(0.7f);
        }
        grow_view(5.0f, 2300.0f);
      }
      break;
    case 17: {
      const int shot = foul_class() == 1 ? 31 + random(2) : ((foul_flags() & kFlagPathC) ? 1 + random(2) : 3 + random(2));
      bank_tail(a, shot, a);
      return;
    }
    // Holds the close shot with its gliding zoom until both flag groups are present, then turns to
    // the referee from the same spot.
    case 18:
      if ((foul_flags() & kFlagCloseUp) && (foul_flags() & kFlagReferee)) {
        set_camera_mode(kReferee);
        set_camera_shake(0.0f);
        zoom(0.7f);
        s.step = 32;
      } else {
        zoom_glide();
      }
      break;
    case 19:
      // Drops the extra subjects that close_shot or step 15 may have set, as this closing shot is
      // for the offender alone.
      set_extra_subjects(0.0f, 0);
      quadrant_close(a, 0.7f, 500.0f + static_cast<float>(random(500)), 3);
      // Step 20 has no case of its own: it just runs the match camera, so this shot stays until
      // the scene ends.
      s.step = 20;
      break;
    case 21:
      fs.frames = 0;
      set_camera_mode(a);
      start_fixed_camera(spot_from_w());
      zoom(0.7f);
      distance_band(foul_class() == 1 ? 1500.0f + static_cast<float>(random(1000)) : 2000.0f + static_cast<float>(random(1500)), 3);
      s.step = 22;
      break;
    case 22:
      fs.frames += 1;
      if (fs.frames == 3 * f && random(10) <= 4) s.step = 19;
      break;
    case 23:
      set_camera_mode(b);
      start_fixed_camera(spot_from_w());
      zoom(0.7f);
      distance_band(1000.0f + static_cast<float>(random(800)), 3);
      s.step = 24;
      break;
    case 24:
      // Once the two are within 256 units of each other, both become subjects and the view widens;
      // nothing here separates them again.
      if (squared(a, b) <= 65536.0f) {
        set_camera_subject_both(0, a);
        set_camera_subject_both(1, b);
        zoom(0.7f);
        grow_view(5.0f, 2000.0f);
      }
      break;
    case 25: bank_tail(b, 29 + random(2), a); return;
    case 26:
      set_camera_mode(kReferee);
      set_camera_shake(0.0f);
      start_fixed_camera(spot_from_h());
      zoom(0.8f);
      distance_band(1000.0f + static_cast<float>(random(1000)), 3);
      fs.frames = 0;
      s.step = 27;
      break;
    case 27: {
      const bool long_look = (foul_flags() & kFlagLongReferee) != 0;
      // Passes to the offender when he comes within 640 units of the referee. The test of the
      // current subject keeps the switch from repeating each frame, and the long look rules it
      // out.
      if (squared(a, kReferee) <= 409600.0f && camera_subject0() != a && !long_look) {
        set_camera_mode(a);
        zoom(1.0f);
      }
      fs.frames += 1;
      if (fs.frames == (long_look ? 4 * f : f * 5 / 2)) {
        if ((foul_flags() & kFlagReferee) && random(100) <= 30) {
          set_camera_mode(kReferee);
        } else {
          // The offender is already in view, so the shot ends with a firmer zoom instead of a cut;
          // the stored zoom is set too, so that step 32 glides on from 1.0.
          if (camera_subject0() == a) {
            fs.zoom = 1.0f;
            zoom(1.0f);
            s.step = 32;
            match_camera_frame();
            return;
          }
          set_camera_mode(a);
        }
        set_camera_shake(0.0f);
        start_fixed_camera(spot_by_quadrant());
        fs.zoom = 0.3f;
        zoom(0.3f);
        distance_band(700.0f + static_cast<float>(random(600)), 3);
        // Sets the situation's counter so that the new shot starts from a fixed point in the step,
        // however long the look at the referee took.
        c = static_cast<std::uint16_t>(scene().scene_kind == 1 ? f * 3 / 2 : f * 5 / 2);
        s.step = 32;
        fs.frames = 0;
      }
      break;
    }
    case 28:
      fs.frames = 0;
      set_camera_mode(kReferee);
      start_fixed_camera(spot_from_w());
      zoom(0.8f);
      distance_band(random(2) == 1 ? 3500.0f + static_cast<float>(random(1500)) : 1800.0f + static_cast<float>(random(800)), 4);
      s.step = 29;
      break;
    case 29:
      fs.frames += 1;
      // One draw at frame 2f decides between a cut to a closer spot and staying here while the
      // view closes in by 8 a frame.
      if (fs.frames == 2 * f && random(10) <= 4) {
        set_camera_shake(0.0f);
        start_fixed_camera(spot_by_quadrant());
        zoom(0.8f);
        distance_band(800.0f + static_cast<float>(random(800)), 3);
        s.step = 32;
      } else if (fs.frames >= 2 * f) {
        shrink_view(8.0f, 900.0f);
      }
      break;
    // The common resting step: no more cuts, only the zoom glides on to 0.1 until the scene ends.
    case 32: zoom_glide(); break;
    default: break;
  }
  // Reached by the steps that break. The bank shot steps return earlier, so their match camera
  // first runs in the next frame, from step 32.
  match_camera_frame();
}
