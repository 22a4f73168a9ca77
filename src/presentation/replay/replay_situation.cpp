// The instant replay's situation, kinds, viewer controls and cameras.
//
// Steps of situation 11 (level 2 of the game-state stack):
//   0  start: keep the moment, choose the window (the write position forward
//      past empty frames to the frame before it), turn the ring into absolute
//      positions, set camera kind 12 up, run the kind's set-up hook;
//   3  play: the viewer's blackout sequence when asked, else the kind's
//      pre-frame hook and frame hook, then the frame applied;
//   5  end: the kind's end hook; a hand-back puts the kept moment back first.
// A kind's frame hook advances the playback at its pace and sets end_reached
// (or goes to step 5 itself); the common ending fades out and then ends.
#include "presentation/replay/replay_situation.h"

#include <algorithm>
#include <cmath>

#include "core/fade.h"
#include "platform/math_constants.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/match_models.h"
#include "graphics/characters/model_instance.h"
#include "graphics/characters/motion_banks.h"
#include "graphics/data/view_params.h"
#include "graphics/device/frame_layer.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/contest/foul_queries.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/core/pitch.h"
#include "match/core/play_modes.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/core/goal_net.h"
#include "match/core/line_marker.h"
#include "match/core/net_cloth.h"
#include "match/core/offside.h"
#include "match/setpieces/offside_situation.h"
#include "match/core/player_models.h"
#include "match/motion/bone_query.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/scene_functions.h"
#include "match/scenes/substitution_situation.h"
#include "presentation/camera_kinds.h"
#include "presentation/hud_requests.h"
#include "presentation/replay/ball_trail.h"
#include "presentation/replay/highlights.h"
#include "presentation/replay/programme_camera.h"
#include "presentation/replay/replay_buffer.h"
#include "presentation/replay_playback.h"
#include "presentation/replay_triggers.h"
#include "presentation/view_camera.h"
#include "presentation/stadium_effects.h"
#include "presentation/stadium_env.h"
#include "sound/sound_commands.h"

ReplaySituation g_replay_situation;
ReplayCamera g_replay_camera;

namespace {
constexpr std::uint8_t kStepStart = 0, kStepBankCheck = 1, kStepBankWait = 2, kStepPlay = 3, kStepEnd = 5,
                       kStepHandOver = 6;
constexpr std::uint16_t kNoBankKey = 0xffff;
constexpr int kReplayCameraKind = 12;
constexpr int kFadeSpeed = 16, kFadeAtOnce = 255;
constexpr std::int16_t kStartDistance = 5376;
// The ball-out camera: the crossing is a ball beyond x 13490; the replay
// slows over the 18 frames before it (8 eighths down to 1) and ends 4 frames
// after it; the target joins the ball over 6 frames and stays no lower
// than 100 above the grass; zoom eases at 1/80000 of the step a frame, or
// over 240 steps after the closing jump.
constexpr float kCrossingX = 13490.0f;
constexpr int kBallOutSlowFrames = 18, kBallOutEndFrames = 4;
constexpr float kBallOutBlendFrames = 6.0f, kBallOutTopHeight = -100.0f;
constexpr float kBallOutEaseRate = 0.0000125f, kZoomEaseFrames = 240.0f;
constexpr float kZoomScale = 0.08928572f, kMinProjection = 500.0f, kMaxProjection = 3000.0f;
constexpr float kBallOutNearClip = 1000.0f, kBallOutFarClip = 10000.0f;
constexpr int kBallOutCameraKind = 32;
constexpr int kFullStep = 8;
// Where the near-miss replays hand back: the step after each restart's
// fade.
constexpr std::uint8_t kGoalKickAfterFade = 7, kCornerAfterFade = 5, kThrowInAfterFade = 6;
// The camera's heading once a golden goal has ended the period.
constexpr std::uint16_t kGoldenGoalHeading = 0x4000;
constexpr int kIdleSeconds = 4;
constexpr int kFadeWaitSeconds = 2;
constexpr std::int16_t kOffRecordedPitch = 28672;
constexpr int kLastFigure = 22;
// How far before the bench line a figure counts as on the bench.
constexpr float kBenchMargin = 10.0f;
// The foul's replay: its seek into the window (frames at 60 Hz), framing,
// and the half-speed span around its slow frame.
constexpr int kFoulSeekFrames = 48;
constexpr std::uint8_t kFoulFraming = 7;
constexpr int kFoulSlowFrame = 284, kFoulSlowSpan = 16;
// The offside replay: its framing, and the marker's colour once playback
// has crossed the pass.
constexpr std::uint8_t kOffsideFraming = 6;
constexpr std::uint8_t kOffsideCrossedColour[4] = {255, 0, 0, 255};
// Where a player who left the pitch stands.
constexpr float kParkedX = 32767.0f, kParkedZ = kTouchLineZ;
// Pad masks.
constexpr std::uint32_t kPadBlackout = 0x8000, kPadLeave = 8, kPadMode = 0x4000, kPadPanel = 1, kPadFine = 0x1000,
                        kPadSlow = 0x2000, kPadForward = 32, kPadBackward = 128, kPadNext = 512, kPadPrevious = 256,
                        kPadTurnPlus = 0x800, kPadTurnMinus = 0x400, kPadCloser = 0x10, kPadFarther = 0x40;
constexpr std::uint8_t kStickForward = 0x20, kStickBackward = 0x80, kStickUp = 0x10, kStickDown = 0x40;
// The second stick turns or moves the replay camera when pushed within
// 0x2000 of a bit's direction, by its magnitude (0..8) x 32 a frame.
constexpr int kStickTurnPerStep = 32;
constexpr std::uint32_t kStickNear = 0x2000;
constexpr int kScrubSpeeds[9] = {1, 1, 1, 1, 2, 3, 4, 6, 8};
constexpr int kCameraModes = 5;
constexpr float kModeRescale[4] = {0.84615386f, 1.0227273f, 0.5151515f, 2.2431374f};
// Dead-ball view eyes by sub-mode 9..12 (x before the sign, height, z).
constexpr float kDeadBallEyes[4][3] = {{10447, -2800, 11950}, {-1800, -1733, 0}, {23130, -5095, 0}, {-2000, -4080, 9000}};
constexpr float kGoalShotEyes[2][3] = {{8456, -870, -12000}, {2000.71f, -834.66f, 0}};

// The records a replay writes, kept whole at its start.
struct ReplayMoment {
  MatchPlayerArray players;
  MotionPlayerTable motions;
  MatchBall ball;
  BallPlayState ball_play;
  BallModelPlacement placement;
  MatchFrameValues frame;
  MatchRandomStream random;
  MatchClock clock;
  MatchPads pads;
  NetState net;
  NetCloth net_cloth;
  GoalContactRecord goal_contact;
};
ReplayMoment g_moment;

void keep_moment() {
  MatchState& s = g_match_state;
  g_moment = ReplayMoment{s.players, s.motions, s.ball,  s.ball_play, s.ball_model_placement, s.frame,
                          s.random,  s.clock,   s.pads, s.net,       s.net_cloth,           s.goal_contact};
  g_replay_situation.moment_kept = 1;
}

void restore_moment() {
  if (!g_replay_situation.moment_kept) return;
  MatchState& s = g_match_state;
  s.players = g_moment.players;
  s.motions = g_moment.motions;
  s.ball = g_moment.ball;
  s.ball_play = g_moment.ball_play;
  s.ball_model_placement = g_moment.placement;
  s.frame = g_moment.frame;
  s.random = g_moment.random;
  s.clock = g_moment.clock;
  s.pads = g_moment.pads;
  s.net = g_moment.net;
  s.net_cloth = g_moment.net_cloth;
  s.goal_contact = g_moment.goal_contact;
  g_replay_situation.moment_kept = 0;
}

int wrap(int f) { return ((f % kReplayRingFrames) + kReplayRingFrames) % kReplayRingFrames; }
int fps() { return g_sim_rate.sim_fps; }
void to_step(std::uint8_t step) { set_game_state(2, step); }
std::uint8_t step() { return get_game_state(2); }
bool at_last() { return replay_current_frame() == replay_last_frame(); }
bool at_first() { return replay_current_frame() == replay_first_frame(); }
void reset_idle() { g_replay_playback.idle_countdown = static_cast<std::uint16_t>(kIdleSeconds * fps()); }
const PadRecord& pad_record(int pad) { return g_match_pads.records[std::clamp(pad, 0, kPadControllers - 1)]; }
bool pressed(int pad, std::uint32_t mask) { return (pad_record(pad).pressed & mask) != 0; }
bool held(int pad, std::uint32_t mask) { return (pad_record(pad).held & mask) != 0; }
bool repeated(int pad, std::uint32_t mask) { return (pad_record(pad).repeat & mask) != 0; }
bool repeated_sub_step() { return g_match_frame.steps_this_frame != 0; }
float ball_x_at(int frame) { return replay_entry_axis(frame, kReplayFigures, 0); }
float ball_z_at(int frame) { return replay_entry_axis(frame, kReplayFigures, 2); }
float sign_of(float v) { return v < 0.0f ? -1.0f : 1.0f; }

bool any_pad() {
  for (const ControllerSlot& row : g_controller_slots.rows)
    if (row.controller_index < kAssistController) return true;
  return false;
}

// ---------------------------------------------------------------- cameras

void set_view(const float eye[3], const float target[3], float projection) {
  set_camera_eye(eye[0], eye[1], eye[2]);
  set_camera_target(target[0], target[1], target[2]);
  set_projection_distance(projection);
}

void setup_dead_ball_view_shot() {
  ReplayCamera& c = g_replay_camera;
  set_camera_kind(kReplayCameraKind);
  c.sign = sign_of(ball_x_at(replay_last_frame()));
  c.first_ball_z = ball_z_at(replay_first_frame());
  c.sub_mode = static_cast<std::uint8_t>(9 + match_random_below(4));
  c.framing = c.sub_mode;
  const float* e = kDeadBallEyes[c.sub_mode - 9];
  c.eye[0] = c.sign * e[0];
  c.eye[1] = e[1];
  c.eye[2] = e[2];
  if (c.sign * ball_x_at(replay_first_frame()) < 4000.0f) {
    c.sub_mode = 11;
  } else if ((c.sub_mode == 9 || c.sub_mode == 12) && c.first_ball_z > 5000.0f) {
    c.eye[2] = -c.eye[2];
  }
  c.redraw = c.framing == 10 ? 1 : 0;
  c.target[0] = g_ball.m.x;
  if (c.sub_mode == 11) c.target[0] = std::clamp(c.target[0], -9800.0f, 9800.0f);
  c.target[1] = 0;
  c.target[2] = g_ball.m.z;
  c.projection = 1430.0f;
  set_view(c.eye, c.target, c.projection);
}

void dead_ball_view_step() {
  ReplayCamera& c = g_replay_camera;
  const float* e = kDeadBallEyes[c.sub_mode - 9];
  c.eye[0] = c.sign * e[0];
  c.eye[1] = e[1];
  c.eye[2] = (c.sub_mode == 9 || c.sub_mode == 12) && c.first_ball_z > 5000.0f ? -e[2] : e[2];
  c.target[0] = (7.0f * c.target[0] + g_ball.m.x) / 8.0f;
  if (c.sub_mode == 11) c.target[0] = std::clamp(c.target[0], -9800.0f, 9800.0f);
  c.target[2] = (7.0f * c.target[2] + g_ball.m.z) / 8.0f;
  c.target[1] = 0;
  const int into = wrap(replay_current_frame() - (replay_last_frame() - 150));
  if ((c.sub_mode == 10 || c.sub_mode == 12) && into < 150) c.projection = 1430.0f + 14.0f * static_cast<float>(into);
  set_view(c.eye, c.target, c.projection);
}

namespace {
// Shot 14's eye at the post and aim point, its roll (degrees) and
// projection; the ball's radius; the net's back and the ball high enough for
// the aim to follow; the offsets' return step.
constexpr float kNetEyeX = 13849.0f, kNetEyeY = -576.0f, kNetEyeZ = kNetMouthZ;
constexpr float kNetAimX = kBoxLineX, kNetAimY = 2560.0f, kNetAimZ = -4392.0f;
constexpr float kNetRollDegrees = 5.0f, kNetProjection = 357.5f;
constexpr float kBallRadius = 28.0f;
constexpr std::int32_t kWideOfPostZ = static_cast<std::int32_t>(kNetSideZ), kBallAtNetBackX = 13906, kHighBall = 624;
constexpr std::uint16_t kNetOffsetStep = 0x800;
constexpr std::int16_t kNetPitchLimit = 4096;

float sgn(float v) { return v < 0.0f ? -1.0f : 1.0f; }
// The sign of a value's low 16 bits, as the set-up reads a and b.
float low_sign(float v) { return static_cast<std::int16_t>(static_cast<std::int32_t>(v)) < 0 ? -1.0f : 1.0f; }
std::int32_t tr(float v) { return static_cast<std::int32_t>(v); }
// An offset back toward 0 by one step a frame.
std::uint16_t ease_to_zero(std::uint16_t v) {
  if (v <= 0x8000) return v <= kNetOffsetStep ? 0 : static_cast<std::uint16_t>(v - kNetOffsetStep);
  return v + kNetOffsetStep >= 0x10000 ? 0 : static_cast<std::uint16_t>(v + kNetOffsetStep);
}
}  // namespace
}  // namespace

