// The match view camera: see view_camera.h. The framing sub-mode and the
// claim countdown are the ball code's camera cue and cue frames (the ball
// code writes them when a ball is claimed or a restart is set up; this
// camera counts the countdown down and drops back to following).
#include "presentation/view_camera.h"

#include <algorithm>
#include <cmath>

#include "frontend/controller_config.h"
#include "graphics/data/view_params.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/setpieces/restarts.h"
#include "match/core/sim_rate.h"
#include "presentation/camera_kinds.h"
#include "presentation/camera_local.h"
#include "presentation/match_camera.h"
#include "core/fade.h"
#include "core/game_time.h"
#include "core/random.h"
#include "core/system_values.h"

using namespace camera_detail;

// Computes the eye and target of the match camera each step. view_camera_step picks one routine by
// view type: stadium for 6 and 7, end for 9 to 11, player for 12, side for the rest. The routine
// chooses a focus point from the ball, its owner, the landing point or the restart spot, then
// blends or snaps the pair towards it. The framing sub-mode in the ball state selects the branch,
// while g_scene_camera and g_view_camera carry lead, weight and stadium state between steps.
// apply_view_camera runs this on the live camera and refresh_saved_pair on the stored pair.
ViewCameraState g_view_camera;
void reset_view_camera_state() { g_view_camera = ViewCameraState{}; }

