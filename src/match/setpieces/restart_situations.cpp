#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/match_output.h"
#include "match/setpieces/restart_situations.h"

#include <cmath>

#include "core/fade.h"
#include "match/actions/shared/all_players.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/setpieces/restarts.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/team_sheet.h"
#include "match/motion/motion_player.h"
#include "match/setpieces/restart_positions.h"
#include "match/setpieces/restart_places.h"
#include "match/setpieces/throw_in.h"
#include "match/setpieces/corner.h"
#include "match/setpieces/goal_kick.h"
#include "match/setpieces/free_kick.h"
#include "match/setpieces/penalty.h"

namespace {
// Level-2 steps of the shared restart frame.
constexpr std::uint8_t kStepSetUp = 0;
constexpr std::uint8_t kStepPause = 1;
constexpr std::uint8_t kStepFadeOut = 2;
constexpr std::uint8_t kStepFadeIn = 3;
constexpr std::uint8_t kStepLive = 4;

// RestartKind by restart; 8 once the taker plays the ball.
constexpr std::uint8_t kKindOffside = 4;
constexpr std::uint8_t kKindTaken = 8;

// The restart jobs.
constexpr std::uint8_t kJobFreeKick = 2;

constexpr int kFadeSpeed = 16;
// The taker stands this far behind the ball.
constexpr float kTakerBehindBall = 96.0f;
// A receiver nearer than this is passed over for the next one.
constexpr float kShortestPass = 512.0f;
constexpr std::uint8_t kPassEventKind = 10;
constexpr std::int32_t kTakeBits = 0xF000;
// A thrown ball's loft; the kicks go along the ground.
constexpr std::int32_t kThrowLoft = 8;
constexpr std::int32_t kLeastPower = 3000;
constexpr std::int32_t kMostPower = 24000;
// On a normal pitch a ball rolls about kRollPerPower units a power unit,
// less kRollLoss; thrown, it carries kThrowPerPower less kThrowLoss.
constexpr float kRollPerPower = 0.307f, kRollLoss = 450.0f;
constexpr float kThrowPerPower = 0.33f, kThrowLoss = 500.0f;
// Receivers are aimed at a little beyond their feet so that the ball arrives.
constexpr float kPassReach = 1.15f;

struct RestartKindRow {
  std::uint8_t situation;
  std::uint8_t kind;
  // The positioning job every player takes for the restart; the team's
  // jobs take over again once the ball is in play.
  std::uint8_t job;
  const char* stand_in;
};
// The restarts run by the shared frame; each is named in the least-behaviour
// log until its own handler replaces it.
constexpr RestartKindRow kRows[] = {
    {kSituationOffside, kKindOffside, kJobFreeKick, "free_kick_situation"},
};

const RestartKindRow* row_of(std::uint8_t situation) {
  for (const RestartKindRow& r : kRows)
    if (r.situation == situation) return &r;
  return nullptr;
}

// The side that takes the restart. The out-of-play code names the taker
// (the goalkeeper at a goal kick, a player of the side at a corner or a
// throw-in); the foul and offside calls name the offender as the taker and
// a player of the other side as the second player.
int taking_side(std::uint8_t situation) {
  const MatchFlowValues& f = g_match_flow;
  const bool free_kick = situation == kSituationFreeKick || situation == kSituationOffside ||
                         situation == kSituationPenalty;
  const std::uint8_t id = free_kick ? f.restart_second : f.restart_taker;
  return is_player_id(id) ? side_of_id(id) : 0;
}

void choose_taker(std::uint8_t situation) {
  MatchFlowValues& f = g_match_flow;
  const int side = taking_side(situation);
  (void)situation;
  const std::uint8_t id = nearest_outfield_player(side, f.restart_x, f.restart_z, kNoPlayer);
  f.restart_taker = id != kNoPlayer ? id : first_id_of_side(side);
  f.restart_second = kNoPlayer;
  const int team = player_by_id(f.restart_taker).team & 1;
  g_ball_play.out_of_possession[team] = 0;
  g_ball_play.out_of_possession[team ^ 1] = 1;
}

// The spot the ball is played from, inside the pitch.
void ball_spot(float& x, float& z) {
  x = g_match_flow.restart_x;
  z = g_match_flow.restart_z;
  restart_position(x, z, g_match_flow.restart_taker);
  x = clamp_inside(x, kGoalLineX);
  z = clamp_inside(z, kTouchLineZ);
}

void restart_place(std::uint8_t situation, MatchPlayer* p) {
  (void)situation;
  restart_target_for_player(p);
  p->target_x = g_restart_target_point.x;
  p->target_z = g_restart_target_point.z;
}

void set_up(std::uint8_t situation, const RestartKindRow& row) {
  MatchFlowValues& f = g_match_flow;
  prepare_restart();
  f.restart_kind = row.kind;
  refresh_players_job(row.job);
  choose_taker(situation);
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (id == f.restart_taker || !player_is_active(&p)) continue;
    restart_place(situation, &p);
  }
  match_output().referee_cue(situation == kSituationOffside ? kRefereeCueOffside : kRefereeCueRestart);
}

