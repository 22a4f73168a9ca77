#include "match/scenes/shootout_scenes.h"

#include <cmath>

#include "match/actions/shared/all_players.h"
#include "match/actions/shared/player_predicates.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/core/shootout.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_player.h"
#include "match/motion/scripted_requests.h"
#include "match/scenes/player_table.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/shootout_fields.h"

namespace {
constexpr std::uint8_t kJobScripted = 55;
constexpr std::uint8_t kKeeperKickState = 54;
constexpr std::uint8_t kStepCloseUp = 4, kStepKick = 5, kStepAfterKick = 6, kStepDecided = 7;
constexpr std::uint16_t kFacingGoal = 0x8000;
constexpr float kGoalX = -kGoalLineX;
constexpr float kHeroReach = 2048.0f;
constexpr float kArrived = 256.0f;
constexpr float kTouchZ = kTouchLineZ;
constexpr std::uint16_t kIdleMotions[4] = {1434, 1436, 1437, 1435};
constexpr std::uint16_t kStandMotion = 1161;
constexpr std::uint16_t kWalkInMotion = 908;
// Sub-states of state 73.
constexpr std::uint16_t kWaitStart = 0, kWaitIdle = 1, kWaitWalk = 2, kWaitStand = 4;
// Sub-states of state 74.
constexpr std::uint16_t kLineStart = 0, kLineCloseUp = 1, kLineIdle = 2, kLineWalkBack = 4, kLineRunToHero = 22;
// The off-ball move's sub-state a shoot-out figure goes on with after it.
constexpr std::uint16_t kMoveSubAfterScene = 28;

using namespace shootout_fields;
constexpr std::int32_t kWaitSpotTaken = 1, kWaitWalkingIn = 2, kWaitGroup = 4;

int fps() { return g_sim_rate.sim_fps > 0 ? g_sim_rate.sim_fps : 60; }
int side_sign(const MatchPlayer* p) { return (p->side & 1) == 0 ? 1 : -1; }

MotionPlayer* mp_of(MatchPlayer* p) { return motion_player_of(*p); }
void set_visible(MatchPlayer* p, bool on) {
  if (MotionPlayer* mp = mp_of(p)) mp->model_visible = on ? 1 : 0;
}
bool active(MatchPlayer* p) {
  const MotionPlayer* mp = mp_of(p);
  return mp && mp->active;
}
void play(MatchPlayer* p, std::uint16_t motion) {
  if (MotionPlayer* mp = mp_of(p)) set_motion(mp, motion, 0);
}
std::uint16_t motion_of(MatchPlayer* p) {
  const MotionPlayer* mp = mp_of(p);
  return mp ? mp->motion_id : 0;
}
float dist_sq(const MatchPlayer* p, float x, float z) {
  const float dx = x - p->x, dz = z - p->z;
  return dx * dx + dz * dz;
}
void walk(MatchPlayer* p) { scripted_walk_step(get_player(p->id), p->target_x, p->target_z); }
void start_walk(MatchPlayer* p, std::uint8_t gait) {
  reset_and_request_motion(get_player(p->id), gait);
  p->facing = angle_to_point(p->x, p->z, p->target_x, p->target_z);
  p->move_angle = p->facing;
}

// --- state 73: waiting in the centre circle ---

int count_players_in_motion(std::uint16_t motion) {
  int n = 0;
  for (int id = 1; id <= 22; ++id) n += motion_of(&g_match_players.slots[id]) == motion ? 1 : 0;
  return n;
}

int count_waiters_in_spot_group(int group, std::uint8_t id) {
  const int first = id <= 12 ? 2 : 13;
  int n = 0;
  for (int q = first; q < first + 10; ++q) {
    MatchPlayer* p = &g_match_players.slots[q];
    if ((wait_flags(p) & kWaitGroup) && spot_group(p) == group) ++n;
  }
  return n;
}

void pick_spot_in_group(MatchPlayer* p, int g) {
  const std::int32_t r = match_random_below(4096), r2 = match_random_below(4096);
  float x;
  switch ((g - 1) % 3) {
    case 0: x = static_cast<float>(512 + r % 896); break;
    case 1: x = static_cast<float>(r % 1024 - 512); break;
    default: x = static_cast<float>(r % 896 - 1152); break;
  }
  const float z = static_cast<float>(g <= 3 ? 384 + r2 % 768 : 1152 + r2 % 768);
  p->target_x = x;
  p->target_z = (p->side & 1) == 0 ? -z : z;
  spot_group(p) = g;
}

void keeper_spot(MatchPlayer* p) {
  p->target_x = static_cast<float>(-1024 - match_random_below(256));
  const float z = static_cast<float>(384 + match_random_below(1280));
  p->target_z = (p->side & 1) == 0 ? -z : z;
}

void choose_waiting_spot(MatchPlayer* p) {
  if (is_keeper_id(p->id)) {
    keeper_spot(p);
    return;
  }
  int group = 0;
  for (int g = 1; g <= 6 && !group; ++g)
    if (count_waiters_in_spot_group(g, p->id) == 0) group = g;
  for (int g = 1; g <= 6 && !group; ++g)
    if (count_waiters_in_spot_group(g, p->id) == 1 && g != spot_group(p)) group = g;
  if (!group) return;
  for (int i = 0; i < 11; ++i) {
    pick_spot_in_group(p, group);
    if (dist_sq(p, p->target_x, p->target_z) >= 768.0f * 768.0f) break;
  }
}

void pick_waiting_idle_motion(MatchPlayer* p) {
  play(p, kIdleMotions[match_random_below(4)]);
  p->sub_state = kWaitIdle;
}

void start_waiting_activity(MatchPlayer* p) {
  if (match_random_below(10) < 7) return;
  if (active(p) && mp_of(p)->model_visible) return;
  if (!(wait_flags(p) & kWaitGroup) || p->id == 1 || count_players_in_motion(kWalkInMotion) >= 3) return;
  const int n = count_players_in_motion(kWalkInMotion);
  p->x = static_cast<float>(-side_sign(p) * (2048 + 640 * n + match_random_spread(512)));
  p->z = static_cast<float>(kTouchZ - match_random_below(1536) - 768);
  choose_waiting_spot(p);
  play(p, kWalkInMotion);
  start_walk(p, 1);
  wait_flags(p) |= kWaitSpotTaken | kWaitWalkingIn;
  set_visible(p, true);
  p->sub_state = kWaitWalk;
}

void waiting_start(MatchPlayer* p) {
  p->speed = 0;
  wait_clock(p) = 0;
  wait_flags(p) = 0;
  const bool on_sheet = squad_player_of(*p).on_sheet != 0;
  const int i = p->id > 11 ? p->id - 11 : p->id;
  set_visible(p, is_keeper_id(p->id) || (i >= 5 && on_sheet));
  wait_flags(p) |= kWaitGroup;
  spot_group(p) = 0;
  p->target_x = p->target_z = 0.0f;
  get_player(p->id).control->reaction_code = 0;
  pick_waiting_idle_motion(p);
  start_waiting_activity(p);
}

// Standing: after a side's wait he walks to a spot of his group.
void waiting_stand(MatchPlayer* p) {
  if (wait_flags(p) & kWaitSpotTaken) return;
  const int after = (p->side & 1) == 0 ? 3 * fps() : 16 * fps();
  if (wait_clock(p) < after) return;
  choose_waiting_spot(p);
  wait_flags(p) |= kWaitSpotTaken;
  start_walk(p, 1);
  p->sub_state = kWaitWalk;
}

void waiting_walk(MatchPlayer* p) {
  walk(p);
  const bool passed = (p->side & 1) ? p->z <= 384.0f : p->z <= -1920.0f;
  if (dist_sq(p, p->target_x, p->target_z) <= 65536.0f || (passed && !is_keeper_id(p->id))) {
    p->speed = 0;
    p->facing = static_cast<std::uint16_t>(angle_to_point(p->x, p->z, kGoalX, 0.0f) + match_random_spread(4096));
    play(p, kStandMotion);
    wait_flags(p) &= ~kWaitWalkingIn;
    p->sub_state = kWaitStand;
  }
}

// --- state 74: the lines, the close-up and the closing run ---

bool side_won(const MatchPlayer* p) {
  const int s = p->side & 1;
  return team_shootout_goals(s) > team_shootout_goals(s ^ 1);
}

void shootout_return_target(MatchPlayer* p) {
  const bool decided = shootout_decided(team_shootout_goals(0), team_shootout_goals(1));
  if (!decided) {
    if (is_keeper_id(p->id)) {
      p->target_x = -12441.0f;
      p->target_z = p->id == 1 ? -kBoxHalfWidth : kBoxHalfWidth;
    } else {
      p->target_x = 0.0f;
      p->target_z = (p->side & 1) == 0 ? -5004.5f : 5004.5f;
    }
  } else if (!side_won(p)) {
    p->target_x = std::fabs(p->x) > 8191.0f ? 0.0f : p->x;
    p->target_z = kTouchZ;
  } else {
    p->target_x = 0.0f;
    p->target_z = (p->side & 1) == 0 ? -2909.6667f : 2909.6667f;
  }
  get_player(p->id).control->scene_angle = angle_to_point(p->x, p->z, p->target_x, p->target_z);
}

void assign_line_place(MatchPlayer* p) {
  line_x(p) = -match_random_below(1792);
  const std::int32_t k = p->id < 12 ? p->id : p->id - 11;
  const std::int32_t z = 768 + 256 * k + match_random_spread(256);
  line_z(p) = p->id < 12 ? -z : z;
}

void take_line_place(MatchPlayer* p) {
  const int i = p->id > 11 ? p->id - 11 : p->id;
  const bool featured = p->id == g_match_flow.restart_taker || p->id == g_match_flow.restart_second;
  if (i >= 9 && !featured) {
    set_visible(p, false);
    return;
  }
  set_visible(p, true);
  p->speed = 0;
  if (is_keeper_id(p->id)) {
    p->x = -12953.0f;
    p->z = p->id == 1 ? -kBoxHalfWidth : kBoxHalfWidth;
    p->facing = angle_to_point(p->x, p->z, kGoalX, 0.0f);
  } else {
    p->x = static_cast<float>(line_x(p));
    p->z = static_cast<float>(line_z(p));
    p->facing = kFacingGoal;
  }
  p->move_angle = p->facing;
  play(p, 447);
  p->job = kJobScripted;
  p->sub_state = kLineIdle;
}

MatchPlayer* hero() {
  const std::uint8_t id = g_match_flow.restart_taker;
  return is_player_id(id) ? &player_by_id(id) : nullptr;
}

void end_reaction(MatchPlayer* p) {
  const int i = p->id > 11 ? p->id - 11 : p->id;
  const bool featured = p->id == g_match_flow.restart_taker || p->id == g_match_flow.restart_second;
  if (!featured) set_visible(p, i < 9);
  if (side_won(p)) {
    if (is_keeper_id(p->id)) {
      if (MotionPlayer* mp = mp_of(p)) mp->active = 0;
      set_visible(p, false);
      p->sub_state = kLineIdle;
      return;
    }
    p->sub_state = kLineRunToHero;
    reset_and_request_motion(get_player(p->id), 2);
    return;
  }
  if (is_keeper_id(p->id)) {
    p->x = -12953.0f;
    p->z = p->id == 1 ? -kBoxHalfWidth : kBoxHalfWidth;
  }
  shootout_return_target(p);
  start_walk(p, 1);
  p->sub_state = kLineWalkBack;
}

void line_start(MatchPlayer* p) {
  ShootoutState& s = g_shootout;
  const std::uint8_t step = get_game_state(2);
  const bool taker = p->id == s.kicker_id, keeper = p->id == s.keeper_id;
  switch (step) {
    case kStepCloseUp:
      if (taker) {
        p->facing = p->move_angle = kFacingGoal;
        p->x = g_ball.m.x + 544.0f;
        p->z = g_ball.m.z;
        close_up_frames(p) = 0;
        p->sub_state = kLineCloseUp;
        return;
      }
      if (keeper) {
        p->sub_state = kLineIdle;
        return;
      }
      [[fallthrough]];
    case kStepKick:
      if (taker || keeper) return;
      if (!s.kicked_once) assign_line_place(p);
      take_line_place(p);
      return;
    case kStepAfterKick:
      if (taker) p->sub_state = kLineIdle;
      return;
    case kStepDecided:
      if (taker || keeper) p->sub_state = kLineIdle;
      else end_reaction(p);
      return;
    default:
      return;
  }
}

void close_up(MatchPlayer* p) {
  p->speed = 0;
  close_up_frames(p) += 1;
  if (close_up_frames(p) >= fps() || pad_skip_requested()) g_shootout.scene_done = 1;
}

void run_to_hero(MatchPlayer* p) {
  MatchPlayer* h = hero();
  if (!h) {
    g_shootout.end_scene_done = 1;
    return;
  }
  p->target_x = h->x;
  p->target_z = h->z;
  walk(p);
  if (dist_sq(p, h->x, h->z) <= kHeroReach * kHeroReach) g_shootout.end_scene_done = 1;
}

void walk_back(MatchPlayer* p) {
  if (get_game_state(1) != kSituationShootout) {
    p->action_state = kActMoveToTarget;
    p->sub_state = kMoveSubAfterScene;
    return;
  }
  if (dist_sq(p, p->target_x, p->target_z) <= kArrived * kArrived) {
    p->speed = 0;
    p->sub_state = kLineIdle;
    return;
  }
  walk(p);
}
}  // namespace