void goal_shot_14(int setup, float a, float b) {
  ReplayCamera& c = g_replay_camera;
  if (setup == 1) c.phase = 0;
  if (c.phase == 0) {
    c.eye[0] = kNetEyeX * low_sign(a);
    c.eye[1] = kNetEyeY;
    c.eye[2] = kNetEyeZ * low_sign(b);
    const float aim[3] = {kNetAimX * sgn(c.eye[0]), kNetAimY, kNetAimZ * sgn(c.eye[2])};
    for (int k = 0; k < 3; ++k) {
      c.target[k] = aim[k];
      c.net_aim_delta[k] = aim[k] - c.eye[k];
      c.net_aim_offset[k] = c.net_aim_delta[k];
    }
    c.net_base_yaw = atan2_angle16(tr(-c.net_aim_delta[2]), tr(c.net_aim_delta[0]));
    c.net_base_pitch = atan2_angle16(tr(-c.net_aim_delta[1]), tr(c.net_aim_delta[0]));
    c.net_yaw_offset = c.net_pitch_offset = 0;
    c.net_reached = 0;
    c.projection = kNetProjection;
    set_camera_roll(kNetRollDegrees * sgn(c.eye[0]) * sgn(c.eye[2]) * kDegreesToRadians);
    set_view(c.eye, c.target, c.projection);
    c.phase = 1;
    return;
  }
  if (!c.net_reached) c.net_reached = net_was_hit() ? 1 : 0;
  if (!c.net_reached) return;
  const float* e = c.eye;
  // The eye stands at the net: the mesh nearest to it holds still, so the
  // swinging net never passes through the lens.
  clear_net_vertices_near(e);
  const float bx = g_ball.m.x, by = g_ball.m.y, bz = g_ball.m.z;
  std::uint16_t yaw = 0;
  if (std::abs(tr(bz)) + kBallRadius > kWideOfPostZ && tr(e[2]) * tr(bz) > 0) {
    const float across = (bz + kBallRadius * sgn(bz) - e[2]) / (1.0f + std::fabs(by - e[1]) * 0.5f / (std::abs(tr(bx - e[0])) + 1));
    yaw = atan2_angle16(tr(across), static_cast<std::int32_t>(std::abs(tr(e[0] - bx)) * sgn(e[0])));
    if (e[0] < 0.0f) yaw = static_cast<std::uint16_t>(yaw + 0x8000);
  }
  if (std::fabs(bx) + kBallRadius >= kBallAtNetBackX) {
    const float along = (e[0] - bx - kBallRadius * sgn(bx)) / (1.0f + std::fabs(by - e[1]) * 0.5f / (std::abs(tr(bz - e[2])) + 1));
    const std::uint16_t h = atan2_angle16(static_cast<std::int32_t>(std::abs(tr(e[2] - bz)) * sgn(e[2])), tr(along));
    c.net_yaw_offset = static_cast<std::uint16_t>(h + (e[2] > 0.0f ? 0xC000 : 0x4000));
  } else {
    c.net_yaw_offset = ease_to_zero(c.net_yaw_offset);
  }
  yaw = static_cast<std::uint16_t>(yaw - c.net_yaw_offset);
  if (std::abs(tr(by)) + kBallRadius >= kHighBall) {
    const float rise = (e[1] - by - kBallRadius * sgn(by)) / (1.0f + std::fabs(bz - e[2]) * 1.5f / (std::abs(tr(bz - e[2])) + 1));
    std::uint16_t p = atan2_angle16(tr(rise), static_cast<std::int32_t>(std::abs(tr(e[0] - bx)) * sgn(e[0])));
    if (e[0] > 0.0f) p = static_cast<std::uint16_t>(-p);
    const auto signed_p = static_cast<std::int16_t>(p);
    c.net_pitch_offset = static_cast<std::uint16_t>(std::clamp<std::int16_t>(signed_p, -kNetPitchLimit, kNetPitchLimit));
  } else {
    c.net_pitch_offset = ease_to_zero(c.net_pitch_offset);
  }
  const float length = std::sqrt(c.net_aim_delta[0] * c.net_aim_delta[0] + c.net_aim_delta[1] * c.net_aim_delta[1] +
                                 c.net_aim_delta[2] * c.net_aim_delta[2]);
  const auto k = static_cast<std::int32_t>(length);
  const std::uint16_t l = static_cast<std::uint16_t>(c.net_base_yaw + yaw);
  const std::uint16_t pitch = static_cast<std::uint16_t>(c.net_base_pitch + c.net_pitch_offset);
  const float offset[3] = {static_cast<float>(dir_step_x(l, k)), static_cast<float>(dir_step_z(pitch, k)),
                           static_cast<float>(dir_step_z(l, k))};
  for (int a = 0; a < 3; ++a) {
    c.net_aim_offset[a] = (6.0f * c.net_aim_offset[a] + 4.0f * offset[a]) * 0.1f;
    c.target[a] = e[a] + c.net_aim_offset[a];
  }
  set_view(c.eye, c.target, c.projection);
}

