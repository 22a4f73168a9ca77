#include "match/setpieces/set_piece_kick.h"

#include <algorithm>
#include <cmath>

#include "match/actions/kick/gauge_kick_start.h"
#include "match/actions/kick/pass_kick.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/head_look.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/setpieces/restart_situations.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/restart_walk_fields.h"
#include "match/setpieces/set_piece_resume.h"

using restart_walk_fields::power;

namespace {

constexpr std::uint8_t kRestartKindTaken = 8;
// The run-up may take at most this many frames (at 60 Hz) to reach its
// contact frame; a motion that has not got there by then strikes at once.
constexpr std::int32_t kRunUpCapFrames = 90;
constexpr std::uint8_t kPassEventKind = 10;
// The far line of the ball into the box, from the attacked goal line.
constexpr float kBoxTargetX = 10777.0f;
constexpr std::int32_t kBoxTargetSpread = 2048;
// The loft of a ball into the box.
constexpr std::int32_t kCrossLoft = 44;
// A loft unit's upward speed, as launch_ball applies it.
constexpr float kLoftStep = -188.0f;
constexpr std::int32_t kLeastLoftedSpeed = 4096;
constexpr std::int32_t kMostLoftedSpeed = 40960;
// The gauge charges 4 a frame while the class's button is held, up to 128.
constexpr std::uint8_t kGaugeStep = 4;
constexpr std::uint8_t kGaugeFull = 128;

// Run-up motion kinds of the set-piece motion pack.
constexpr int kKindShortRunUp = 30;
constexpr int kKindCornerShort = 2;
constexpr int kKindCornerShortWide = 3;
constexpr int kKindGoalKickShort = 28;
constexpr int kKindFreeKickPass = 34;
constexpr int kKindCornerPass = 1;
constexpr int kKindGoalKickPass = 25;
constexpr int kKindOtherPass = 33;

float side_sign(const MatchPlayer& p) { return (p.side & 1) == 0 ? 1.0f : -1.0f; }

std::uint8_t situation() { return get_game_state(1); }

// The player stands in the penalty area his side attacks.
bool in_box(const MatchPlayer& p, float o) { return o * p.x > kBoxLineX && std::fabs(p.z) < kBoxHalfWidth; }

std::uint32_t class_button(std::int32_t kick_class) {
  if (kick_class == kKickClassShort) return 0x4000;
  if (kick_class == kKickClassShot) return 0x8000;
  return 0x2000;
}

void play_kind(MatchPlayer& p, int kind) {
  MotionPlayer* mp = motion_player_of(p);
  const std::uint16_t id = motion_for_kind(kind);
  if (!mp || id == 0xffff) return;
  set_motion(mp, id, 0);
  player_motion_step(&p);
  reblend_motion(mp, 8);
}

bool computer_taker(const MatchPlayer& t) { return !is_pad_controlled(&t); }

// The run-up motion by the class and the situation (styles other than the
// special ones).
int run_up_kind(const MatchPlayer& t, std::uint16_t& next_sub) {
  const std::int32_t kick_class = t.action_flags;
  const std::uint8_t s = situation();
  if (kick_class == kKickClassShort) {
    if (s == kSituationCorner) {
      next_sub = kSetPieceSubShortKick;
      return std::fabs(g_ball.m.x) > kGoalLineX ? kKindCornerShortWide : kKindCornerShort;
    }
    if (s == kSituationGoalKick) {
      next_sub = kSetPieceSubShortKick;
      return kKindGoalKickShort;
    }
    next_sub = kSetPieceSubShortRunUp;
    return kKindShortRunUp;
  }
  next_sub = kSetPieceSubPassRunUp;
  switch (s) {
    case kSituationFreeKick: return kKindFreeKickPass;
    case kSituationCorner: return kKindCornerPass;
    case kSituationGoalKick: return kKindGoalKickPass;
    default: return kKindOtherPass;
  }
}

void commit_step(MatchPlayer& t) {
  set_head_look_mode(&t, 1);
  if (MotionPlayer* mp = motion_player_of(t)) wrap_motion_end(mp);
  player_motion_step(&t);
  load_player_pad_input(&t);
  g_match_flow.restart_kind = kRestartKindTaken;
  if (!computer_taker(t)) {
    const std::uint32_t button = class_button(t.action_flags);
    if ((t.command_bits & static_cast<std::int32_t>(button)) != 0 && power(t) < kGaugeFull) {
      power(t) = static_cast<std::uint8_t>(power(t) + kGaugeStep > kGaugeFull ? kGaugeFull
                                                                                       : power(t) + kGaugeStep);
      if (power(t) < kGaugeFull) return;
    }
  }
  g_match_frame.replay_record = 1;
  t.sub_state = kSetPieceSubRunUpStart;
}

void run_up_start(MatchPlayer& t) {
  set_head_look_mode(&t, 1);
  g_match_frame.replay_record = 1;
  g_restart_wait.situation_frames = 0;
  t.speed = 0;
  MotionPlayer* mp = motion_player_of(t);
  if (mp) mp->mirror = static_cast<std::uint8_t>(squad_player_of(t).foot & 1);
  std::uint16_t next = kSetPieceSubPassRunUp;
  play_kind(t, run_up_kind(t, next));
  t.wait_timer = static_cast<std::uint8_t>(frames_for_sim_rate(kRunUpCapFrames));
  t.sub_state = next;
}

// The receiver of a short kick: the second focus player at a corner and a
// goal kick, else the chosen receiver, else the nearest team-mate.
std::uint8_t short_kick_receiver(const MatchPlayer& t) {
  const std::uint8_t s = situation();
  const std::uint8_t second = g_match_flow.restart_second;
  if ((s == kSituationCorner || s == kSituationGoalKick) && is_player_id(second) && second != t.id &&
      side_of_id(second) == (t.side & 1))
    return second;
  if (is_player_id(t.receiver) && t.receiver != t.id && side_of_id(t.receiver) == (t.side & 1)) return t.receiver;
  return nearest_outfield_player(t.side & 1, g_ball.m.x, g_ball.m.z, t.id);
}

void hand_over_to_receiver(std::uint8_t receiver) {
  if (!is_player_id(receiver)) return;
  flag_markers_of(receiver);
  send_receiver_after_ball(&player_by_id(receiver));
}

void strike(MatchPlayer& t) {
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  std::uint8_t receiver = kNoPlayer;
  if (t.action_flags == kKickClassShort) {
    receiver = short_kick_receiver(t);
    const MatchPlayer* r = is_player_id(receiver) ? &player_by_id(receiver) : nullptr;
    const std::uint16_t direction = r ? angle_to_point(bx, bz, r->x, r->z) : static_cast<std::uint16_t>(t.action_param_d);
    const float distance = r ? std::hypot(r->x - bx, r->z - bz) : 1024.0f;
    t.facing = t.move_angle = direction;
    launch_ball(&t, direction, restart_pass_power(distance, false), 0, 0);
    post_pass_event(&t, receiver, kPassEventKind, 0);
    set_ball_contact_part(&t);
    set_ball_state(kBallPassed);
  } else {
    receiver = is_player_id(t.receiver) ? t.receiver : choose_box_receiver(&t);
    const float o = side_sign(t);
    float tx = o * kBoxTargetX, tz = 0.0f;
    if (is_player_id(receiver) && in_box(player_by_id(receiver), o)) {
      const MatchPlayer& r = player_by_id(receiver);
      tx = r.x;
      tz = r.z;
    } else if (is_player_id(receiver)) {
      tz = std::clamp(player_by_id(receiver).z, -kBoxHalfWidth, kBoxHalfWidth);
    }
    const std::uint16_t direction = angle_to_point(bx, bz, tx, tz);
    const float distance = std::hypot(tx - bx, tz - bz);
    t.facing = t.move_angle = direction;
    g_ball.m.spin = -2048;
    launch_ball(&t, direction, lofted_kick_speed(bx, bz, direction, kCrossLoft, distance), kCrossLoft, 0);
    post_pass_event(&t, receiver, kPassEventKind, 0);
    set_ball_contact_part(&t);
    set_ball_state(kBallPassedIntoBox);
    hold_ball_landing_point();
  }
  t.receiver = receiver;
  hand_over_to_receiver(receiver);
  match_output().match_sound_cue(kMatchCueKick);
  t.action_state = kActEaseOff;
  t.sub_state = kSubEntry;
  resume_play_from_set_piece();
}

void run_up(MatchPlayer& t) {
  set_head_look_mode(&t, 1);
  MotionPlayer* mp = motion_player_of(t);
  t.speed = 0;
  if (mp) player_motion_step(&t);
  // Charge the gauge while the class's button is held.
  if (!computer_taker(t) && (t.command_bits & static_cast<std::int32_t>(class_button(t.action_flags))) &&
      power(t) < kGaugeFull)
    power(t) = static_cast<std::uint8_t>(std::min<int>(kGaugeFull, power(t) + kGaugeStep));
  const bool has_motion = mp && mp->motion_id != 0 && kind_for_motion(mp->motion_id) != 0xffff;
  if (!has_motion || motion_at_key_frame(mp) || motion_finished(mp) || t.wait_timer <= 1) strike(t);
}
}  // namespace