namespace {

// One row of nine values per view type 0..11.
struct ViewFraming {
  // The limits bound the focus point, not the eye. Side views derive the eye from x_divisor and
  // eye_z_offset, end views from eye_x_offset, and restart_follow_step reads the three eye values
  // of views 6 and 7 as an absolute position.
  std::int16_t lead, target_height, eye_x_offset, eye_height, eye_z_offset, z_min, z_max, x_limit, x_divisor;
};
constexpr ViewFraming kViewFraming[12] = {
    {256, -142, 0, -2432, 7417, -4608, 7168, 13056, 144},
    {496, -128, 0, -3835, 9439, -4864, 7168, 12544, 144},
    {656, -100, 0, -5800, 12426, -4608, 6656, 12544, 132},
    {656, -100, 0, -6735, 15894, -2560, 5632, 11776, 132},
    {656, -224, 0, -23552, 16512, -5888, 6656, 11008, 128},
    {656, -128, 0, -3835, 12907, -6144, 5632, 12288, 144},
    {0, -196, 0, -4608, 21376, -6144, 8192, 11520, 144},
    {0, -196, 0, -4608, 21376, -6144, 8192, 13056, 144},
    {416, -228, 0, -2151, 7417, -5376, 8192, 13056, 144},
    {0, 0, -7320, -1894, 0, -8192, 8292, 10831, -16384},
    {0, 100, -10017, -2642, 0, -7936, 7936, 9954, -1},
    {0, 100, -13485, -4069, 0, -7408, 7408, 9040, -1},
};
constexpr int kPlayerView = 12;
constexpr float kSideProjection = 1430.0f;
constexpr float kStadiumProjection = 1960.0f;
constexpr float kStadiumFarProjection = 6050.0f;
constexpr float kPlayerProjection = 600.0f;
constexpr float kOpeningProjection = 8800.0f;
constexpr float kFlightSoftZ = 18944.0f;
// The stadium corner shot stands as far out along the pitch as the touch line is wide.
constexpr float kStadiumCornerX = kTouchLineZ, kStadiumCornerZ = 4648.0f;
constexpr float kStadiumBoxZ = 4904.0f;
constexpr float kStadiumCentreX = 3072.0f;

// View 12 has no row, so it and any out-of-range type share the default view's framing instead of
// indexing past the table.
const ViewFraming& row(int view) { return kViewFraming[view >= 0 && view < 12 ? view : kDefaultViewType]; }
SceneCameraState& scs() { return g_scene_camera; }
float ts() { return base_rate(); }
int situation() { return get_game_state(1); }
int situation_step() { return get_game_state(2); }
// At these steps the views aim at restart_point instead of the ball.
bool restart_moment() {
  return (situation() == kSituationThrowIn && situation_step() == 13) ||
         (situation() == kSituationGoalKick && situation_step() == 2);
}

std::uint8_t focus_player() {
  const std::uint8_t t = g_match_flow.restart_taker;
  return t == kNoPlayer ? 1 : t;
}
// An id out of range resolves to slot 1, so the reference can be used directly. Callers that must
// tell "nobody" apart test the id first, as owner_present does.
const MatchPlayer& player(std::uint8_t id) { return g_match_players.slots[id < kMatchPlayerSlots ? id : 1]; }

// The side of the player who last controlled the ball.
int controlling_side() {
  const std::uint8_t id = g_ball_play.ball_controller;
  return is_player_id(id) && id < kMatchPlayerSlots ? player(id).side : 0;
}
// Side 0 leads towards positive x and the other side towards negative x: a lead of 656 becomes
// -656 for side 1.
int signed_lead(int lead, int side) { return side == 0 ? lead : -lead; }

float side_eye_x(float x, const ViewFraming& f) {
  // The eye travels less than the focus when the divisor exceeds 128. With 144 and no bonus, a
  // focus at x 13056 puts the eye at about 11605; a positive bonus pulls it further towards the
  // centre.
  const float divisor = static_cast<float>(static_cast<std::uint16_t>(f.x_divisor)) + scs().horizontal_bonus;
  return x * 128.0f / divisor;
}

// w is the weight of the old value, so a larger w means slower motion: 9 covers a tenth of the gap
// per call and 0 jumps straight to the new value.
float blend(float old_v, float value, float w) { return (w * old_v + value) / (w + 1.0f); }
void blend_pair(ViewCameraPair* p, const CamVec& target, const CamVec& eye, float w) {
  p->target = vec(blend(p->target.x, target.x, w), blend(p->target.y, target.y, w), blend(p->target.z, target.z, w));
  p->eye = vec(blend(p->eye.x, eye.x, w), blend(p->eye.y, eye.y, w), blend(p->eye.z, eye.z, w));
}
void snap_pair(ViewCameraPair* p, const CamVec& target, const CamVec& eye) {
  p->target = target;
  p->eye = eye;
}

// Must hold before ball_owner is used as a followed player, because player() would otherwise
// quietly return slot 1.
bool owner_present() {
  const std::uint8_t o = g_ball_play.ball_owner;
  return is_player_id(o) && o < kMatchPlayerSlots;
}

void restart_point(float* x, float* z) { restart_position(*x, *z, focus_player()); }

bool landing_none() { return g_ball_play.landing_point_x == kNoPoint; }
// The side and stadium views leave flight framing when this point is gone; the end views test the
// plain landing point instead.
bool frozen_none() { return g_ball_play.frozen_landing_x == kNoPoint; }

void clamp_side(const ViewFraming& f, float* x, float* z) {
  *x = clampf(*x, -f.x_limit, f.x_limit);
  if (*z > f.z_max) *z = f.z_max;
  else if (*z < f.z_min) *z = f.z_min;
}

// --------------------------------------------------------------- side views

void side_view(ViewCameraPair* pair, bool smooth) {
  SceneCameraState& s = scs();
  const int view = s.view_type;
  const ViewFraming& f = row(view);
  // A reference, so each change to W carries over to later steps and to the next framing.
  float& W = s.smoothing_weight;
  set_projection_distance(kSideProjection);
  s.heading = 0x4000;
  const float bx = g_ball.m.x, by = g_ball.m.y, bz = g_ball.m.z;
  switch (view_framing()) {
    case kFramingFollow: {
      // The lead slides to the controlling side by 24 units per step at a rate of 1, and min and
      // max stop it overshooting. Swapping 656 for -656 takes 55 steps. It holds still during a
      // pause.
      if (!g_view_camera.pause_flag) {
        const int want = signed_lead(f.lead, controlling_side());
        const int step = static_cast<int>(24.0f * ts());
        if (s.lead_offset < want) s.lead_offset = static_cast<std::int16_t>(std::min(s.lead_offset + step, want));
        else if (s.lead_offset > want) s.lead_offset = static_cast<std::int16_t>(std::max(s.lead_offset - step, want));
      }
      float x, z;
      if (restart_moment() || (situation() == kSituationRestartKind9 && situation_step() == 9)) {
        // At a restart the lead jumps to the taker's side at once, without the slide above.
        s.lead_offset = static_cast<std::int16_t>(signed_lead(f.lead, player(focus_player()).side));
        restart_point(&x, &z);
        x += s.lead_offset;
      } else if (!owner_present() || claim_countdown() != 0 || g_ball.state == 5) {
        x = bx + s.lead_offset;
        z = bz;
      } else {
        const MatchPlayer& o = player(g_ball_play.ball_owner);
        const float px = o.x, pz = o.z;
        // Measures from the ball to where the owner will be after eight steps of his current
        // velocity, so an owner running onto the ball counts as close.
        const float dx = px + 8.0f * o.vx - bx, dz = pz + 8.0f * o.vz - bz;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (situation() == kSituationReplay || d < 512.0f) {
          x = px + s.lead_offset;
          z = pz;
        } else {
          // G is the owner's share in tenths. It is 10 at distance 512, 5 at 896 and 0 from 1280
          // on, so the focus passes from owner to ball without a jump at either threshold.
          const float G = d <= 1280.0f ? (1280.0f - d) / 76.8f : 0.0f;
          x = ((10.0f - G) * bx + G * px) / 10.0f + s.lead_offset;
          z = ((10.0f - G) * bz + G * pz) / 10.0f;
        }
      }
      clamp_side(f, &x, &z);
      // The weight drops by the rate each step until it reaches the floor, so following starts
      // slowly and tightens. At rate 1, a weight of 60 needs 46 steps to reach 14. A weight below
      // the floor is lifted to it.
      const float floor_w = (claim_countdown() != 0 ? 18.0f : 14.0f) / ts();
      W = W <= floor_w + ts() ? floor_w : W - ts();
      const int sit = situation(), st = situation_step();
      // In these corner and goal kick steps the camera keeps its current z and moves along x only;
      // the cap of 60 on the weight is skipped too.
      bool keep_z = (sit == kSituationCorner && st <= 2) || (sit == kSituationGoalKick && (st == 0 || st == 3 || st == 4));
      if (keep_z) z = pair->target.z;
      else W = std::min(W, 60.0f / ts());
      const CamVec target = vec(x, f.target_height, z);
      const CamVec eye = vec(side_eye_x(x, f), f.eye_height, z + f.eye_z_offset);
      if (smooth) blend_pair(pair, target, eye, W);
      else snap_pair(pair, target, eye);
      break;
    }
    case kFramingFlight: {
      // During the claim countdown the pair is left untouched, so the camera holds its place. The
      // weight of 20 is what the next follow step starts from.
      if (claim_countdown() != 0) {
        s.extra_distance = 0;
        W = 20.0f / ts();
        break;
      }
      // Only the framing changes here; the pair stays as it is until the follow branch runs on the
      // next step.
      if (frozen_none()) {
        set_view_framing(kFramingFollow);
        break;
      }
      const float lx = static_cast<float>(g_ball_play.landing_point_x), lz = static_cast<float>(g_ball_play.landing_point_z);
      // The focus is four fifths ball with lead and one fifth landing point in x, but halfway
      // between the two in z.
      float x = ((s.lead_offset + bx) * 8.0f + lx * 2.0f) * 0.1f;
      // The target leaves its row height only once a fifth of the ball's y is lower than it. In
      // view 0, a ball at -2000 gives -400, while one at -500 keeps -142.
      const float ty = std::min(by * 0.2f, static_cast<float>(f.target_height));
      float z = (lz + bz) / 2.0f;
      clamp_side(f, &x, &z);
      W = 10.0f / ts();
      // Views 0 and 1 pull the eye back by 64 units per step at rate 1, reaching the 2048 limit
      // after 32 steps. A rolling factor from 128 to 512, or a pause, drops the distance to 0, and
      // the blend of the eye softens that change.
      if ((view == 0 || view == 1) && !g_view_camera.pause_flag &&
          (g_ball.rolling_factor < 128.0f || g_ball.rolling_factor > 512.0f))
        s.extra_distance = static_cast<std::int16_t>(std::min(s.extra_distance + 64.0f * ts(), 2048.0f));
      else
        s.extra_distance = 0;
      const float ex = side_eye_x(x, f), ez = z + f.eye_z_offset + s.extra_distance;
      if (smooth) {
        // Height uses fixed weights, an eighth of the gap for the target and a fourteenth for the
        // eye, so changes in W affect x and z only.
        pair->target = vec(blend(pair->target.x, x, W), (7.0f * pair->target.y + ty) / 8.0f, blend(pair->target.z, z, W));
        pair->eye = vec(blend(pair->eye.x, ex, W), (13.0f * pair->eye.y + f.eye_height) / 14.0f, blend(pair->eye.z, ez, W));
      } else {
        snap_pair(pair, vec(x, ty, z), vec(ex, f.eye_height, ez));
      }
      if (view == 0 || view == 1) {
        // A soft limit: each step removes a sixth of the excess instead of cutting it off. An eye
        // at 19544 moves to 19444, and then closer by smaller amounts.
        if (pair->eye.z > kFlightSoftZ) pair->eye.z = (5.0f * pair->eye.z + kFlightSoftZ) / 6.0f;
        else if (pair->eye.z < -kFlightSoftZ) pair->eye.z = (5.0f * pair->eye.z - kFlightSoftZ) / 6.0f;
      }
      break;
    }
    default: {
      // The blend below uses a fixed 5; this value is stored for the follow framing that comes
      // later.
      W = 20.0f;
      const int sit = situation();
      float x, z;
      if (sit == kSituationKickOff) {
        // Kick-off centres on the ball without any lead, and the stored lead is left alone.
        x = bx, z = bz;
      } else if (sit == kSituationThrowIn || sit == kSituationGoalKick) {
        s.lead_offset = static_cast<std::int16_t>(signed_lead(f.lead, player(focus_player()).side));
        restart_point(&x, &z);
        x += s.lead_offset;
      } else {
        s.lead_offset = static_cast<std::int16_t>(signed_lead(f.lead, player(focus_player()).side));
        x = bx + s.lead_offset, z = bz;
      }
      clamp_side(f, &x, &z);
      const CamVec target = vec(x, f.target_height, z);
      const CamVec eye = vec(side_eye_x(x, f), f.eye_height, z + f.eye_z_offset);
      const bool fixed_sit = sit == kSituationKickOff || sit == kSituationThrowIn || sit == kSituationGoalKick;
      if (fixed_sit) s.extra_distance = 0;
      // Kick-off, throw-in and goal kick cut to the new framing even when smoothing is allowed.
      // Other restarts cover a sixth of the gap per step.
      if (fixed_sit || !smooth) snap_pair(pair, target, eye);
      else blend_pair(pair, target, eye, 5.0f);
      break;
    }
  }
}

// ---------------------------------------------------------------- end views

void end_view(ViewCameraPair* pair, bool smooth) {
  SceneCameraState& s = scs();
  const ViewFraming& f = row(s.view_type);
  set_projection_distance(kSideProjection);
  s.heading = 0;
  const float bx = g_ball.m.x, by = g_ball.m.y, bz = g_ball.m.z;
  const int sit = situation();
  float x = bx, z = bz, th = f.target_height;
  float weight = 8.0f;
  bool snap = !smooth;
  switch (view_framing()) {
    case kFramingFlight:
      // Returning early leaves the pair unchanged, so the camera stands still while the countdown
      // runs.
      if (claim_countdown() != 0) return;
      if (landing_none()) {
        set_view_framing(kFramingFollow);
        return;
      }
      x = (static_cast<float>(g_ball_play.landing_point_x) + bx) / 2.0f;
      z = (static_cast<float>(g_ball_play.landing_point_z) + bz) / 2.0f;
      break;
    case kFramingRestart:
      if (restart_moment()) {
        restart_point(&x, &z);
      } else {
        // Away from the restart moments the target height follows the ball's own height.
        th += by;
      }
      weight = 5.0f;
      if (sit == kSituationKickOff || sit == kSituationThrowIn) snap = true;
      break;
    default:
      // After a goal and in a replay the player holding the ball is framed instead of the ball,
      // provided there is one.
      if ((sit == kSituationGoal || sit == kSituationReplay) && owner_present()) {
        x = player(g_ball_play.ball_owner).x, z = player(g_ball_play.ball_owner).z;
      } else if (restart_moment()) {
        restart_point(&x, &z);
      }
      break;
  }
  x = clampf(x, -f.x_limit, f.x_limit);
  z = clampf(z, f.z_min, f.z_max);
  const CamVec target = vec(x, th, z);
  // The eye shares the target's z and is displaced in x only, so these views look along the pitch.
  // They blend with a fixed weight and never touch smoothing_weight.
  const CamVec eye = vec(x + f.eye_x_offset, f.eye_height, z);
  if (snap) snap_pair(pair, target, eye);
  else blend_pair(pair, target, eye, weight);
}

// ------------------------------------------------------------ stadium views

int frames_in_play() { return owner_present() ? g_ball.state_timer : 0; }

void stadium_eye(ViewCameraPair* pair, int spot) {
  const std::int16_t* p = fixed_camera_spot(spot);
  // A spot without a table entry keeps the eye where it was.
  if (p) pair->eye = vec(p[0], p[1], p[2]);
}

void stadium_view(ViewCameraPair* pair, bool smooth) {
  SceneCameraState& s = scs();
  ViewCameraState& v = g_view_camera;
  const int view = s.view_type;
  const ViewFraming& f = row(view);
  float& W = s.smoothing_weight;
  // State 3 is the only one with the far projection and the near plane at 512. Both are set again
  // on every step, so a state change in an earlier step takes effect here.
  set_projection_distance(v.stadium_state == 3 ? kStadiumFarProjection : kStadiumProjection);
  s.heading = 0x4000;
  set_clip_planes(v.stadium_state == 3 ? 512.0f : 50.0f, 16000.0f);
  W = std::min(W, 60.0f);
  const int sit = situation(), st = situation_step();
  // Once a restart reaches the listed step, view 7 gives up any close-up spot and returns to spot
  // 0.
  if (view == 7 && ((sit == kSituationThrowIn && st == 13) || (sit == kSituationCorner && st == 14) ||
                    (sit == kSituationGoalKick && st == 2) || (sit == kSituationRestartKind9 && st == 9)))
    stadium_view_reset(0);
  // View 6 is pinned to the base spot, so the state machine below is for view 7 alone.
  if (view == 6) v.stadium_state = 0, v.stadium_spot = 0;
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  const float abx = std::fabs(bx);
  // Returns k times the ball's distance from the corner shot point, taking both coordinates as
  // absolute values so that one formula serves all four corners.
  const auto corner_pull = [&](float k) {
    const float dx = abx - kStadiumCornerX, dz = std::fabs(bz) - kStadiumCornerZ;
    return k * std::sqrt(dx * dx + dz * dz);
  };
  if (view_framing() == kFramingFollow) {
    // View 7's state machine.
    if (view == 7) {
      const int play = frames_in_play();
      if (v.stadium_state != 0) v.stadium_frames += 1;
      const int old_spot = v.stadium_spot;
      switch (v.stadium_state) {
        case 0:
          // Leaving state 0 needs the ball past z 4904 on either side and held long enough. On the
          // positive side a wide ball selects spot 7 or 5 by the sign of x, and a central one,
          // below 3072, selects spot 6. A ball between those two x limits changes nothing. The
          // negative side waits longer and selects spot 2.
          if (bz > kStadiumBoxZ && play > frames_for_sim_rate(60) && abx > kBoxLineX) {
            v.stadium_state = 1, v.stadium_spot = bx > 0.0f ? 7 : 5, v.stadium_frames = 0;
          } else if (bz > kStadiumBoxZ && play > frames_for_sim_rate(60) && abx < kStadiumCentreX) {
            v.stadium_state = 2, v.stadium_spot = 6, v.stadium_frames = 0;
          } else if (bz < -kStadiumBoxZ && play > frames_for_sim_rate(100)) {
            v.stadium_state = 3, v.stadium_spot = 2, v.stadium_frames = 0;
            set_projection_distance(kStadiumFarProjection);
          }
          break;
        case 1:
          // A close-up lasts more than 90 steps even if the ball leaves its zone at once, which
          // stops the view flickering when play hovers at a boundary.
          if ((abx < kBoxLineX || bz < kStadiumBoxZ) && v.stadium_frames > 90) stadium_view_reset(0);
          break;
        case 2:
          if (!(abx < kStadiumCentreX && bz > kStadiumBoxZ) && v.stadium_frames > 90) stadium_view_reset(0);
          break;
        case 3:
          if (!(play >= frames_for_sim_rate(100) && bz < -kStadiumBoxZ) && v.stadium_frames > 90) {
            stadium_view_reset(0);
            set_projection_distance(kStadiumProjection);
            // State 3 lets the target go below z_min, so on the way out it is put back inside the
            // limits at once instead of easing in from outside.
            pair->target.z = clampf(bz, f.z_min, f.z_max);
          }
          break;
        default: break;
      }
      // The eye jumps when a close-up spot is chosen, so the target jumps to the ball with it;
      // blending from the old target would swing the shot across the pitch. Going back to spot 0
      // does not do this.
      if (v.stadium_spot != old_spot && v.stadium_spot != 0) pair->target = vec(bx, -196.0f, bz);
    }
    const float lead = v.stadium_state != 0 ? 0.0f : s.lead_offset;
    float x = bx + lead, z = bz;
    if (restart_moment()) {
      restart_point(&x, &z);
    } else if (owner_present() && claim_countdown() == 0) {
      const MatchPlayer& o = player(g_ball_play.ball_owner);
      const float dx = o.x - bx, dz = o.z - bz;
      const float d = std::sqrt(dx * dx + dz * dz);
      if (d > 383.0f) {
        // The same handover as in the side view, with other bounds: all owner at distance 384,
        // half at 768, all ball at 1152. Without smoothing the ball alone is used.
        const float G = d < 1153.0f ? (1152.0f - d) / 76.8f : 0.0f;
        if (smooth) x = (G * o.x + (10.0f - G) * bx) / 10.0f + lead, z = (G * o.z + (10.0f - G) * bz) / 10.0f;
      } else {
        x = o.x + lead, z = o.z;
      }
    }
    // Close-ups may follow the ball 1280 units further out in x, and on the negative side their z
    // is not limited either.
    const float xl = v.stadium_state != 0 ? f.x_limit + 1280.0f : f.x_limit;
    x = clampf(x, -xl, xl);
    if (z > f.z_max) z = f.z_max;
    else if (z < f.z_min && v.stadium_state == 0) z = abx < kBoxLineX ? f.z_min : f.z_min - corner_pull(0.3f);
    W = claim_countdown() != 0 ? std::max(W - 1.0f, 16.0f) : std::max(W - 1.0f, 10.0f);
    const float ty = f.target_height;
    if (v.stadium_state != 0) {
      if (smooth) {
        // In a close-up the target covers a third of the x gap per step, whatever W is, to keep up
        // with play near the eye.
        pair->target = vec((x + 2.0f * pair->target.x) / 3.0f, blend(pair->target.y, ty, W), blend(pair->target.z, z, W));
      } else {
        pair->target = vec(x, ty, z);
      }
    } else if (smooth) {
      // Panning in z is much slower than in x. With W at 10 the target closes 1/31 of the z gap
      // per step, and only 1/191 when the ball is near a corner on the negative side.
      const float wz = (abx > 7193.0f && bz < -kStadiumCornerZ) ? W + 180.0f : W + 20.0f;
      pair->target = vec(blend(pair->target.x, x, W), blend(pair->target.y, ty, W), blend(pair->target.z, z, wz));
    } else {
      pair->target = vec(x, ty, z);
    }
    // The eye sits at a fixed spot, so in this framing all following is done by turning the
    // target.
    stadium_eye(pair, v.stadium_spot);
  } else if (view_framing() == kFramingFlight) {
    v.stadium_spot = 0;
    if (v.stadium_state == 3) set_projection_distance(kStadiumFarProjection);
    if (claim_countdown() != 0) s.extra_distance = 0;
    if (frozen_none()) {
      set_view_framing(kFramingFollow);
      return;
    }
    // Seven tenths ball with lead and three tenths landing point, so the shot leans towards where
    // the ball will come down.
    float x = ((s.lead_offset + bx) * 7.0f + static_cast<float>(g_ball_play.landing_point_x) * 3.0f) / 10.0f;
    float z = (static_cast<float>(g_ball_play.landing_point_z) + bz) / 2.0f;
    x = clampf(x, -f.x_limit, f.x_limit);
    if (z > f.z_max) z = f.z_max;
    else if (z < f.z_min && v.stadium_state == 0) z = f.z_min;
    const float w = smooth ? 15.0f : 0.0f;
    pair->target = vec(blend(pair->target.x, x, w), blend(pair->target.y, f.target_height, w), blend(pair->target.z, z, w + 10.0f));
    if (v.stadium_state == 0) {
      stadium_eye(pair, 0);
    } else if (v.stadium_frames > frames_for_sim_rate(60)) {
      set_projection_distance(kStadiumProjection);
      stadium_view_reset(0);
      set_clip_planes(50.0f, 16000.0f);
      stadium_eye(pair, 0);
    }
  } else {
    float x, z;
    if (sit != kSituationKickOff && sit != kSituationThrowIn) {
      s.lead_offset = static_cast<std::int16_t>(signed_lead(f.lead, player(focus_player()).side));
      if (sit == kSituationGoalKick && st == 2) restart_point(&x, &z);
      else x = bx, z = bz;
      x += s.lead_offset;
    } else {
      // Kick-off and throw-in set the normal projection and use no lead; they are also the two
      // cases that cut instead of blending below.
      set_projection_distance(kStadiumProjection);
      if (sit == kSituationThrowIn && st == 13) restart_point(&x, &z);
      else x = bx, z = bz;
    }
    x = clampf(x, -f.x_limit, f.x_limit);
    if (z > f.z_max) z = f.z_max;
    else if (z < f.z_min) z = abx > kStadiumCornerX ? f.z_min - corner_pull(0.5f) : f.z_min;
    const CamVec target = vec(x, f.target_height, z);
    CamVec eye = pair->eye;
    const std::int16_t* p = fixed_camera_spot(0);
    eye = vec(p[0], p[1], p[2]);
    if (sit != kSituationKickOff && sit != kSituationThrowIn && smooth) blend_pair(pair, target, eye, 5.0f);
    else snap_pair(pair, target, eye);
    s.extra_distance = 0;
  }
}

// -------------------------------------------------------------- player view

// The one controller row that drives a player, or null when there is not
// exactly one.
const ControllerSlot* single_driving_row() {
  const ControllerSlot* found = nullptr;
  int count = 0;
  for (const ControllerSlot& r : g_controller_slots.rows) {
    if (r.controller_index < 8 && is_player_id(r.driven_player_id)) {
      if (!found) found = &r;
      ++count;
    }
  }
  return count == 1 ? found : nullptr;
}

bool player_view(ViewCameraPair* pair, bool smooth) {
  SceneCameraState& s = scs();
  ViewCameraState& v = g_view_camera;
  set_projection_distance(kPlayerProjection);
  s.heading = 0x4000;
  const ControllerSlot* r = single_driving_row();
  // This view needs exactly one controller driving a player. Otherwise it switches the view type
  // to the default and returns false, and view_camera_step takes over the recovery.
  if (!r) {
    s.view_type = kDefaultViewType;
    return false;
  }
  std::uint8_t subject = r->driven_player_id;
  // The replay records no subject of its own yet: a replay follows the ball.
  if (situation() == kSituationReplay) subject = kNoPlayer;
  float x, z;
  std::int32_t goal;
  // A ball at rest gives no direction, as both differences are zero, so the previous heading is
  // kept instead of turning to 0.
  const bool moved = g_ball.m.x != v.last_ball[0] || g_ball.m.z != v.last_ball[1];
  if (!is_player_id(subject) || subject >= kMatchPlayerSlots) {
    x = g_ball.m.x, z = g_ball.m.z;
    // Angles use 65536 units per turn, and the mask wraps negative results: -16384 becomes 49152.
    goal = moved ? static_cast<std::int32_t>(std::atan2(g_ball.m.x - v.last_ball[0], g_ball.m.z - v.last_ball[1]) *
                                                 (65536.0f / (2.0f * plat::D3DX_PI))) & 0xffff
                 : v.follow_heading;
  } else {
    const MatchPlayer& p = player(subject);
    x = p.x, z = p.z;
    const bool on_ball = g_ball_play.ball_owner == subject;
    // On the ball, with the assist setting or during a pause, the heading is the player's own
    // facing; otherwise it comes from his offset to the ball.
    if (on_ball || r->assist || g_view_camera.pause_flag) {
      goal = p.facing;
    } else {
      goal = static_cast<std::int32_t>(std::atan2(g_ball.m.x - p.x, g_ball.m.z - p.z) *
                                        (65536.0f / (2.0f * plat::D3DX_PI))) &
             0xffff;
    }
  }
  v.last_ball[0] = g_ball.m.x, v.last_ball[1] = g_ball.m.z;
  // A new subject or a forbidden blend sets the heading directly, so the camera does not swing
  // round from the previous player's heading.
  if (!smooth || subject != v.follow_subject) {
    v.follow_heading = goal;
  } else {
    // Takes the shorter way round: from 0xFF00 to 0x0100 the difference is 512, not -65024, and
    // the heading turns by 20. Integer division makes differences under 25 count as 0, so the
    // heading settles just short of the goal.
    std::int32_t diff = ((goal - v.follow_heading + 0x8000) & 0xffff) - 0x8000;
    v.follow_heading = (v.follow_heading + diff / 25) & 0xffff;
  }
  v.follow_subject = subject;
  x = clampf(x, -kGoalLineX, kGoalLineX);
  z = clampf(z, -kTouchLineZ, kTouchLineZ);
  const float theta = static_cast<float>(0xFFFF - v.follow_heading) * (2.0f * plat::D3DX_PI / 65536.0f);
  // Eye and target lie on one line through the clamped player position, 2384 behind and 2304
  // ahead, so the player stays in the middle of the shot at any heading.
  pair->eye = vec(x - 2384.0f * std::cos(theta), -900.0f, z - 2384.0f * std::sin(theta));
  pair->target = vec(x + 2304.0f * std::cos(theta), -5.0f, z + 2304.0f * std::sin(theta));
  return true;
}

void controller_follow(ViewCameraPair* pair) {
  SceneCameraState& s = scs();
  const ControllerSlot* found = nullptr;
  for (const ControllerSlot& r : g_controller_slots.rows)
    if (r.controller_index == s.follow_controller) found = &r;
  // When the followed controller drives no valid player, following is switched off by storing 8,
  // the value view_camera_step tests. The pair keeps what the view routine computed.
  if (!found || found->driven_player_id == kNoPlayer || found->driven_player_id >= kMatchPlayerSlots) {
    s.follow_controller = 8;
    if (s.kind != 1) update_scene_camera();
    return;
  }
  const ViewFraming& f = row(s.view_type);
  const MatchPlayer& p = player(found->driven_player_id);
  const float x = clampf(p.x, -f.x_limit, f.x_limit), z = clampf(p.z, f.z_min, f.z_max);
  // Replaces the view's result without blending. Stadium views change only the target, because
  // their eye belongs to a fixed spot.
  if (s.view_type == 6 || s.view_type == 7) {
    pair->target = vec(x, f.target_height, z);
  } else if (s.view_type >= 9) {
    s.heading = 0;
    pair->target = vec(x, 0.0f, z);
    pair->eye = vec(x + f.eye_x_offset, f.eye_height, z);
  } else {
    s.heading = 0x4000;
    pair->target = vec(x, f.target_height, z);
    pair->eye = vec(side_eye_x(x, f), f.eye_height, z + f.eye_z_offset);
  }
}

void put_pair(const ViewCameraPair& p) {
  set_camera_eye_vec(p.eye);
  set_camera_target_vec(p.target);
}

ViewCameraPair live_pair() {
  ViewCameraPair p;
  p.eye = get_camera_eye();
  p.target = get_camera_target();
  return p;
}

}  // namespace