namespace {

// The goal shots 14..19 of the kind-8 replay.
void pick_event_camera_shot() {
  ReplayCamera& c = g_replay_camera;
  set_camera_kind(kReplayCameraKind);
  // Only shot 14 films tilted.
  set_camera_roll(0.0f);
  c.sign = sign_of(ball_x_at(replay_last_frame()));
  int shot = 14 + match_random_below(6);
  if (shot == 14) shot = 14 + match_random_below(6);
  if (shot == 18 && g_ball.m.x < c.sign * 4000.71f) c.redraw = 1;
  if (c.redraw == 1) {
    const int pick = match_random_below(300) % 3;
    shot = pick == 0 ? 17 : (pick == 1 ? 19 : 15);
    c.redraw = 0;
  }
  c.framing = static_cast<std::uint8_t>(shot);
  c.last_ball_z = ball_z_at(replay_last_frame());
  c.phase = 0;
  switch (shot) {
    case 14: {
      // Where the ball was last struck at goal (state 4 begins) in the
      // window: the post on that side, across from the ball.
      float x = c.sign, z = 0.0f;
      const int first = replay_first_frame();
      for (int k = 1; k < kReplayRingFrames; ++k) {
        const int f = wrap(first + k);
        if (replay_frame_empty(f)) continue;
        if (replay_ball_state(f) == 4 && replay_ball_state(wrap(f - 1)) != 4) {
          x = ball_x_at(f);
          z = ball_z_at(f);
        }
      }
      goal_shot_14(1, x, std::fabs(z) >= 64.0f ? -z : g_ball.m.z);
      return;
    }
    case 15:
      c.eye[0] = 15900.0f * c.sign;
      c.eye[1] = -1160.0f;
      c.eye[2] = c.last_ball_z;
      c.target[0] = g_ball.m.x, c.target[1] = g_ball.m.y, c.target[2] = g_ball.m.z;
      c.projection = 1430.0f;
      c.phase = 1;
      break;
    case 16: {
      c.shot_heading = static_cast<std::uint16_t>(match_random_below(0x4000) + (ball_x_at(replay_first_frame()) < 0 ? 0x8000 : 0) + 0x6000);
      const float a = static_cast<float>(c.shot_heading) * (kTwoPi / 65536.0f);
      c.eye[0] = g_ball.m.x + std::sin(a) * 9000.0f, c.eye[1] = -1537.0f, c.eye[2] = g_ball.m.z + std::cos(a) * 9000.0f;
      c.target[0] = g_ball.m.x + std::sin(a) * 985.0f, c.target[1] = -337.0f, c.target[2] = g_ball.m.z + std::cos(a) * 985.0f;
      c.projection = 2600.0f;
      break;
    }
    case 17:
    case 18: {
      const float* e = kGoalShotEyes[shot - 17];
      c.eye[0] = c.sign * e[0], c.eye[1] = e[1], c.eye[2] = e[2];
      c.target[0] = g_ball.m.x, c.target[1] = -360.0f, c.target[2] = g_ball.m.z;
      c.projection = 1800.0f;
      break;
    }
    default:
      c.eye[0] = c.sign * 14421.0f, c.eye[1] = -109.0f, c.eye[2] = c.last_ball_z;
      c.target[0] = std::clamp(g_ball.m.x, -11675.0f, 11675.0f), c.target[1] = -372.0f, c.target[2] = g_ball.m.z;
      c.projection = 840.0f;
      break;
  }
  set_view(c.eye, c.target, c.projection);
}

void event_camera_update() {
  ReplayCamera& c = g_replay_camera;
  const std::uint8_t state = replay_ball_state(replay_current_frame());
  switch (c.framing) {
    case 14: goal_shot_14(0, 0.0f, 0.0f); return;
    case 15: {
      for (int a = 0; a < 3; ++a) c.target[a] = (7.0f * c.target[a] + (&g_ball.m.x)[a]) / 8.0f;
      c.target[0] = std::clamp(c.target[0], -13000.0f, 13000.0f);
      const int left = wrap(replay_last_frame() - replay_current_frame());
      if (c.phase == 1 && left <= 150) c.phase = 2;
      if (c.phase >= 2) c.eye[1] += 5.1f;
      if (c.phase == 2 && left <= 50) c.phase = 3;
      break;
    }
    case 16: {
      if (state == 4 || state == 9 || state == 13) {
        c.target[0] = 0.9f * c.target[0] + 0.1f * g_ball.m.x;
        c.target[1] = 0.9f * c.target[1] + 0.1f * -337.0f;
        c.target[2] = 0.9f * c.target[2] + 0.1f * g_ball.m.z;
        break;
      }
      const float a = static_cast<float>(c.shot_heading) * (kTwoPi / 65536.0f);
      const float eye[3] = {g_ball.m.x + std::sin(a) * 9000.0f, -1537.0f, g_ball.m.z + std::cos(a) * 9000.0f};
      const float target[3] = {g_ball.m.x + std::sin(a) * 985.0f, -337.0f, g_ball.m.z + std::cos(a) * 985.0f};
      for (int k = 0; k < 3; ++k) {
        c.eye[k] = 0.9f * c.eye[k] + 0.1f * eye[k];
        c.target[k] = 0.9f * c.target[k] + 0.1f * target[k];
      }
      break;
    }
    case 17:
    case 18: {
      const float dx = g_ball.m.x - c.eye[0], dz = g_ball.m.z - c.eye[2];
      const float d = std::sqrt(dx * dx + dz * dz);
      float n = 10.0f, h = 45.0f, l = d < 6000 ? 1800.0f : d < 10000 ? 3300.0f : d < 15000 ? 3900.0f : 4500.0f;
      if (state == 1 || state == 8) h = 75.0f, l = 1300.0f + 0.08f * d;
      else if (state == 2 || state == 3) h = 70.0f, l = 2000.0f + 0.05f * d;
      else if (state == 4 || state == 9 || state == 13) n += 10.0f, h = 65.0f, l = 1200.0f + 0.08f * d;
      const float point[3] = {g_ball.m.x + 250.0f * c.sign, -360.0f, g_ball.m.z};
      for (int k = 0; k < 3; ++k) c.target[k] = (n * c.target[k] + point[k]) / (n + 1.0f);
      c.projection = std::min(4500.0f, (l + c.projection * h) / (h + 1.0f));
      break;
    }
    default: {
      const float t[3] = {std::clamp(g_ball.m.x, -12465.0f, 12465.0f), -372.0f, g_ball.m.z};
      for (int k = 0; k < 3; ++k) c.target[k] = 0.9f * c.target[k] + 0.1f * t[k];
      c.target[0] = std::clamp(c.target[0], -10980.0f, 10980.0f);
      const float p = (state == 1 || state == 8) ? 700.0f : (state == 2 || state == 3 || state == 4 || state == 9 || state == 11 || state == 13) ? 510.0f : 950.0f;
      c.projection = (50.0f * c.projection + p) / 51.0f;
      break;
    }
  }
  set_view(c.eye, c.target, c.projection);
}

// ---------------------------------------------------------- ball-out camera

// Frames from the window's first frame to f, around the ring.
int frames_into_window(int f) { return wrap(f - replay_first_frame()); }

// The first frame of the window whose ball lies beyond a goal line (300
// when none does).
int goal_line_crossing_frame() {
  for (int f = replay_first_frame(), n = 0; n < kReplayRingFrames; f = wrap(f + 1), ++n) {
    if (std::fabs(ball_x_at(f)) > kCrossingX) return f;
    if (f == replay_last_frame()) break;
  }
  return kReplayRingFrames;
}

// --------------------------------------------------------------- the hooks

void save_goal_places() {
  ReplaySituation& r = g_replay_situation;
  for (int i = 1; i <= kLastFigure; ++i) {
    const MatchPlayer& p = g_match_players.slots[i];
    r.saved_x[i] = p.x;
    r.saved_z[i] = p.z;
    r.saved_facing[i] = p.facing;
  }
  r.saved_ball_x = g_ball.m.x;
  r.saved_ball_z = g_ball.m.z;
}

void setup_dead_ball_shot() {
  save_goal_places();
  g_replay_situation.kind = kReplayDeadBallView;
  setup_dead_ball_view_shot();
  seek_replay_frame(replay_first_frame());
}

// A figure whose recorded z reaches the bench line of his side (at the
// window's first frame; in play modes 5 and 10 at any frame of it) is on the
// bench, not a subject for the camera.
bool figure_on_bench(int figure, float bench_z) {
  const bool whole_window =
      g_match_settings.play_mode == kPlayModeDrills || g_match_settings.play_mode == kPlayModeReplayRun;
  int f = replay_first_frame();
  for (int n = 0; n < kReplayRingFrames; ++n) {
    if (replay_entry_axis(f, figure, 2) >= bench_z) return true;
    if (!whole_window || f == replay_last_frame()) break;
    f = wrap(f + 1);
  }
  return false;
}

void setup_viewer_replay() {
  ReplaySituation& r = g_replay_situation;
  r.saved_eye[0] = get_camera_eye_x(), r.saved_eye[1] = get_camera_eye_y(), r.saved_eye[2] = get_camera_eye_z();
  r.saved_target[0] = get_camera_target_x(), r.saved_target[1] = get_camera_target_y();
  r.saved_target[2] = get_camera_target_z();
  r.saved_projection = get_projection_distance();
  fx_replay_defaults();
  set_camera_kind(kReplayCameraKind);
  r.subject = 0;
  g_replay_camera.framing = 0;
  if (match_run_kind() != 4) {
    hud_request_panel_shown(r.panel_on);
    hud_request_panel_help(1);
  }
  BenchPoints bench;
  stadium_bench_points(&bench);
  for (int i = 0; i <= kLastFigure; ++i) {
    const int side = g_match_players.slots[i].side & 1;
    r.figure_visible[i] = figure_on_bench(i, bench.point[side][2] - kBenchMargin) ? 0 : 1;
  }
}

void find_replay_start() {
  int f = replay_first_frame();
  for (int n = 0; n < 225 && f != replay_last_frame(); ++n) {
    const std::uint8_t s = replay_ball_state(f);
    if (s == 3 || s == 4 || std::fabs(ball_z_at(f)) < 2344.0f) break;
    f = wrap(f + 1);
  }
  for (int n = 0; n < 75 && f != replay_first_frame(); ++n) f = wrap(f - 1);
  seek_replay_frame(f);
  apply_replay_frame();
  pick_event_camera_shot();
}

// The window's scene motions play from the bank already in the extra slot
// (or it has none).
bool window_bank_ready() {
  const std::uint16_t key = replay_special_motion_key();
  return key == kNoBankKey || key == loaded_extra_bank_key();
}

// The replays of a ball that went out near a goal (kinds 2, 3, 6) follow
// the ball from the main stand and slow toward the frame it crossed the
// line.
void setup_dead_ball_view() {
  ReplaySituation& r = g_replay_situation;
  r.focus = static_cast<std::uint8_t>(replay_subject_player());
  set_camera_kind(kBallOutCameraKind);
  reset_camera();
  start_ball_out_camera(goal_line_crossing_frame());
  ball_out_camera_step();
  request_screen_fade(kFadeKindIn, kFadeSpeed);
}

// The foul's replay follows the offender from the close-up camera, from
// a little into its window.
void setup_foul_replay() {
  ReplaySituation& r = g_replay_situation;
  r.subject = r.focus;
  set_camera_kind(kReplayCameraKind);
  seek_replay_frame(wrap(replay_current_frame() + frames_for_sim_rate(kFoulSeekFrames)));
  g_replay_camera.framing = kFoulFraming;
  if (window_bank_ready() && replay_length_b() <= kReplayRingFrames) request_screen_fade(kFadeKindIn, kFadeSpeed);
}

// A kept highlight's replay follows the player of its clip from the
// close-up camera, from a little into the clip.
void setup_highlight_replay() {
  ReplaySituation& r = g_replay_situation;
  const std::uint8_t player = g_highlights.rows[std::min<int>(r.clip_slot, kHighlightClips - 1)].player;
  r.focus = r.subject = player;
  set_camera_kind(kReplayCameraKind);
  seek_replay_frame(wrap(replay_current_frame() + frames_for_sim_rate(kFoulSeekFrames)));
  g_replay_camera.framing = kFoulFraming;
  if (window_bank_ready()) request_screen_fade(kFadeKindIn, kFadeSpeed);
}

// Ends the replay window at last and starts it as far back as limit, the
// oldest frame the ring holds or the first empty frame allows.
void set_window_back_from(int last, int limit) {
  ReplayControl& c = g_match_players.state.replay_control;
  const int oldest = g_replay_situation.saved_write_position;
  int first = last;
  for (int n = 0; n < kReplayRingFrames; ++n) {
    if (first == limit || first == oldest) break;
    const int before = wrap(first - 1);
    if (replay_frame_empty(before) || before == last) break;
    first = before;
  }
  c.start_frame = static_cast<std::uint16_t>(first);
  c.end_frame = static_cast<std::uint16_t>(last);
}

// The window of a foul's replay: its last frame the moment a little after
// the call, its first at most the moment's length before it (never past an
// empty frame or the oldest one). A trim that leaves the window keeps it.
void trim_window_foul() {
  const int v = replay_length_b();
  if (v > kReplayRingFrames) return;
  const int f = fps(), k = f * 4 / 3;
  ReplayControl& c = g_match_players.state.replay_control;
  const int last = wrap(c.end_frame + k + f - v);
  if (!replay_frame_in_window(last)) return;
  const int g = std::min(((7 * f) >> 2) - f, kReplayRingFrames - v);
  const int limit = wrap(last - k - f - g);
  set_window_back_from(last, limit);
}


bool replay_skip_pressed();

// The window of an offside's replay: it ends a little after the pass (at
// most a second and a bit past it, never beyond the call) and starts at
// most half a second and a bit before it (never past an empty frame or the
// oldest one). A pass the window no longer holds keeps the window.
void trim_window_offside() {
  if (replay_length_a() > kReplayRingFrames) return;
  const int f = fps(), half = f >> 1;
  ReplayControl& c = g_match_players.state.replay_control;
  const int pass = g_offside_watch.pass_replay_frame;
  if (!replay_frame_in_window(pass)) return;
  const int d = std::clamp(wrap(pass - c.start_frame) - half, 0, f - half);
  const int g = std::max(wrap(c.end_frame - pass) - f, 0);
  const int h = std::min(g, half);
  const int last = wrap(pass + std::min(g_offside_watch.frames_since_pass, f + h));
  if (!replay_frame_in_window(last)) return;
  const int limit = wrap(pass - half - d);
  set_window_back_from(last, limit);
}

// The offside's replay follows the offender along the offside line, the
// line marker drawn at the line of the pass.
void setup_offside_replay() {
  ReplaySituation& r = g_replay_situation;
  set_camera_kind(kReplayCameraKind);
  r.subject = r.focus;
  g_replay_camera.framing = kOffsideFraming;
  build_line_marker(g_offside_watch.pass_line_x);
  setup_line_marker(1);
  r.offside_pause = 0;
  r.offside_pause_count = 0;
  if (replay_length_a() <= kReplayRingFrames) request_screen_fade(kFadeKindIn, kFadeSpeed);
}

void banner_focus_player() {
  const ReplaySituation& r = g_replay_situation;
  if (r.focus != 0) hud_request_banner_player(r.focus);
  else hud_request_banner(0);
}

// Frames between two ring frames, the shorter way round.
int ring_distance(int a, int b) { return std::min(wrap(a - b), wrap(b - a)); }

// The offside's replay slows as it nears the pass (a step of half the
// frames still to go, 1..8 eighths), and once it has crossed the pass turns
// the line red and holds there half a second.
int auto_replay_frame_a() {
  ReplaySituation& r = g_replay_situation;
  const int pass = g_offside_watch.pass_replay_frame;
  const int f = fps();
  if (replay_current_frame() == pass && r.offside_pause) {
    if (r.offside_pause_count < f / 2) {
      r.offside_pause_count += 1;
      return 0;
    }
  }
  if (!at_last()) {
    const int first = replay_first_frame();
    const int before = wrap(replay_current_frame() - first);
    play_replay_frame(std::clamp(ring_distance(replay_current_frame(), pass) / 2, 1, 8), 0, 0);
    const int after = wrap(replay_current_frame() - first), at = wrap(pass - first);
    if (!r.offside_pause && before < at && after >= at) {
      set_line_marker_colour(kOffsideCrossedColour);
      r.offside_pause = 1;
    }
  }
  if (at_last() || replay_skip_pressed()) r.end_reached = 1;
  return 0;
}

void run_setup_hook(int kind) {
  switch (kind) {
    case kReplayGoal:
    case kReplayStoredMatch: setup_dead_ball_shot(); break;
    case kReplayPaused:
    case kReplayViewer: setup_viewer_replay(); break;
    case kReplayGoalShot: find_replay_start(); break;
    case kReplayFoul: setup_foul_replay(); break;
    case kReplayOffside: setup_offside_replay(); break;
    case kReplayHighlight:
    case kReplaySubstitution: setup_highlight_replay(); break;
    case kReplayBallOut:
    case kReplayCorner:
    case kReplayBallOutOther: setup_dead_ball_view(); break;
    default: break;
  }
}

void replay_pad_panel() {
  ReplaySituation& r = g_replay_situation;
  const int pad = replay_control_pad();
  if (r.panel_on == 1 && !hud_request_bit(17, 2)) hud_request_panel_shown(1);
  hud_request_panel_input(pad);
  if (hud_request_bit(17, 2)) hud_request_banner_player(r.subject);
  if (!repeated_sub_step() && pressed(pad, kPadPanel)) {
    r.panel_on ^= 1;
    hud_request_panel_shown(r.panel_on);
  }
}

// The near-miss replays name their player, the replay of a ball out of
// play (kind 2) only while the ball is on that player's attacking side.
void banner_side_player() {
  const int p = replay_subject_player();
  if (!is_player_id(static_cast<std::uint8_t>(p))) return;
  const int side = player_by_id(static_cast<std::uint8_t>(p)).side & 1;
  const float x = g_ball.m.x;
  if (g_replay_situation.kind == kReplayBallOut && ((side == 0 && x < 0.0f) || (side == 1 && x > 0.0f))) {
    hud_request_banner(0);
    return;
  }
  hud_request_banner_player(p);
}

void run_pre_frame_hook(int kind) {
  if (kind == kReplayGoal || kind == kReplayPaused || kind == kReplayViewer || kind == kReplayStoredMatch) replay_pad_panel();
  if (kind == kReplayOffside) banner_focus_player();
  if (kind == kReplayBallOut || kind == kReplayCorner) banner_side_player();
}

bool replay_skip_pressed() { return pressed(g_replay_situation.pad, kPadMode | kPadLeave); }

int dead_ball_shot_frame() {
  ReplaySituation& r = g_replay_situation;
  play_replay_frame(8, 0, 0);
  apply_replay_frame();
  dead_ball_view_step();
  if (at_last()) r.next_kind = kReplayGoalShot;
  else if (replay_skip_pressed()) r.next_kind = kReplayViewer;
  else return 1;
  to_step(kStepEnd);
  return 1;
}

int goal_shot_frame() {
  if (!at_last() && !replay_skip_pressed()) {
    play_replay_frame(8, 0, 0);
    apply_replay_frame();
    event_camera_update();
  } else {
    to_step(kStepEnd);
  }
  return 1;
}

// A replay that slows near its moment (284 frames into the ring from its
// first frame): `pace` away from it, `slow_pace` near it, until the ring's
// end or a skip.
int replay_slowing_near_moment(int pace, int slow_pace) {
  if (!at_last()) {
    const int slow_at = wrap(replay_first_frame() + kFoulSlowFrame);
    play_replay_frame(std::abs(replay_current_frame() - slow_at) < kFoulSlowSpan ? slow_pace : pace, 0, 0);
  }
  if (at_last() || replay_skip_pressed()) g_replay_situation.end_reached = 1;
  return 0;
}

// The foul's replay plays at full speed and at half speed near its moment.
int auto_replay_frame_b() { return replay_slowing_near_moment(8, 4); }

// A kept highlight plays at half speed and at a quarter near its moment.
int auto_replay_frame_c() { return replay_slowing_near_moment(4, 2); }

// The near-miss replays play at the ball-out camera's pace and end a few
// frames after the crossing.
int auto_replay_frame_shots() {
  ReplaySituation& r = g_replay_situation;
  int done = 0;
  if (!at_last()) {
    play_replay_frame(ball_out_playback_step(), 0, 0);
    apply_replay_frame();
    done = ball_out_camera_step();
  }
  if (done || at_last() || replay_skip_pressed()) r.end_reached = 1;
  return 1;
}

// Kinds without a frame hook play forward until the last frame or a skip.
int plain_frame() {
  if (!pad_skip_requested() && !at_last()) play_replay_frame(1, 0, 0);
  else to_step(kStepEnd);
  return 0;
}

int run_frame_hook(int kind) {
  switch (kind) {
    case kReplayGoal:
    case kReplayPaused:
    case kReplayViewer:
    case kReplayStoredMatch: return viewer_replay_frame();
    case kReplayDeadBallView: return dead_ball_shot_frame();
    case kReplayGoalShot: return goal_shot_frame();
    case kReplayFoul: return auto_replay_frame_b();
    case kReplayOffside: return auto_replay_frame_a();
    case kReplayHighlight:
    case kReplaySubstitution: return auto_replay_frame_c();
    case kReplayBallOut:
    case kReplayCorner:
    case kReplayBallOutOther: return auto_replay_frame_shots();
    default: return plain_frame();
  }
}

// The match goes on from the kick-off after a goal (the kept moment holds
// the kicking side's player on the ball); a golden goal ends the period
// instead, the camera at its defaults and nobody on the ball.
int end_to_restart() {
  restore_moment();
  if (g_golden_goal.flag != 0) {
    set_view_defaults();
    g_scene_camera.heading = kGoldenGoalHeading;
    g_ball_play.ball_owner = 0;
    g_ball_play.keeper_ball_flag = 0;
    set_game_state(1, kSituationPeriodEnd);
    hud_request_show_refresh();
    hud_request_elements(0);
    hud_request_option_flags(1);
    hud_request_show(0);
  } else {
    set_game_state(0, kPhaseKickoffPrep);
  }
  request_screen_fade(kFadeKindOut, kFadeAtOnce);
  return 0;
}

// Back to the paused moment: its situation and step, the clock running.
int end_to_paused_moment() {
  restore_moment();
  const ReplayResumeValues& resume = g_match_players.state.replay_resume;
  g_match_frame.frame_counter = resume.frame_counters[0];
  set_game_state(1, resume.situation);
  set_game_state(2, resume.situation_step);
  if (g_match_settings.play_mode != kPlayModeDrills) g_match_clock.added_time_running = 1;
  set_camera_kind(3);
  hud_request_option_flags(1);
  const ReplaySituation& r = g_replay_situation;
  set_camera_eye(r.saved_eye[0], r.saved_eye[1], r.saved_eye[2]);
  set_camera_target(r.saved_target[0], r.saved_target[1], r.saved_target[2]);
  set_projection_distance(r.saved_projection);
  return 1;
}

// After a foul's replay the players stand where the replay found them, in
// the standing motion; a player who is off the sheet (sent off) and not
// blocked leaves the pitch, parked off it.
void reset_players_after_replay() {
  if (MotionPlayer* referee = motion_player_of(g_match_players.slots[0])) set_motion(referee, kStandingMotion, 0);
  for (int id = 1; id <= kLastFigure; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    MotionPlayer* mp = motion_player_of(p);
    if (!mp) continue;
    const SquadPlayer& q = squad_player_of(p);
    if (q.on_sheet) {
      mp->active = 1;
      set_motion(mp, kStandingMotion, 0);
    } else if (q.blocked) {
      mp->active = 1;
    } else {
      mp->active = 0;
      p.x = kParkedX;
      p.z = kParkedZ;
      p.vx = p.vz = 0.0f;
      p.speed = 0;
    }
    mp->model_visible = mp->active;
  }
}

// The match goes on from the foul's restart: the moment put back, the
// models rebuilt and the players standing; once the rebuild is done (step
// 6) the free kick or the penalty the foul gave.
int end_rebuild_to_play() {
  restore_moment();
  rebuild_player_models();
  reset_players_after_replay();
  g_replay_situation.fade_wait = 0;
  to_step(kStepHandOver);
  return 0;
}

// Back to the offside stoppage, which gives a held foul and then the
// indirect free kick.
int end_to_offside() {
  setup_line_marker(0);
  restore_moment();
  hud_request_option_flags(1);
  g_match_players.state.offside_replay_return = 0;
  set_game_state(1, kSituationOffside);
  set_game_state(2, kOffsideStepHeldFoul);
  return 0;
}

// The near-miss replays go back to the restart they interrupted, at the
// step after its fade.
int end_to_situation(std::uint8_t situation, std::uint8_t next_step, bool options) {
  restore_moment();
  set_game_state(1, situation);
  set_game_state(2, next_step);
  if (options) hud_request_option_flags(1);
  return 0;
}

int end_chain(int next) {
  g_replay_situation.in_replay = 1;
  g_replay_situation.kind = static_cast<std::uint8_t>(next);
  to_step(kStepStart);
  return 1;
}

int end_fade_to_black() {
  restore_moment();
  request_screen_fade(kFadeKindOut, kFadeAtOnce);
  return 0;
}

// Returns the end hook's result; chained: the chain goes on at step 0.
int run_end_hook(int kind, bool& chained) {
  chained = false;
  switch (kind) {
    case kReplayDeadBallView: chained = true; return end_chain(g_replay_situation.next_kind);
    case kReplayGoalShot: chained = true; return end_chain(kReplayViewer);
    case kReplayPaused: return end_to_paused_moment();
    case kReplayStoredMatch: return end_fade_to_black();
    case kReplayFoul:
    case kReplayHighlight:
    case kReplaySubstitution: return end_rebuild_to_play();
    case kReplayBallOut: return end_to_situation(kSituationGoalKick, kGoalKickAfterFade, true);
    case kReplayCorner: return end_to_situation(kSituationCorner, kCornerAfterFade, true);
    case kReplayBallOutOther: return end_to_situation(kSituationThrowIn, kThrowInAfterFade, false);
    case kReplayOffside:
      if (g_match_players.state.offside_replay_return) return end_to_offside();
      return end_to_restart();
    default: return end_to_restart();
  }
}

// --------------------------------------------------------------- the steps

bool start_bank_load();

bool moment_too_long(int kind) {
  return (kind == kReplayFoul && replay_length_b() > kReplayRingFrames) ||
         (kind == kReplayOffside && replay_length_a() > kReplayRingFrames);
}

void start_step() {
  ReplaySituation& r = g_replay_situation;
  const int kind = r.kind;
  const bool chained = kind == kReplayDeadBallView || kind == kReplayGoalShot || kind == kReplayViewer;
  if (!chained || !r.moment_kept) keep_moment();
  g_match_clock.added_time_running = 0;
  r.focus = g_match_flow.restart_taker;
  if (kind == kReplayGoal) start_capture_goal(r.focus);
  if (kind == kReplayFoul) start_capture_foul(r.focus);
  if (kind == kReplayBallOut) start_capture_kind2();
  if (kind == kReplayCorner) start_capture_kind3();
  if (kind != kReplayPaused && kind != kReplayViewer) fx_goal_defaults();
  r.in_replay = 1;
  set_replay_frame_shown(true);
  g_match_frame.replay_record = 0;
  r.auto_advance = 1;
  r.skip_sub_step = 0;
  r.pad = static_cast<std::uint8_t>(replay_control_pad());
  g_replay_camera.claim_countdown = 9;
  reset_idle();
  hud_request_show(0);
  replay_panel_open_request();
  hud_request_panel_shown(0);
  hud_request_panel_help(0);
  if (!chained) {
    r.saved_write_position = static_cast<std::uint16_t>(replay_write_position());
    r.saved_framing = g_replay_camera.framing;
    r.saved_logic_interval = get_logic_interval();
  }
  // A kept highlight is loaded into the ring whole, in absolute positions.
  const bool kept_clip = kind == kReplayHighlight || kind == kReplaySubstitution;
  if (kept_clip) load_highlight_into_ring(r.clip_slot);
  // The window: from the write position forward past empty frames, to the
  // frame before it backward past empty frames.
  int first = kept_clip ? replay_write_position() : r.saved_write_position;
  int n = 0;
  while (n < kReplayRingFrames && replay_frame_empty(first)) first = wrap(first + 1), ++n;
  if (n == kReplayRingFrames) {
    to_step(kStepEnd);
    return;
  }
  int last = wrap(first - 1);
  while (replay_frame_empty(last)) last = wrap(last - 1);
  ReplayControl& c = g_match_players.state.replay_control;
  c.start_frame = static_cast<std::uint16_t>(first);
  c.end_frame = static_cast<std::uint16_t>(last);
  if (kind == kReplayFoul) trim_window_foul();
  if (kind == kReplayOffside) trim_window_offside();
  seek_replay_frame(c.start_frame);
  if (!chained && !kept_clip) convert_replay_positions(0);
  set_camera_kind(kReplayCameraKind);
  g_scene_camera.heading = static_cast<std::uint16_t>(kind == kReplayViewer ? match_random_below(8) * 0x2000 : match_random_below(4) * 0x4000);
  g_scene_camera.extra_distance = kStartDistance;
  apply_replay_frame();
  r.end_reached = 0;
  run_setup_hook(kind);
  apply_replay_frame();
  set_model_pose_enabled(1);
  clear_ball_trail();
  ball_trail_record();
  r.fade_wait = 0;
  if (start_bank_load()) return;
  // A foul's or an offside's moment longer than the ring holds is not played.
  if (moment_too_long(r.kind)) {
    to_step(kStepEnd);
    return;
  }
  to_step(kStepPlay);
  if (r.kind == kReplayGoal || r.kind == kReplayDeadBallView) request_screen_fade(kFadeKindIn, kFadeSpeed);
}

// The window shows scene motions of a bank other than the one loaded: the
// models stop drawing while that bank loads (step 2).
bool start_bank_load() {
  if (window_bank_ready()) return false;
  set_model_rendering(0);
  load_extra_motion_bank(replay_special_motion_key());
  g_replay_situation.fade_wait = 0;
  to_step(kStepBankWait);
  return true;
}

// Step 1: after a pending model rebuild (or two seconds of waiting on it),
// the bank test of the start.
void bank_check_step() {
  if (!player_model_rebuild_settled()) return;
  if (start_bank_load()) return;
  to_step(kStepPlay);
}

// Step 2: the bank has loaded (or two seconds have passed: the replay
// plays with the motions it has); models draw again and the replay fades in.
void bank_wait_step() {
  ReplaySituation& r = g_replay_situation;
  if (!extra_motion_bank_ready() && ++r.fade_wait < kFadeWaitSeconds * fps()) return;
  r.fade_wait = 0;
  set_model_rendering(1);
  if (moment_too_long(r.kind)) {
    to_step(kStepEnd);
    return;
  }
  if (r.kind == kReplayGoal || r.kind == kReplayFoul || r.kind == kReplayDeadBallView)
    request_screen_fade(kFadeKindIn, kFadeSpeed);
  to_step(kStepPlay);
}

// Step 6, after a foul's replay: the models' rebuild finishes (or two
// seconds pass), they draw again and the foul's restart follows (for a held
// foul's kept moment, the restart that was held; for the substitution
// scene's, where the substitution stoppage resumes).
void hand_over_step() {
  ReplaySituation& r = g_replay_situation;
  if (finish_player_model_rebuild() && ++r.fade_wait < kFadeWaitSeconds * fps()) return;
  r.fade_wait = 0;
  set_model_rendering(1);
  if (r.kind == kReplayHighlight) resume_deferred_restart();
  else if (r.kind == kReplaySubstitution) resume_substitution_state();
  else go_to_foul_restart();
  if (g_match_settings.play_mode != kPlayModeReplayRun) hud_request_show(1);
}

void blackout_step() {
  ReplaySituation& r = g_replay_situation;
  switch (r.skip_sub_step) {
    case 1:
      if (request_screen_fade(kFadeKindOut, kFadeSpeed)) r.skip_sub_step = 2;
      break;
    case 2:
      r.auto_advance = 0;
      reset_idle();
      r.skip_sub_step = 4;
      break;
    case 4:
      mark_all_charmodels_in_view();
      apply_replay_frame();
      r.skip_sub_step = 6;
      [[fallthrough]];
    case 6:
      if (request_screen_fade(kFadeKindIn, kFadeSpeed)) r.skip_sub_step = 0;
      break;
    default: r.skip_sub_step = 0; break;
  }
}

void play_step() {
  ReplaySituation& r = g_replay_situation;
  if (r.skip_sub_step) {
    blackout_step();
    return;
  }
  run_pre_frame_hook(r.kind);
  hud_request_mark(1, 0);
  set_ball_trail_hold(0);
  if (run_frame_hook(r.kind) == 0 && step() == kStepPlay) apply_replay_frame();
  // The closing fade ends the replay, or two seconds of waiting for it.
  if (r.end_reached && step() == kStepPlay &&
      (request_screen_fade(kFadeKindOut, kFadeSpeed) || ++r.fade_wait >= kFadeWaitSeconds * fps()))
    to_step(kStepEnd);
}

void end_step() {
  ReplaySituation& r = g_replay_situation;
  const int kind = r.kind;
  if (kind != kReplayDeadBallView && kind != kReplayGoalShot) {
    clear_ball_trail();
    g_replay_camera.framing = r.saved_framing;
    set_logic_interval(r.saved_logic_interval);
  }
  fx_goal_defaults();
  fx_set_param1(1);
  // Goal shot 14's tilt is not carried into the next camera.
  set_camera_roll(0.0f);
  hud_request_banner(0);
  hud_request_panel_help(0);
  hud_request_mark(0, 0);
  hud_request_panel_shown(0);
  replay_panel_close_request();
  r.in_replay = 0;
  bool chained = false;
  const std::uint16_t saved_write = r.saved_write_position;
  const int result = run_end_hook(kind, chained);
  if (chained) return;
  if (g_match_settings.play_mode != kPlayModeReplayRun) hud_request_show(1);
  if (result) {
    set_replay_write_position(saved_write);
    convert_replay_positions(1);
  } else {
    clear_replay_buffer();
  }
  set_replay_frame_shown(false);
  mark_all_charmodels_in_view();
}
}  // namespace