bool pause_over() {
  RestartWaitState& w = g_restart_wait;
  if (w.hold_counter > 0) w.hold_counter -= 1;
  if (w.situation_frames > 0) w.situation_frames -= 1;
  if (w.hold_counter > 0) return false;
  g_match_frame.replay_record = 0;
  return w.situation_frames <= 0;
}

void stand(MatchPlayer& p, float x, float z, std::uint16_t facing, std::uint8_t state) {
  p.x = x;
  p.y = 0.0f;
  p.z = z;
  p.target_x = x;
  p.target_z = z;
  p.speed = 0;
  p.facing = p.move_angle = facing;
  p.action_state = state;
  p.sub_state = kSubEntry;
  if (MotionPlayer* mp = motion_player_of(p)) {
    set_motion(mp, 0, 0);
    end_motion_blend(mp);
  }
}

// While the screen is black every player is at his place and the taker
// behind the ball, facing the middle of the pitch.
void place_for_take() {
  const MatchFlowValues& f = g_match_flow;
  float bx = 0.0f, bz = 0.0f;
  ball_spot(bx, bz);
  place_ball_at_rest(bx, bz);
  g_ball_play.ball_owner = 0;
  g_ball_play.ball_controller = 0;
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (id == f.restart_taker || !player_is_active(&p)) continue;
    stand(p, p.target_x, p.target_z, angle_to_point(p.target_x, p.target_z, bx, bz), kActMoveToTarget);
  }
  MatchPlayer& t = player_by_id(f.restart_taker);
  const std::uint16_t aim = angle_to_point(bx, bz, 0.0f, 0.0f);
  const float tx = bx - static_cast<float>(dir_step_x(aim, static_cast<std::int32_t>(kTakerBehindBall)));
  const float tz = bz - static_cast<float>(dir_step_z(aim, static_cast<std::int32_t>(kTakerBehindBall)));
  stand(t, tx, tz, aim, kActWalkToRestart);
}

bool taker_ready(const MatchPlayer& t) {
  if (is_pad_controlled(&t)) return (t.new_press_bits & kTakeBits) != 0;
  return g_restart_wait.situation_frames > g_sim_rate.sim_fps * 3 / 2;
}

// The taker plays the ball to his nearest team-mate and play resumes.
void take(std::uint8_t situation, MatchPlayer& t) {
  MatchFlowValues& f = g_match_flow;
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  std::uint8_t to = nearest_outfield_player(t.side, bx, bz, t.id);
  if (to == kNoPlayer) to = first_id_of_side(t.side);
  const MatchPlayer& r = player_by_id(to);
  const std::uint16_t direction = to != t.id ? angle_to_point(bx, bz, r.x, r.z) : t.facing;
  const float distance = std::sqrt((r.x - bx) * (r.x - bx) + (r.z - bz) * (r.z - bz));
  const bool thrown = situation == kSituationThrowIn;
  expire_input_prompt(&t);
  g_match_frame.replay_record = 1;
  f.restart_kind = kKindTaken;
  if (thrown) {
    f.throw_in_taken = 1;
    f.thrower = t.id;
  }
  t.facing = t.move_angle = direction;
  t.action_state = kActMoveToTarget;
  t.sub_state = kSubEntry;
  kick_ball(&t, direction, restart_pass_power(distance * kPassReach, thrown), thrown ? kThrowLoft : 0);
  post_pass_event(&t, to, kPassEventKind, 0);
  set_ball_contact_part(&t);
  set_ball_state(thrown ? kBallDeflected : kBallPassed);
  match_output().match_sound_cue(kMatchCueKick);
  begin_restart();
}
}  // namespace