// Gives 0 for types outside the table, player view included, where row() would fall back to the
// default view's lead.
int view_lead(int view_type) { return view_type >= 0 && view_type < 12 ? kViewFraming[view_type].lead : 0; }

int view_framing() { return g_ball_play.camera_ball_cue; }
void set_view_framing(int framing) { g_ball_play.camera_ball_cue = static_cast<std::uint8_t>(framing); }
std::int32_t claim_countdown() { return g_ball_play.camera_cue_frames; }

bool smoothing_allowed() {
  ViewCameraState& v = g_view_camera;
  // The snap request lasts for one call and is cleared by being read, so this must be called once
  // per camera step; a second call would lose the cut.
  if (v.snap) {
    v.snap = false;
    return false;
  }
  if (v.pause_flag) return false;
  // While a screen fade is running, these pairs of situation and step force a cut instead of a
  // blend.
  if (!screen_fade_idle()) {
    const int sit = situation(), st = situation_step();
    if ((sit == 9 && st == 2) || (sit == 4 && st == 14) || (sit == 2 && st == 1) || (sit == 3 && st == 13) ||
        (sit == 28 && st == 9))
      return false;
  }
  return true;
}

void view_camera_step(ViewCameraPair* pair) {
  SceneCameraState& s = scs();
  const bool smooth = smoothing_allowed();
  // Undoes the near plane of 512 before the view runs. If state 3 still applies, stadium_view sets
  // it again; if the view type has changed, the normal planes stay.
  if (g_view_camera.stadium_state == 3) set_clip_planes(50.0f, 16000.0f);
  // Counted down before the view reads it, so a value of 1 already reads as finished in this step.
  if (g_ball_play.camera_cue_frames != 0) g_ball_play.camera_cue_frames -= 1;
  const int view = s.view_type;
  if (view == 6 || view == 7) {
    stadium_view(pair, smooth);
  } else if (view >= 9 && view <= 11) {
    end_view(pair, smooth);
  } else if (view == kPlayerView) {
    // player_view has already changed the view type by now. For kind 1 the saved pair is restored
    // first, then the scene camera is updated, and controller following is skipped.
    if (!player_view(pair, smooth)) {
      if (s.kind == 1) *pair = ViewCameraPair{s.saved_eye, s.saved_target};
      update_scene_camera();
      return;
    }
  } else {
    side_view(pair, smooth);
  }
  if (s.follow_controller != 8 && situation() != kSituationReplay && view != kPlayerView) controller_follow(pair);
}