void reset_replay_situation() {
  g_replay_situation = ReplaySituation{};
  g_moment = ReplayMoment{};
}
void reset_replay_camera() { g_replay_camera = ReplayCamera{}; }

void request_instant_replay(int kind) {
  g_replay_situation.kind = static_cast<std::uint8_t>(kind);
  set_game_state(1, kSituationReplay);
}

bool start_goal_replay() {
  // Nothing recorded since the ring was last emptied: no replay.
  if (g_replay_recorder.header == 0) return false;
  request_instant_replay(kReplayGoal);
  return true;
}

bool start_offside_replay() {
  if (g_replay_recorder.header == 0) return false;
  request_instant_replay(kReplayOffside);
  return true;
}

bool start_held_foul_replay(int offender) {
  const int slot = held_foul_clip(offender);
  if (slot < 0) return false;
  for (int id = 1; id <= kLastFigure; ++id)
    if (MotionPlayer* mp = motion_player_of(g_match_players.slots[id])) mp->active = mp->model_visible = 1;
  g_replay_situation.clip_slot = static_cast<std::uint8_t>(slot);
  request_instant_replay(kReplayHighlight);
  return true;
}

bool start_near_miss_replay(int kind) {
  if (g_replay_recorder.header == 0 || (kind != kReplayBallOut && kind != kReplayCorner)) return false;
  g_replay_triggers.set_piece = 1;
  request_instant_replay(kind);
  return true;
}