std::int32_t lofted_kick_speed(float x, float z, std::uint16_t direction, std::int32_t loft, float distance) {
  std::int32_t low = kLeastLoftedSpeed, high = kMostLoftedSpeed;
  for (int i = 0; i < 16 && high - low > 64; ++i) {
    const std::int32_t mid = (low + high) / 2;
    BallMotion b{};
    b.x = x;
    b.z = z;
    b.y = kBallRestHeight;
    b.direction = direction;
    b.speed = mid;
    b.vertical_speed = static_cast<float>(loft) * kLoftStep;
    b.flight_state = kBallInFlight;
    for (int f = 0; f < kPredictionFrames && b.flight_state == kBallInFlight; ++f) ball_physics_step(b, 1, 1.0f);
    const float carried = std::hypot(b.x - x, b.z - z);
    if (carried < distance) low = mid;
    else high = mid;
  }
  return (low + high) / 2;
}

std::uint8_t choose_box_receiver(const MatchPlayer* taker) {
  const int side = taker->side & 1;
  const float o = side_sign(*taker);
  const float x = o * kBoxTargetX, z = static_cast<float>(match_random_spread(kBoxTargetSpread));
  set_pressing_pair_to_point_near(side, x, z, 0);
  // The team-mate nearest the point; the pressing choice's first player
  // when he stands in the box.
  std::uint8_t best = kNoPlayer;
  float best_d = 0.0f;
  const int first = first_id_of_side(side);
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (id == taker->id || !player_is_active(&p)) continue;
    const float d = (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z);
    if (best == kNoPlayer || d < best_d) {
      best = static_cast<std::uint8_t>(id);
      best_d = d;
    }
  }
  const std::uint8_t r = g_team_positions.pressing_pair[side][0];
  if (is_player_id(r) && r != taker->id && in_box(player_by_id(r), o)) return r;
  if (best == kNoPlayer) best = pressing_partner(taker);
  return is_player_id(best) && best != taker->id ? best : kNoPlayer;
}