void apply_view_camera() {
  ViewCameraPair p = live_pair();
  view_camera_step(&p);
  put_pair(p);
}

void refresh_saved_pair() {
  // Runs the same step on the stored pair. Projection and clip planes belong to the live camera,
  // so they change even though its eye and target are not written here.
  ViewCameraPair p{g_scene_camera.saved_eye, g_scene_camera.saved_target};
  view_camera_step(&p);
  g_scene_camera.saved_eye = p.eye;
  g_scene_camera.saved_target = p.target;
}

void set_scene_camera() {
  SceneCameraState& s = scs();
  // Sets the full lead at once, ends any claim hold and requests a cut, all before the step, which
  // reads all three. Without them the camera would drift in from its old place.
  s.lead_offset = static_cast<std::int16_t>(signed_lead(view_lead(s.view_type), controlling_side()));
  g_ball_play.camera_cue_frames = 0;
  g_view_camera.snap = true;
  apply_view_camera();
}

void stadium_view_reset(int spot) {
  // Does nothing outside the stadium views, so a state may remain stored in other views;
  // stadium_view_state therefore reports 0 there.
  if (g_scene_camera.view_type != 6 && g_scene_camera.view_type != 7) return;
  g_view_camera.stadium_state = 0;
  g_view_camera.stadium_frames = 0;
  g_view_camera.stadium_spot = static_cast<std::uint8_t>(spot);
}
int stadium_view_spot() { return g_view_camera.stadium_spot; }
int stadium_view_state() {
  return g_scene_camera.view_type == 6 || g_scene_camera.view_type == 7 ? g_view_camera.stadium_state : 0;
}