bool start_foul_replay() {
  if (g_replay_recorder.header == 0) return false;
  request_instant_replay(kReplayFoul);
  return true;
}

int replay_length_a() { return g_offside_watch.frames_since_pass + fps() / 2; }

int replay_length_b() {
  const StoppageScene& s = g_stoppage_scene;
  // The ring holds the stoppage's reaction step after the call.
  const int since = s.step_frames;
  return fps() + std::max(since, fps() * 4 / 3);
}

void replay_situation() {
  if (g_match_frame.steps_this_frame != 0) return;
  switch (step()) {
    case kStepBankCheck: bank_check_step(); break;
    case kStepBankWait: bank_wait_step(); break;
    case kStepPlay: play_step(); break;
    case 4: break;
    case kStepHandOver: hand_over_step(); break;
    case kStepEnd: end_step(); break;
    default: start_step(); break;
  }
}

void start_ball_out_camera(int frame) {
  ReplayCamera& c = g_replay_camera;
  c.out_state = 0;
  c.out_step = kFullStep;
  c.out_zoom = 4.0f;
  c.out_ease_mode = 1;
  const int d = frames_into_window(frame);
  const bool crossing = frame < kReplayRingFrames && d >= kBallOutSlowFrames;
  c.out_offset = static_cast<std::uint16_t>(crossing ? d : kReplayRingFrames);
  c.out_jump = crossing ? 1 : 0;
  float eye[3];
  fixed_shot_eye(0, eye);
  set_camera_eye(eye[0], eye[1], eye[2]);
  set_clip_planes(kBallOutNearClip, kBallOutFarClip);
}