bool shootout_scene_started() {
  note_neighbour_call("shootout_scene_started");
  return true;
}

bool stadium_has_scene_variant() {
  switch (g_match_settings.stadium) {
    case 0: case 6: case 8: case 9: case 12: case 13: case 17: case 23:
    case 24: case 25: case 29: case 30: case 31: case 33: return true;
    default: return false;
  }
}

void start_shootout_cut_scene(std::uint8_t kicker, std::uint8_t keeper) {
  for (std::uint8_t id : {kicker, keeper}) {
    if (!is_player_id(id)) continue;
    MatchPlayer& p = player_by_id(id);
    p.action_state = kActSceneWait;
    p.sub_state = kLineStart;
    p.job = kJobScripted;
  }
  // Without a taker the close-up has nobody to end it.
  if (!is_player_id(kicker)) g_shootout.scene_done = 1;
}

void start_shootout_closing_scene() {
  g_shootout.end_scene_done = 0;
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    p.action_state = kActSceneWait;
    p.sub_state = kLineStart;
    p.job = kJobScripted;
  }
}

void record_shootout_winner(int side) {
  const ShootoutState& s = g_shootout;
  const bool taker_won = is_player_id(s.kicker_id) && (player_by_id(s.kicker_id).side & 1) == (side & 1);
  const std::uint8_t h = taker_won ? s.kicker_id : s.keeper_id;
  if (is_player_id(h)) g_match_flow.restart_taker = h;
}