void opening_zoom_step() {
  SceneCameraState& s = scs();
  ViewCameraState& v = g_view_camera;
  switch (s.step) {
    case 0: {
      // The zoom runs only from scene state 0; otherwise step 254 ends it, since no case handles
      // that number.
      if (s.scene_state != 0) {
        s.step = 254;
        break;
      }
      set_view_framing(kFramingRestart);
      // Must come before the opening projection is set, because the view routine inside sets its
      // own projection and would overwrite it.
      refresh_saved_pair();
      set_camera_eye_vec(s.saved_eye);
      set_camera_target_vec(s.saved_target);
      set_projection_distance(kOpeningProjection);
      v.zoom_goal = (s.view_type == 6 || s.view_type == 7) ? kStadiumProjection : kSideProjection;
      s.step_frames = 0;
      s.step = 1;
      break;
    }
    case 1:
      s.step_frames += 1;
      if (s.step_frames >= scaled_frames(10)) {
        s.step_frames = 0;
        s.step = 2;
      }
      break;
    case 2: {
      const float N = static_cast<float>(frames_for_sim_rate(180));
      const float count = static_cast<float>(s.step_frames);
      // Each step covers count / 2N of the remaining gap, so the zoom starts from rest and gathers
      // pace. With N at 180 and count at 90, the new distance is three quarters current and one
      // quarter goal.
      const float c = N - count / 2.0f;
      const float current = get_projection_distance();
      float d;
      // The blend would only creep near the end, so within 20 units of the goal the distance falls
      // by 1 per step.
      if (v.zoom_goal + 20.0f > current) d = current - 1.0f;
      else d = (c * current + count * v.zoom_goal * 0.5f) / N;
      set_projection_distance(d);
      s.step_frames += 1;
      // Ends on time or on reaching the goal, whichever is first, and then sets the exact goal so
      // that no remainder is left in the projection.
      if (static_cast<float>(s.step_frames) >= N || d <= v.zoom_goal) {
        s.scene_state = 1;
        save_camera_pair();
        set_projection_distance(v.zoom_goal);
        s.step = 255;
      }
      break;
    }
    default: break;
  }
}