int ball_out_playback_step() { return g_replay_camera.out_step; }

int ball_out_camera_step() {
  ReplayCamera& c = g_replay_camera;
  const int f = frames_into_window(replay_current_frame());
  const bool crossing = c.out_offset < kReplayRingFrames;
  const int slow_from = static_cast<int>(c.out_offset) - kBallOutSlowFrames;
  if (c.out_state != 3) {
    if (c.out_state == 1 && std::fabs(g_ball.m.x) > kGoalLineX) {
      c.out_state = 3;
    } else {
      look_ahead_target(c.out_target);
      if (crossing && f > slow_from) {
        const float ball[3] = {std::clamp(g_ball.m.x, -kGoalLineX, kGoalLineX), std::min(g_ball.m.y, kBallOutTopHeight),
                               g_ball.m.z};
        const float w = f - slow_from < kBallOutBlendFrames ? static_cast<float>(f - slow_from) / kBallOutBlendFrames : 1.0f;
        for (int a = 0; a < 3; ++a) c.out_target[a] += (ball[a] - c.out_target[a]) * w;
      }
    }
  }
  for (int a = 0; a < 3; ++a)
    c.out_smoothed[a] = c.out_state == 0 ? c.out_target[a] : c.out_smoothed[a] + 0.05f * (c.out_target[a] - c.out_smoothed[a]);
  set_camera_target(c.out_smoothed[0], c.out_smoothed[1], c.out_smoothed[2]);
  float o;
  if (c.out_ease_mode == 1) {
    c.out_ease = c.out_state == 0 ? 1.0f : c.out_state == 2 ? 0.0f : c.out_ease + c.out_step * kBallOutEaseRate;
    o = std::min(1.0f, c.out_ease);
  } else {
    c.out_counter = c.out_state == 0 ? kZoomEaseFrames : c.out_state == 2 ? 0.0f : c.out_counter + c.out_step;
    o = c.out_counter >= kZoomEaseFrames ? 1.0f : (c.out_counter / kZoomEaseFrames) * (c.out_counter / kZoomEaseFrames);
  }
  if (c.out_state == 0) {
    c.out_current_zoom = c.out_zoom;
    c.out_smoothed_zoom = zoom_for_target(c.out_current_zoom);
  } else {
    c.out_current_zoom = (1.0f - o) * c.out_current_zoom + o * c.out_zoom;
    c.out_smoothed_zoom = 0.95f * c.out_smoothed_zoom + 0.05f * zoom_for_target(c.out_current_zoom);
  }
  const float distance = get_view_distance();
  set_projection_distance(std::clamp(distance * 0.2f * c.out_smoothed_zoom * kZoomScale, kMinProjection, kMaxProjection));
  if (c.out_state == 0 || c.out_state == 2) c.out_state = 1;
  if (c.out_jump == 1) {
    c.out_jump = 2;
    c.out_zoom = 5.0f;
    c.out_state = 2;
  } else if (c.out_jump == 2 && f > slow_from) {
    c.out_jump = 3;
    c.out_zoom = 10.0f;
    c.out_ease_mode = 0;
    c.out_state = 2;
  }
  if (!crossing) return 0;
  if (static_cast<int>(c.out_offset) < f) {
    c.out_step = 1;
    return f > static_cast<int>(c.out_offset) + kBallOutEndFrames ? 1 : 0;
  }
  if (f > slow_from) {
    const float k = 1.0f - static_cast<float>(f - slow_from) / kBallOutSlowFrames;
    c.out_step = static_cast<std::uint8_t>(1 + static_cast<int>(7.0f * k * k));
  }
  return 0;
}

int replay_subject_player() {
  const BallPlayState& b = g_ball_play;
  const std::uint8_t last = b.ball_controller;
  if (g_replay_situation.kind == kReplayBallOut && is_player_id(last)) return last;
  const int own = is_player_id(last) ? (player_by_id(last).side & 1) : -1;
  for (int k = 1; k <= 2; ++k) {
    const std::uint8_t id = b.touch_ids[k];
    if (is_player_id(id) && (player_by_id(id).side & 1) != own) return id;
  }
  for (int k = 1; k <= 2; ++k)
    if (is_player_id(b.touch_ids[k])) return b.touch_ids[k];
  return g_replay_situation.focus;
}

int replay_control_pad() {
  const ReplaySituation& r = g_replay_situation;
  if (r.kind == kReplayPaused) return 0;
  if (is_player_id(r.focus)) {
    const MatchPlayer& p = player_by_id(r.focus);
    for (const ControllerSlot& row : g_controller_slots.rows)
      if (row.controller_index < kAssistController && row.team_index == (p.team & 1)) return row.controller_index;
  }
  for (const ControllerSlot& row : g_controller_slots.rows)
    if (row.controller_index < kAssistController) return row.controller_index;
  return 0;
}

int replay_scrub_speed(int magnitude) { return kScrubSpeeds[std::clamp(magnitude, 0, 8)]; }

int viewer_replay_frame() {
  ReplaySituation& r = g_replay_situation;
  const int pad = replay_control_pad();
  g_replay_playback.step_origin = static_cast<std::uint16_t>(g_match_players.state.replay_control.sub_frame + 8 * replay_current_frame());
  fx_set_param1(0);
  if (match_run_kind() == 4) {
    to_step(kStepEnd);
    return 0;
  }
  if (g_match_settings.play_mode != kPlayModeReplayRun && pressed(pad, kPadBlackout)) {
    play_match_sound_cue(kMatchCueConfirm);
    play_match_sound_cue(kMatchCueSequenceStop);
    r.skip_sub_step = 1;
    return 0;
  }
  if (viewer_replay_controls(pad) == 0) return 0;
  if (g_replay_playback.idle_countdown > 0) g_replay_playback.idle_countdown -= 1;
  if (pressed(pad, kPadLeave)) {
    play_match_sound_cue(kMatchCueConfirm);
    to_step(kStepEnd);
  } else if (replay_idle_timeout()) {
    to_step(kStepEnd);
  }
  return 0;
}