void shootout_keeper_after_kick() {
  const ShootoutState& s = g_shootout;
  if (!is_player_id(s.keeper_id)) return;
  MatchPlayer& k = player_by_id(s.keeper_id);
  if (k.action_state == kKeeperKickState || k.action_state == kActSceneWait) return;
  if (!player_free_for_scene(&k) && k.action_state != kActStand && k.action_state != kActKeeperPosition &&
      k.action_state != kActWalkToRestart) return;
  scene_fields::collision_class(&k) = scene_fields::kCollisionReacting;
  k.speed = 0;
  k.action_state = kActSceneWait;
  k.sub_state = kLineIdle;
  k.job = kJobScripted;
}

void player_state_73_update(MatchPlayer* p) {
  switch (p->sub_state) {
    case kWaitStart: waiting_start(p); break;
    case kWaitWalk: waiting_walk(p); break;
    case kWaitIdle:
    case kWaitStand: waiting_stand(p); break;
    default: break;
  }
  if (wait_clock(p) < 80 * fps()) wait_clock(p) += 1;
}

void player_state_74_update(MatchPlayer* p) {
  p->job = kJobScripted;
  switch (p->sub_state) {
    case kLineStart: line_start(p); break;
    case kLineCloseUp: close_up(p); break;
    case kLineWalkBack: walk_back(p); break;
    case kLineRunToHero: run_to_hero(p); break;
    default: break;
  }
}