std::uint8_t nearest_outfield_player(int side, float x, float z, std::uint8_t except) {
  std::uint8_t best = kNoPlayer;
  float best_d = 0.0f;
  const int first = first_id_of_side(side & 1);
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (id == except || !player_is_active(&p)) continue;
    const float d = (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z);
    if (except != kNoPlayer && d < kShortestPass * kShortestPass) continue;
    if (best == kNoPlayer || d < best_d) {
      best = static_cast<std::uint8_t>(id);
      best_d = d;
    }
  }
  return best;
}

std::int32_t restart_pass_power(float distance, bool thrown) {
  const float p = thrown ? (distance + kThrowLoss) / kThrowPerPower : (distance + kRollLoss) / kRollPerPower;
  const std::int32_t power = static_cast<std::int32_t>(p);
  return power < kLeastPower ? kLeastPower : (power > kMostPower ? kMostPower : power);
}

bool settle_restart_line_up() {
  // The corner's fade is its step 2; the goal kick's is step 4, after its
  // set-up (0) and its pause (3).
  constexpr std::uint8_t kCornerFade = 2, kGoalKickFade = 4, kGoalKickPause = 3;
  const std::uint8_t situation = get_game_state(1);
  if ((situation == kSituationCorner || situation == kSituationGoalKick) && g_match_flow.restart_kind != kKindTaken) {
    const std::uint8_t step = get_game_state(2);
    if (situation == kSituationCorner && step > kCornerFade) set_game_state(2, kCornerFade);
    if (situation == kSituationGoalKick && step != kStepSetUp && step != kGoalKickPause && step != kGoalKickFade)
      set_game_state(2, kGoalKickFade);
    return true;
  }
  if (situation == kSituationFreeKick && g_match_flow.restart_kind != kKindTaken) {
    // The free kick's checks come after its set-up (0) and its shortage
    // hook (2); from the live step it goes back to them.
    constexpr std::uint8_t kFreeKickChecks = 4, kFreeKickLive = 1;
    if (get_game_state(2) == kFreeKickLive) set_game_state(2, kFreeKickChecks);
    return true;
  }
  if (!row_of(situation) || g_match_flow.restart_kind == kKindTaken) return false;
  if (get_game_state(2) > kStepFadeOut) set_game_state(2, kStepFadeOut);
  return true;
}

void run_restart_situation(std::uint8_t situation) {
  switch (situation) {
    case kSituationFreeKick: situation_2_update(); return;
    case kSituationPenalty: situation_24_update(); return;
    case kSituationThrowIn: situation_3_update(); return;
    case kSituationCorner: situation_4_update(); return;
    case kSituationGoalKick: situation_9_update(); return;
    default: break;
  }
  const RestartKindRow* row = row_of(situation);
  if (!row) return;
  MatchFlowValues& f = g_match_flow;
  switch (get_game_state(2)) {
    case kStepSetUp:
      note_neighbour_call(row->stand_in);
      set_up(situation, *row);
      set_game_state(2, kStepPause);
      return;
    case kStepPause:
      if (pause_over()) set_game_state(2, kStepFadeOut);
      return;
    case kStepFadeOut:
      if (!request_screen_fade(kFadeKindOut, kFadeSpeed)) return;
      if (g_substitution_state.subs_pending[0] || g_substitution_state.subs_pending[1]) process_substitutions();
      place_for_take();
      restart_camera();
      set_game_state(2, kStepFadeIn);
      return;
    case kStepFadeIn:
      if (!request_screen_fade(kFadeKindIn, kFadeSpeed)) return;
      g_restart_wait.situation_frames = 0;
      set_game_state(2, kStepLive);
      return;
    case kStepLive: {
      update_all_players();
      g_restart_wait.situation_frames += 1;
      if (!is_player_id(f.restart_taker)) return;
      MatchPlayer& t = player_by_id(f.restart_taker);
      if (taker_ready(t)) take(situation, t);
      return;
    }
    default:
      set_game_state(2, kStepSetUp);
      return;
  }
}