void place_taker_at_ball(MatchPlayer* taker, std::uint16_t aim) {
  MatchPlayer& t = *taker;
  const std::uint8_t s = situation();
  const int mirror = squad_player_of(t).foot & 1;
  const std::int32_t style = t.action_param_a;
  // The run-up start: d off the aim line, e behind the ball.
  std::int32_t d = 6144, e = 768;
  if (style == 2) {
    d = 0;
    e = 2304;
  } else if (s == kSituationCorner) {
    d = 3584;
    e = 688;
  } else if (s == kSituationGoalKick) {
    d = 8192;
  }
  const auto a = static_cast<std::uint16_t>(aim - d * (mirror ? -1 : 1));
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  t.x = bx - static_cast<float>(dir_step_x(a, e));
  t.z = bz - static_cast<float>(dir_step_z(a, e));
  t.y = 0.0f;
  t.speed = 0;
  t.facing = t.move_angle = angle_to_point(t.x, t.z, bx, bz);
  t.target_x = t.x;
  t.target_z = t.z;
  MotionPlayer* mp = motion_player_of(t);
  if (mp) {
    mp->mirror = static_cast<std::uint8_t>(mirror);
    const int kind = s == kSituationCorner ? 4 : 15;
    const std::uint16_t id = motion_for_kind(kind);
    set_motion(mp, id == 0xffff ? 0 : id, 0);
    end_motion_blend(mp);
  }
  g_loose_ball.frames_since_touch = 128.0f;
  g_active_player_pair[t.side & 1].active = t.id;
  clear_touch_history();
  record_ball_touch(t.id);
  g_ball_play.ball_owner = t.id;
  power(t) = 0;
  t.wait_timer = 0;
  g_ball_play.out_of_possession[t.team & 1] = 0;
  g_ball_play.out_of_possession[(t.team & 1) ^ 1] = 1;
  place_ball_at_rest(bx, bz);
}

void set_piece_kick_state(MatchPlayer* player) {
  MatchPlayer& t = *player;
  t.ball_angle = angle_to_point(t.x, t.z, g_ball.m.x, g_ball.m.z);
  switch (t.sub_state) {
    case kSetPieceSubCommit: commit_step(t); break;
    case kSetPieceSubRunUpStart: run_up_start(t); break;
    case kSetPieceSubPassRunUp:
    case kSetPieceSubShortRunUp:
    case kSetPieceSubShortKick: run_up(t); break;
    case kSetPieceSubAside:
      if (MotionPlayer* mp = motion_player_of(t)) wrap_motion_end(mp);
      if (situation() != kSituationFreeKick) {
        set_head_look_mode(&t, 1);
        t.action_state = kActRunWithBall;
        t.sub_state = kSubEntry;
      }
      break;
    default:
      t.action_state = kActMoveToTarget;
      t.sub_state = kSubEntry;
      break;
  }
  const std::uint16_t sub = t.sub_state;
  if (t.action_state == kActFreeKick && !computer_taker(t) &&
      (sub == kSetPieceSubRunUpStart || sub == kSetPieceSubPassRunUp || sub == kSetPieceSubShortRunUp ||
       (sub == kSetPieceSubCommit && t.action_flags != kKickClassShort)))
    show_kick_gauge(&t, power(t));
}