int viewer_replay_controls(int pad) {
  ReplaySituation& r = g_replay_situation;
  if (held(pad, kPadFine)) {
    r.auto_advance = 0;
    reset_idle();
    const int fine = held(pad, kPadSlow) ? 1 : 2;
    if (repeated(pad, kPadForward)) {
      if (!at_last()) play_replay_frame(fine, 0, 0);
    } else if (repeated(pad, kPadBackward)) {
      if (!at_first()) play_replay_frame(fine, 1, 0);
    } else if (pressed(pad, kPadPrevious) || pressed(pad, kPadNext)) {
      seek_replay_frame(pressed(pad, kPadPrevious) ? replay_first_frame() : replay_last_frame());
      clear_ball_trail();
      ball_trail_record();
      return 0;
    }
    replay_camera_control(pad);
    return 1;
  }
  const std::uint8_t stick = pad_run_stick_bits(pad);
  const int speed = replay_scrub_speed(pad_run_stick_magnitude(pad));
  if (stick & kStickForward) {
    reset_idle();
    if (!at_last()) play_replay_frame(speed, 0, 0);
  } else if (stick & kStickBackward) {
    reset_idle();
    if (!at_first()) {
      r.auto_advance = 0;
      play_replay_frame(speed, 1, 0);
    }
  } else if (held(pad, kPadSlow)) {
    reset_idle();
    if (held(pad, kPadForward)) {
      r.auto_advance = 0;
      if (!at_last()) play_replay_frame(8, 0, 0);
    } else if (held(pad, kPadBackward)) {
      r.auto_advance = 0;
      if (!at_first()) play_replay_frame(8, 1, 0);
    } else {
      r.auto_advance = 1;
      if (!at_last()) play_replay_frame(2, 0, 0);
    }
    replay_camera_control(pad);
    return 0;
  } else if (held(pad, kPadForward)) {
    reset_idle();
    if (!at_last()) play_replay_frame(4, 0, 0);
  } else if (held(pad, kPadBackward)) {
    reset_idle();
    if (!at_first()) {
      r.auto_advance = 0;
      play_replay_frame(4, 1, 0);
    }
  } else if (r.auto_advance == 1 && !at_last()) {
    play_replay_frame(4, 0, 0);
  }
  if (pressed(pad, kPadNext) || pressed(pad, kPadPrevious)) {
    next_replay_subject(pressed(pad, kPadNext) ? 1 : -1);
    if (g_replay_camera.framing != 4) g_replay_camera.claim_countdown = 9;
  }
  replay_camera_control(pad);
  return 1;
}

void replay_camera_control(int pad) {
  ReplayCamera& c = g_replay_camera;
  SceneCameraState& s = g_scene_camera;
  if (!repeated_sub_step() && pressed(pad, kPadMode)) {
    reset_idle();
    c.framing = static_cast<std::uint8_t>((c.framing + 1) % kCameraModes);
    replay_camera_mode_rescale();
  }
  // The second stick turns and moves the camera at its magnitude x 32 a
  // frame where no button does, when pushed near the bit's own direction.
  const std::uint8_t bits = pad_stick_bits(pad);
  const std::uint16_t angle = pad_stick_angle(pad);
  const int push = pad_stick_magnitude(pad) * kStickTurnPerStep;
  auto stick = [&](std::uint8_t bit, std::uint16_t toward) {
    return (bits & bit) != 0 && angle_distance(angle, toward) < kStickNear;
  };
  if (held(pad, kPadTurnPlus)) s.heading = static_cast<std::uint16_t>(s.heading + 0x100), reset_idle();
  else if (stick(kStickForward, 0)) s.heading = static_cast<std::uint16_t>(s.heading + push), reset_idle();
  if (held(pad, kPadTurnMinus)) s.heading = static_cast<std::uint16_t>(s.heading - 0x100), reset_idle();
  else if (stick(kStickBackward, 0x8000)) s.heading = static_cast<std::uint16_t>(s.heading - push), reset_idle();
  if (c.framing > 3) return;
  int d = s.extra_distance;
  if (held(pad, kPadCloser)) d -= 0x100, reset_idle();
  else if (stick(kStickUp, 0x4000)) d -= push, reset_idle();
  if (held(pad, kPadFarther)) d += 0x100, reset_idle();
  else if (stick(kStickDown, 0xc000)) d += push, reset_idle();
  const bool subject = g_replay_situation.subject != 0;
  static constexpr int kLow[4][2] = {{496, 496}, {1168, 1184}, {656, 640}, {0, 0}};
  static constexpr int kHigh[4] = {11008, 11008, 2363, 31488};
  d = std::max(d, kLow[c.framing][subject ? 1 : 0]);
  d = std::min(d, kHigh[c.framing]);
  s.extra_distance = static_cast<std::int16_t>(d);
}

void replay_camera_mode_rescale() {
  ReplayCamera& c = g_replay_camera;
  if (c.framing == 4) {
    c.claim_countdown = 0;
    return;
  }
  g_scene_camera.extra_distance =
      static_cast<std::int16_t>(static_cast<std::int32_t>(g_scene_camera.extra_distance * kModeRescale[c.framing]));
}

void next_replay_subject(int direction) {
  ReplaySituation& r = g_replay_situation;
  mark_all_charmodels_in_view();
  int candidate = direction == 0 ? r.focus : (r.subject + direction + kMatchPlayerSlots) % kMatchPlayerSlots;
  for (int n = 0; n <= kMatchPlayerSlots; ++n) {
    r.subject = static_cast<std::uint8_t>(candidate);
    if (candidate == 0 || candidate > kLastFigure) {
      r.subject = 0;
      break;
    }
    const MatchPlayer& p = g_match_players.slots[candidate];
    const MotionPlayer* mp = motion_player_of(p);
    const bool usable = mp && mp->active && p.x < kOffRecordedPitch && r.figure_visible[candidate];
    if (usable) break;
    candidate = (candidate + (direction > 0 ? 1 : 22)) % kMatchPlayerSlots;
  }
  reset_idle();
}

bool replay_idle_timeout() {
  if (g_match_settings.play_mode == kPlayModeReplayRun) reset_idle();
  if (match_run_kind() == 4 || !any_pad()) return g_replay_playback.idle_countdown == 0;
  reset_idle();
  return false;
}

namespace {
constexpr std::uint8_t kViewOnSubjectFraming = 4, kFollowBallFraming = 21;
constexpr std::uint8_t kStadiumViewMoving = 7, kStadiumViewFixed = 6;

// Framing 4: one step of the match view camera as if the subject had the
// ball; the ball's owner and state, the heading and the view type stand as
// they were afterwards.
void view_camera_on_subject(std::uint8_t subject) {
  ReplayCamera& c = g_replay_camera;
  SceneCameraState& s = g_scene_camera;
  const std::uint8_t owner = g_ball_play.ball_owner, view_type = s.view_type;
  const std::uint16_t state = g_ball.state;
  const auto heading = s.heading;
  const int framing = view_framing();
  g_ball_play.ball_owner = subject;
  g_ball.state = 0;
  set_view_framing(kFramingFollow);
  if (s.view_type == kStadiumViewMoving) s.view_type = kStadiumViewFixed;
  if (subject != c.view_subject) set_scene_camera();
  c.view_subject = subject;
  apply_view_camera();
  g_ball_play.ball_owner = owner;
  g_ball.state = state;
  s.heading = heading;
  s.view_type = view_type;
  set_view_framing(framing);
}

// The eye held inside the stands (after framings 0, 1, 2 and 21).
void hold_eye_in_stands(float& ex, float& ez) {
  const float limit_x = 14565.0f, limit_z = 8857.0f;
  ex = std::clamp(ex, -limit_x, limit_x);
  ez = std::clamp(ez, -limit_z, limit_z);
}
}  // namespace

void replay_close_up_camera() {
  ReplayCamera& c = g_replay_camera;
  if (c.framing == kOffsideFraming) {
    set_clip_planes(50.0f, 16000.0f);
    offside_line_camera();
    return;
  }
  if (c.framing > 3 && c.framing != 7 && c.framing != 8 && c.framing != kViewOnSubjectFraming &&
      c.framing != kFollowBallFraming)
    return;
  set_clip_planes(50.0f, 16000.0f);
  const ReplaySituation& r = g_replay_situation;
  const std::uint8_t id = r.subject == 0 || r.subject > kLastFigure ? 0 : r.subject;
  if (c.framing == kViewOnSubjectFraming) {
    view_camera_on_subject(id == 0 ? kNoPlayer : id);
    return;
  }
  const bool figure = id != 0;
  const MatchPlayer* p = figure ? &g_match_players.slots[id] : nullptr;
  const float sx = figure ? p->x : g_ball.m.x, sz = figure ? p->z : g_ball.m.z;
  const float sy = std::min(figure ? -150.0f : g_ball.m.y, -128.0f);
  if (c.framing == 7 || c.framing == 8) {
    if (c.framing == 7) {
      set_camera_target(sx, -320.0f, sz);
      set_camera_eye(sx, -2048.0f, sz - 5632.0f);
      set_projection_distance(1430.0f);
      c.framing = 8;
    } else {
      set_camera_target(0.9f * get_camera_target_x() + 0.1f * sx, get_camera_target_y(), 0.9f * get_camera_target_z() + 0.1f * sz);
    }
    return;
  }
  float B = g_scene_camera.extra_distance;
  const float a = static_cast<float>(static_cast<std::uint16_t>(g_scene_camera.heading + 0x4000)) * (kTwoPi / 65536.0f);
  if (c.framing == kFollowBallFraming) {
    // Beside the subject, low, on the ball.
    float ex = sx + std::sin(a) * B, ez = sz + std::cos(a) * B;
    const float h = (9.0f * c.old_target_height + 2.0f / 3.0f * g_ball.m.y) * 0.1f;
    c.old_target_height = h;
    hold_eye_in_stands(ex, ez);
    set_camera_target(g_ball.m.x, h, g_ball.m.z);
    set_camera_eye(ex, -(B / 6.0f) - 64.0f, ez);
    set_projection_distance(1237.5f);
    return;
  }
  if (!figure) B += 640.0f;
  // The head (bone 16) for the head-height close-up, the hips (bone 1) for
  // the waist and low ones; a figure without a body takes fixed heights.
  static constexpr float kHeights[4] = {-160.0f, -100.0f, -90.0f, 0.0f};
  static constexpr int kHeadBone = 16, kHipBone = 1;
  static constexpr int kSideViewHeight = 388, kStatureUnit = 183;
  float h = figure ? kHeights[c.framing] : sy;
  if (figure && c.framing <= 2) {
    const BoneWorldPosition b = figure_bone_position(*p, c.framing == 0 ? kHeadBone : kHipBone);
    if (b.y != p->y) h = c.framing == 1 ? b.y - 10.0f : b.y;
  }
  // The side view: at the subject's own height, from his stature.
  if (c.framing == 3) h = figure ? static_cast<float>(-model_height(p) * kSideViewHeight / kStatureUnit) : sy;
  if (c.old_target_height > 0.0f) c.old_target_height = 0.0f;
  h = at_first() || at_last() ? (4.0f * c.old_target_height + h) * 0.2f : (9.0f * c.old_target_height + h) * 0.1f;
  c.old_target_height = h;
  float eye_h = std::min(h - B / 2.0f + 1000.0f, h - B / 10.0f);
  float proj = 1210.0f;
  if (c.framing == 1) eye_h = h + (640.0f - B) * 0.05f, proj = 1237.5f;
  if (c.framing == 2) eye_h = -106.18f, proj = 637.5f;
  if (c.framing == 3) eye_h = h - B, B = figure ? 1152.0f : 640.0f, proj = 1430.0f;
  float ex = sx + std::sin(a) * B, ez = sz + std::cos(a) * B;
  hold_eye_in_stands(ex, ez);
  set_camera_target(sx, h, sz);
  set_camera_eye(ex, eye_h, ez);
  set_projection_distance(proj);
}