void restart_follow_step() {
  SceneCameraState& s = scs();
  const int view = s.view_type;
  const ViewFraming& f = row(view);
  ViewCameraPair p = live_pair();
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  const float x = clampf(bx, -f.x_limit, f.x_limit);
  float z = clampf(bz, f.z_min, f.z_max);
  if ((view == 6 || view == 7) && std::fabs(bx) >= 8473.0f && bz < f.z_min) {
    const float dx = std::fabs(bx) - kStadiumCornerX, dz = std::fabs(bz) - kStadiumCornerZ;
    z = f.z_min - 0.5f * std::sqrt(dx * dx + dz * dz);
  }
  // Every followed value closes a twelfth of its gap per call, regardless of smoothing_weight and
  // the snap request.
  const auto follow = [](float old_v, float value) { return (11.0f * old_v + value) / 12.0f; };
  p.target = vec(follow(p.target.x, x), follow(p.target.y, f.target_height), follow(p.target.z, z));
  if (view == 6 || view == 7) {
    // The row's eye values serve as the whole eye position here, not as offsets from the focus,
    // and the reset drops any close-up.
    p.eye = vec(f.eye_x_offset, f.eye_height, f.eye_z_offset);
    stadium_view_reset(0);
  } else if (view >= 9) {
    p.eye = vec(follow(p.eye.x, x + f.eye_x_offset), follow(p.eye.y, f.eye_height), follow(p.eye.z, z));
  } else {
    p.eye = vec(follow(p.eye.x, side_eye_x(x, f)), follow(p.eye.y, f.eye_height), follow(p.eye.z, z + f.eye_z_offset));
  }
  put_pair(p);
}

void snap_restart_framing() {
  // The framing goes first because the view routines branch on it, and the pair is saved last so
  // that it holds the finished shot. set_scene_camera uses up its own snap, so the second apply
  // may blend again.
  set_view_framing(kFramingRestart);
  if (g_scene_camera.view_type != kPlayerView) set_scene_camera();
  apply_view_camera();
  save_camera_pair();
}