// The offside-line shot. The three players of the pass frame (the offender,
// the passer and the defender nearest the line) decide a class: a low shot
// along the line, a high one near the halfway line, a high one beside the
// line, or a side view when they stand too close together on screen. The
// eye stands at the class's place on the offender's side; the target starts
// at the middle of the three and a fit step nudges it and the projection
// distance each frame until the three stay inside the screen's box.
namespace {
constexpr float kLineEyes[3][3] = {{10240.0f, -2090.0f, 11640.0f}, {0.0f, -3584.0f, 13640.0f}, {10240.0f, -3584.0f, 11640.0f}};
constexpr float kLineProjections[3] = {869.0f, 1097.0f, 1020.0f};
constexpr float kLineTargetHeights[3] = {1500.0f, 2000.0f, 2200.0f};
constexpr int kLineFramesMax = 10000;
constexpr std::uint8_t kNoDirection = 255;
constexpr std::uint8_t kRight = 16, kLeft = 32, kDown = 64, kUp = 128;
constexpr float kBoxX = 210.0f, kBoxY = 180.0f;

struct LinePlayers {
  int slot[3] = {};  // offender, passer, defender
  float x[3] = {}, z[3] = {};
};

LinePlayers line_players(int pass) {
  const OffsideWatch& w = g_offside_watch;
  LinePlayers p;
  p.slot[0] = is_player_id(w.offender) ? player_slot(w.offender) : 1;
  p.slot[1] = is_player_id(w.passer) ? player_slot(w.passer) : 1;
  const int first = p.slot[0] <= 11 ? 12 : 1;
  int defender = 3;
  float best = 0.0f;
  for (int i = first; i < first + 11; ++i) {
    const std::int16_t x = replay_entry_axis(pass, i, 0);
    if (x == kReplayAbsentX) continue;
    const float gap = std::fabs(static_cast<float>(x) - w.pass_line_x);
    if (defender == 3 || gap < best) defender = i, best = gap;
  }
  p.slot[2] = defender;
  for (int k = 0; k < 3; ++k) {
    p.x[k] = replay_entry_axis(pass, p.slot[k], 0);
    p.z[k] = replay_entry_axis(pass, p.slot[k], 2);
  }
  return p;
}

int line_class(const LinePlayers& p) {
  if (std::fabs(p.x[0]) < 4000.0f && std::fabs(p.x[1]) < 4000.0f && std::fabs(p.x[2]) < 4000.0f) return 1;
  const float near = std::min(std::fabs(p.x[2] - p.x[0]), std::fabs(p.x[2] - p.x[1]));
  return near < 3000.0f - (p.z[1] - kTouchLineZ) * 0.25776148f ? 0 : 2;
}

void screen_of(int slot, float& sx, float& sy) {
  const CharacterModel* m = charmodel_of(g_match_players.slots[slot].motion_slot);
  sx = m ? m->screen_x : 0.0f;
  sy = m ? m->screen_y : 0.0f;
}

// The fit step: the largest stray of the three beyond the screen box
// corrects the target (one direction) or the projection distance (a
// reversal, or a stray on two sides at once).
void line_fit_step(const LinePlayers& p, float side, float& cx, float& cz, float& cd) {
  ReplayCamera& c = g_replay_camera;
  float excess = 0.0f;
  std::uint8_t direction = 0, mask = 0;
  for (int k = 0; k < 3; ++k) {
    float sx, sy;
    screen_of(p.slot[k], sx, sy);
    if (k == 0 && std::fabs(p.x[0] - g_offside_watch.pass_line_x) < 500.0f) sx += 50.0f * side;
    float e = 0.0f;
    std::uint8_t d = 0;
    const auto consider = [&](float v, std::uint8_t dir) {
      if (v <= 0.0f) return;
      mask |= dir;
      if (v >= e) e = v, d = dir;
    };
    consider(sx > kBoxX ? sx - kBoxX : 0.0f, kRight);
    consider(sx < -kBoxX ? -kBoxX - sx : 0.0f, kLeft);
    consider(sy > kBoxY ? std::trunc(sy - kBoxY) : 0.0f, kDown);
    consider(sy < -kBoxY ? -kBoxY - sy : 0.0f, kUp);
    if (d != 0 && e >= excess) excess = e, direction = d;
  }
  if (direction == 0) return;
  const int amount = static_cast<int>(6.0f * excess);
  std::uint8_t used = mask;
  if (mask == 0x50 || mask == 0x60 || mask == 0x90 || mask == 0xA0) used = direction;
  const auto opposite = [](std::uint8_t a, std::uint8_t b) {
    return (a == kRight && b == kLeft) || (a == kLeft && b == kRight) || (a == kDown && b == kUp) || (a == kUp && b == kDown);
  };
  if (c.line_direction == kNoDirection || opposite(used, c.line_direction)) {
    cd -= static_cast<float>(amount / 6);
    c.line_direction = c.line_direction == kNoDirection ? 0x0F : kNoDirection;
  } else {
    switch (used) {
      case kRight: cx += static_cast<float>(amount), c.line_direction = used; break;
      case kLeft: cx -= static_cast<float>(amount), c.line_direction = used; break;
      case kDown: cz += static_cast<float>(amount), c.line_direction = used; break;
      case kUp: cz -= static_cast<float>(amount), c.line_direction = used; break;
      case 0x30: case 0x70: case 0xB0: case 0xC0: case 0xD0: case 0xE0: case 0xF0:
        cd -= static_cast<float>(amount / 7), c.line_direction = kNoDirection;
        break;
      default: break;
    }
  }
  if (c.line_settled) {
    cx *= 0.5f;
    cz *= 0.5f;
    cd -= excess / 2.0f;
  }
}

float line_target_height(int cls, float target_z, float projection) {
  const float k = (kTouchLineZ - target_z) * 0.00005728033f;
  float h = k * kLineTargetHeights[cls];
  if (projection < 700.0f) h += (900.0f - projection) * 6.5f;
  return h;
}
}  // namespace

void offside_line_camera() {
  ReplayCamera& c = g_replay_camera;
  const int pass = g_offside_watch.pass_replay_frame;
  const LinePlayers p = line_players(pass);
  if (at_last()) {
    c.line_frames = 0;
    c.line_settled = 0;
    c.line_direction = kNoDirection;
  }
  if (c.line_frames == 0) c.line_class = static_cast<std::uint8_t>(line_class(p));
  const float side = p.x[0] <= 0.0f ? -1.0f : 1.0f;
  if (c.line_frames == 1 && c.line_class < 3) {
    float lo = 0.0f, hi = 0.0f;
    for (int k = 0; k < 3; ++k) {
      float sx, sy;
      screen_of(p.slot[k], sx, sy);
      lo = k == 0 ? sx : std::min(lo, sx);
      hi = k == 0 ? sx : std::max(hi, sx);
    }
    const float spread = hi - lo;
    float d = kLineProjections[c.line_class];
    if (spread > 420.0f) d -= 0.6f * (spread - 420.0f);
    if (d < 400.0f) c.line_class = 3, d = 500.0f;
    set_projection_distance(d);
  }
  if (c.line_class == 3) {
    const float gap = std::fabs(p.x[2] - p.x[0]);
    set_camera_eye(p.x[0] - gap * 1.5f * side, -4859.76f, 17420.08f);
    set_camera_target((p.x[2] + p.x[0]) / 2.0f, 795.25f, 4577.5f);
    set_projection_distance(1025.0f);
    if (c.line_frames < kLineFramesMax) c.line_frames += 1;
    return;
  }
  float cx = 0.0f, cz = 0.0f, cd = 0.0f;
  if (c.line_frames >= 1) line_fit_step(p, side, cx, cz, cd);
  const float* e = kLineEyes[c.line_class];
  const float eye[3] = {side * e[0], e[1], e[2]};
  const auto whole = [](float v) { return static_cast<int>(v); };
  int x_lo = 13466, x_hi = -13466, z_lo = 8730, z_hi = -8730;
  for (int k = 0; k < 3; ++k) {
    x_lo = std::min(x_lo, whole(p.x[k])), x_hi = std::max(x_hi, whole(p.x[k]));
    z_lo = std::min(z_lo, whole(p.z[k])), z_hi = std::max(z_hi, whole(p.z[k]));
  }
  const int tx = (x_lo + x_hi) / 2, tz = (z_lo + z_hi) / 2;
  float target[3] = {get_camera_target_x(), get_camera_target_y(), get_camera_target_z()};
  const float projection = get_projection_distance();
  const bool at_pass = replay_current_frame() == pass;
  if (!at_pass) {
    if (c.line_frames == 0) {
      target[0] = static_cast<float>(tx), target[2] = static_cast<float>(tz);
    } else if (c.line_frames == 1) {
      cx += static_cast<float>(c.line_last_x - tx);
      target[0] += cx, target[2] += cz;
    } else {
      cx += static_cast<float>(c.line_last_x - tx);
      target[0] += cx / 12.0f, target[2] += cz / 12.0f;
    }
  }
  const float next = at_pass ? projection : projection + cd / 19.0f;
  if (projection - next > 1.0f && c.line_frames > 5) c.line_settled = 1;
  const float z_limit = c.line_class == 1 ? 3000.0f : 10.0f * next;
  if (std::fabs(target[2]) > z_limit) {
    target[2] = std::clamp(target[2], -z_limit, z_limit);
    c.line_settled = 1;
  }
  if (c.line_frames <= 1) target[1] = line_target_height(c.line_class, target[2], next);
  set_camera_eye(eye[0], eye[1], eye[2]);
  set_camera_target(target[0], target[1], target[2]);
  set_projection_distance(next);
  if (c.line_frames < kLineFramesMax) c.line_frames += 1;
  c.line_last_x = static_cast<std::int16_t>(tx);
}
