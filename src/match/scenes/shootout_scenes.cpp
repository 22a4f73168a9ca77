/*
 * Steers the figures of a penalty shoot-out: state 73 keeps the waiting players in the centre
 * circle, state 74 runs taker, keeper and watching line. Both update functions switch on
 * sub_state, and the handlers move a player on by writing a new one. A reaction needs a fixed
 * order: the code goes into reaction_code, enter_reaction sets the state, then
 * start_reaction_substate picks the chain's first sub-state. g_shootout is shared with the match
 * flow, which reads scene_done and end_scene_done as the signs that a scene has ended. The
 * remaining functions load the props, collect skip buttons and start the scenes.
 */
#include "match/scenes/shootout_scenes.h"

#include "filesys/resource_slots.h"

#include <cmath>

#include "match/core/figure_motion.h"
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
#include "match/core/controller_rows.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"
#include "match/motion/scripted_requests.h"
#include "match/scenes/player_table.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/shootout_fields.h"
#include "match/scenes/scene_hook.h"
#include "match/scenes/scene_props.h"
#include "match/scenes/shootout_reactions.h"
#include "match/scenes/reaction_functions.h"
#include "match/scenes/scene_functions.h"
#include "match/scenes/gait_requests.h"
#include "match/motion/head_look.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_variants.h"
#include "match/setpieces/restarts.h"
#include "graphics/characters/match_models.h"
#include <initializer_list>
#include <cstdlib>

namespace {
constexpr std::uint8_t kJobScripted = 55;
constexpr std::uint8_t kKeeperKickState = 54;
constexpr std::uint8_t kStepCloseUp = 4, kStepKick = 5, kStepAfterKick = 6, kStepDecided = 7;
constexpr std::uint16_t kFacingGoal = 0x8000;
// The kicks go to the goal on the negative x side, which is also what facing 0x8000 points at.
constexpr float kGoalX = -kGoalLineX;
// Compared squared, so arrival costs no square root: 256 * 256 = 65536, the same limit
// waiting_walk writes out.
constexpr float kArrived = 256.0f;
constexpr float kTouchZ = kTouchLineZ;
constexpr std::uint16_t kIdleMotions[4] = {1434, 1436, 1437, 1435};
constexpr std::uint16_t kStandMotion = 1161;
constexpr std::uint16_t kWalkInMotion = 908;
// Every pad (bits 0-7).
constexpr std::uint32_t kAllPads = 0xff;

// Sub-states of state 73.
constexpr std::uint16_t kWaitStart = 0, kWaitIdle = 1, kWaitWalk = 2, kWaitStand = 4;
using namespace shootout_sub;
constexpr std::uint16_t kKeeperHeroMotion = 1420;
// Divides a taker who has come nearly to rest from one still running; the two get different
// reaction codes.
constexpr std::int32_t kRunSpeed = 3328;
// The off-ball move's sub-state a shoot-out figure goes on with after it.
constexpr std::uint16_t kMoveSubAfterScene = 28;

using namespace shootout_fields;
// Bits of wait_flags. Spot taken stops waiting_stand from sending a player off again, and only
// waiting_start clears it; group makes him count in the tally of his side's spot groups.
constexpr std::int32_t kWaitSpotTaken = 1, kWaitWalkingIn = 2, kWaitGroup = 4;

// Falls back to 60 when the rate is not set, so limits built from it never shrink to zero frames.
int fps() { return g_sim_rate.sim_fps > 0 ? g_sim_rate.sim_fps : 60; }
int side_sign(const MatchPlayer* p) { return (p->side & 1) == 0 ? 1 : -1; }

// May give null for a figure without a motion player, hence the test before each use; active then
// reports false and play does nothing.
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
std::uint16_t motion_of(MatchPlayer* p) { return figure_motion_id(*p); }
float frame_now(MatchPlayer* p) { return figure_motion_frame(*p); }
bool finished(MatchPlayer* p) { return figure_motion_finished(*p); }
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

// Looks at ids 2 to 11 or 13 to 22, the ten players beside the keeper on the caller's side. The
// caller himself is counted too if he already holds this group.
int count_waiters_in_spot_group(int group, std::uint8_t id) {
  const int first = id <= 12 ? 2 : 13;
  int n = 0;
  for (int q = first; q < first + 10; ++q) {
    MatchPlayer* p = &g_match_players.slots[q];
    if ((wait_flags(p) & kWaitGroup) && spot_group(p) == group) ++n;
  }
  return n;
}

// Groups 1 to 6 form two rows of three boxes. The column comes from (g - 1) % 3, the row from g <=
// 3. Group 5 gives column 1 and the far row: x from -512 to 511, z from 1152 to 1919. Sides with
// an even number get the negative z, so the two teams stand on opposite halves of the circle.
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

// Prefers an empty group, then one holding a single player other than his own. One is always found
// for a field player: failing both loops would take five groups of two plus his own, at least
// eleven players where only ten are counted.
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
  // Draws up to eleven times for a point at least 768 away, so that he has a real walk. The last
  // draw stands even when it is nearer.
  for (int i = 0; i < 11; ++i) {
    pick_spot_in_group(p, group);
    if (dist_sq(p, p->target_x, p->target_z) >= 768.0f * 768.0f) break;
  }
}

void pick_waiting_idle_motion(MatchPlayer* p) {
  play(p, kIdleMotions[match_random_below(4)]);
  p->sub_state = kWaitIdle;
}

// Brings a hidden player in from the touchline, in three cases out of ten and with at most three
// using the walk-in motion at once. A figure already visible stays where he is.
void start_waiting_activity(MatchPlayer* p) {
  if (match_random_below(10) < 7) return;
  if (active(p) && mp_of(p)->model_visible) return;
  if (!(wait_flags(p) & kWaitGroup) || p->id == 1 || count_players_in_motion(kWalkInMotion) >= 3) return;
  // Counted before his own walk-in motion starts, so he does not count himself. Each one already
  // walking moves the start 640 further out: with two of them the base distance is 2048 + 1280 =
  // 3328, before the random spread.
  const int n = count_players_in_motion(kWalkInMotion);
  p->x = static_cast<float>(-side_sign(p) * (2048 + 640 * n + match_random_spread(512)));
  p->z = static_cast<float>(kTouchZ - match_random_below(1536) - 768);
  // Needs the new x and z for its distance test, and must come before start_walk, which takes the
  // facing from the target.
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
  // Turns ids 12 to 22 into places 1 to 11. Apart from keepers, only places 5 and up that are on
  // the sheet are shown: id 16 becomes 5 and can be seen, id 15 becomes 4 and stays hidden.
  const int i = p->id > 11 ? p->id - 11 : p->id;
  set_visible(p, is_keeper_id(p->id) || (i >= 5 && on_sheet));
  wait_flags(p) |= kWaitGroup;
  spot_group(p) = 0;
  p->target_x = p->target_z = 0.0f;
  get_player(p->id).control->reaction_code = 0;
  // The idle motion goes first because it sets kWaitIdle; start_waiting_activity may then replace
  // that with the walk. In the other order a walk just begun would be lost.
  pick_waiting_idle_motion(p);
  start_waiting_activity(p);
}

// Standing: after a side's wait he walks to a spot of his group.
void waiting_stand(MatchPlayer* p) {
  if (wait_flags(p) & kWaitSpotTaken) return;
  // The even side leaves after 3 seconds, the odd side after 16, so the teams do not set off
  // together. At 60 frames a second that is 180 and 960 ticks of wait_clock.
  const int after = (p->side & 1) == 0 ? 3 * fps() : 16 * fps();
  if (wait_clock(p) < after) return;
  choose_waiting_spot(p);
  wait_flags(p) |= kWaitSpotTaken;
  start_walk(p, 1);
  p->sub_state = kWaitWalk;
}

void waiting_walk(MatchPlayer* p) {
  walk(p);
  // Catches a field player who missed his target while walking towards lower z. The odd side's
  // spots lie between 384 and 1919 and the even side's between -1919 and -384, so these limits are
  // the far edges of the two bands.
  const bool passed = (p->side & 1) ? p->z <= 384.0f : p->z <= -1920.0f;
  if (dist_sq(p, p->target_x, p->target_z) <= 65536.0f || (passed && !is_keeper_id(p->id))) {
    p->speed = 0;
    p->facing = static_cast<std::uint16_t>(angle_to_point(p->x, p->z, kGoalX, 0.0f) + match_random_spread(4096));
    play(p, kStandMotion);
    wait_flags(p) &= ~kWaitWalkingIn;
    p->sub_state = kWaitStand;
  }
}

// --- state 74: the close-up, the taker's and keeper's reactions, the runs ---

bool decided() { return shootout_decided(team_shootout_goals(0), team_shootout_goals(1)); }
// Shared with the reaction chains: start_reaction_substate chooses by this value, so it has to be
// written before that call.
std::uint8_t& code_of(MatchPlayer* p) { return get_player(p->id).control->reaction_code; }
// The default sub-state is only a stopover when start_reaction_substate follows. The getting-up
// sub-states are passed in instead when the reaction has to wait until the keeper is on his feet.
void enter_reaction(MatchPlayer* p, std::uint16_t sub = kLineStart) {
  p->action_state = kActSceneWait;
  p->sub_state = sub;
  p->job = kJobScripted;
}
// Kicks each side has taken after the current kick.
int kicks_taken(int side) {
  // kick_index counts from zero and side 0 kicks on the even ones. Index 4 gives 3 kicks to 2,
  // index 5 gives 3 to 3.
  const std::uint32_t k = g_shootout.kick_index;
  return static_cast<int>(side == 0 ? k / 2 + 1 : k / 2 + (k % 2));
}

// The taker's reaction to his goal; false when he is left for this frame.
bool taker_reaction_after_goal(MatchPlayer* p, bool is_decided) {
  const PlayerTableEntry e = get_player(p->id);
  // Once he is slow, or the shoot-out is over, he is stopped and his way back is fixed. A faster
  // taker keeps his speed, and the branches below decide whether he has to slow down first.
  if (p->speed < kRunSpeed || is_decided) {
    shootout_return_target(p);
    p->speed = 0;
  }
  std::uint8_t code;
  if (is_decided) {
    code = shootout_scene_family() == 145 ? 21 : 22;
  } else if (g_shootout.kick_index < 6) {
    // False leaves him in his sub-state, so taker_after_kick brakes him further and asks again on
    // the next frame.
    if (p->speed > kRunSpeed) return false;
    code = 36;
  } else {
    const int s = p->side & 1;
    // Behind means not ahead although his side has kicked more often, for example 3 goals to 3
    // after 5 kicks to 4. As side 0 kicks first, only its takers can meet this. They mostly get
    // code 36, with the gestures left to 9 cases in 100.
    const bool behind = team_shootout_goals(s) <= team_shootout_goals(s ^ 1) && kicks_taken(s) > kicks_taken(s ^ 1);
    static constexpr std::uint8_t kGestures[3] = {19, 23, 24};
    if (behind) {
      if (p->speed > kRunSpeed) return false;
      code = match_random_below(100) < 91 ? 36 : kGestures[match_random_below(3)];
    } else if (p->speed <= kRunSpeed) {
      code = match_random_below(100) < 15 ? 36 : kGestures[match_random_below(3)];
    } else {
      if (match_random_below(3) != 0) return false;
      code = 27;
    }
  }
  // Code 27 waits for frame 32 of the running motion. Nothing has been stored by then, so the next
  // frame draws afresh, and a taker who has slowed down meanwhile takes the branch for slow ones.
  if (code == 27 && frame_now(p) < 32.0f) return false;
  code_of(p) = code;
  enter_reaction(p, kLineStart);
  start_reaction_substate(e);
  return true;
}

// The taker's reaction to a kick that did not score.
bool taker_reaction_after_miss(MatchPlayer* p, bool is_decided) {
  shootout_return_target(p);
  const bool slow = p->speed <= kRunSpeed;
  const auto pick = [](std::initializer_list<std::uint8_t> codes) {
    return codes.begin()[match_random_below(static_cast<std::int32_t>(codes.size()))];
  };
  std::uint8_t code;
  std::uint8_t countdown = 0;
  if (is_decided) {
    if (slow) {
      if (match_random_below(100) < 40) {
        code = pick({11, 2, 7});
        // Code 7 gets a countdown of 5 to 9, codes 11 and 2 get 255. The other reactions to a miss
        // store 0, which also clears a value left from before.
        countdown = code == 7 ? static_cast<std::uint8_t>(5 + match_random_below(5)) : 255;
      } else {
        code = pick({15, 1, 4});
      }
    } else {
      code = pick({3, 0, 12});
    }
  } else if (g_shootout.kick_index < 6) {
    if (!slow) code = pick({14, 13});
    else code = match_random_below(100) < 30 ? 36 : pick({17, 10, 9, 8, 6});
  } else {
    const std::int32_t own = team_shootout_goals(p->side & 1), other = team_shootout_goals((p->side & 1) ^ 1);
    // A miss counts as grave at a difference of one goal, at a level score after equal kicks, or
    // when one more goal for his side would have decided it. shootout_decided takes side 0 first,
    // hence the swapped arguments for side 1.
    const bool close = std::abs(own - other) == 1 ||
                       (own == other && kicks_taken(0) == kicks_taken(1)) ||
                       shootout_decided((p->side & 1) == 0 ? own + 1 : other, (p->side & 1) == 0 ? other : own + 1);
    if (close) code = slow ? pick({15, 1, 4}) : pick({0, 3});
    else code = slow ? pick({17, 10, 9, 8, 6}) : pick({14, 13});
  }
  const float f = frame_now(p);
  // The codes for a running taker may only cut in during certain frames of his motion: at frame 24
  // code 13 passes, while code 14 is refused and a new draw follows next frame. Slow takers never
  // draw these codes, so once he has slowed down his reaction starts without this wait.
  if ((code == 0 && f < 16.0f) || ((code == 3 || code == 13) && (f < 18.0f || f > 28.0f)) ||
      (code == 14 && (f < 12.0f || f > 22.0f)))
    return false;
  code_of(p) = code;
  scene_fields::reaction_countdown(p) = countdown;
  enter_reaction(p, kLineStart);
  start_reaction_substate(get_player(p->id));
  return true;
}

// Sub-states 3 and 5: the taker after his kick.
void taker_after_kick(MatchPlayer* p) {
  const ShootoutState& s = g_shootout;
  if (MotionPlayer* mp = mp_of(p)) wrap_motion_end(mp);
  reduce_player_speed(p, 1024);
  // The shoot-out counts its kicks on the match frame counter, from the
  // strike on.
  const std::int32_t frames = static_cast<std::int32_t>(g_match_frame.frame_counter);
  // After a goal the current motion gets two seconds, 120 frames at 60 a second, before the
  // reaction is tried; with no motion playing it is tried at once.
  if (s.kick_result == kKickScored) {
    if (motion_of(p) != 0 && frames <= 2 * fps()) return;
    taker_reaction_after_goal(p, decided());
    return;
  }
  // A kick still without a result after six seconds is treated as a miss, so the taker cannot wait
  // for ever.
  if (s.kick_result == kKickMissed || frames > 6 * fps()) {
    taker_reaction_after_miss(p, decided());
    return;
  }
  // One second after the strike, with the result still open, the way back is worked out once; 255
  // in action_param_c marks it as done.
  if (frames >= fps() && p->action_param_c != 255) {
    shootout_return_target(p);
    p->action_param_c = 255;
  }
}

void line_start(MatchPlayer* p) {
  ShootoutState& s = g_shootout;
  const PlayerTableEntry e = get_player(p->id);
  const bool taker = p->id == s.kicker_id, keeper = p->id == s.keeper_id;
  // Sorts the taker by the motion he is in, 1034 and 1035 being taken as running. Both sub-states
  // are handled by taker_after_kick.
  const auto taker_after = [&] {
    const std::uint16_t m = motion_of(p);
    p->sub_state = m == 1034 || m == 1035 ? kTakerRunning : kTakerStanding;
  };
  switch (get_game_state(2)) {
    case kStepCloseUp:
      if (taker) {
        // Stands him 544 from the ball on the side away from the goal, at the ball's own z, so the
        // facing set here looks across the ball at the goal.
        p->facing = p->move_angle = kFacingGoal;
        p->x = g_ball.m.x + 544.0f;
        p->z = g_ball.m.z;
        if (MotionPlayer* mp = mp_of(p)) set_motion(mp, pick_motion_variant(match_random_below(2) ? 19 : 18), 0);
        close_up_frames(p) = 0;
        p->sub_state = kLineCloseUp;
        return;
      }
      if (keeper) {
        if (MotionPlayer* mp = mp_of(p)) set_motion(mp, pick_motion_variant(match_random_below(2) ? 305 : 304), 0);
        p->sub_state = kLineIdle;
        return;
      }
      [[fallthrough]];
    case kStepKick:
      if (taker || keeper) return;
      // Places in the line are handed out only until kicked_once is set; later kicks reuse them,
      // so the same players keep the same roles.
      if (!s.kicked_once) assign_line_place(e);
      take_line_place(e);
      return;
    case kStepAfterKick:
      if (taker) taker_after();
      return;
    case kStepDecided:
      if (taker) taker_after();
      else if (!keeper) end_reaction(e);
      return;
    default:
      return;
  }
}

// Lasts one second unless a skip button ends it sooner. The pads are chosen before
// scene_skip_pressed reads them, so the buttons that count belong to the taker or his team.
void close_up(MatchPlayer* p) {
  p->speed = 0;
  close_up_frames(p) += 1;
  scene_skip_pads_for_player(p->id);
  if (close_up_frames(p) >= fps() || (scene_skip_pressed() & kSceneSkipButtons)) g_shootout.scene_done = 1;
}

void walk_back(MatchPlayer* p) {
  // Play has left the shoot-out during the walk, so he is handed over to the ordinary off-ball
  // move instead of finishing it.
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
  const PlayerTableEntry e = get_player(p->id);
  // Code 255 means no reaction on the way. Any other code starts at a key point of the walking
  // motion, with the present facing kept as the target facing.
  if (code_of(p) != 255 && motion_at_key_point(e, code_of(p))) {
    scene_fields::target_facing(p) = p->facing;
    start_reaction_substate(e);
  }
}

// Sub-states 6 and 7: up quickly from a save, then the reaction.
void getting_up(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  const PlayerTableEntry e = get_player(p->id);
  const float base = g_sim_rate.motion_rate > 0.0f ? g_sim_rate.motion_rate : 1.0f;
  // Set anew on each frame of getting up, at one and a half times the base rate, and put back to
  // the base once he stands so that the haste ends there.
  if (mp) mp->rate = 1.5f * base;
  player_motion_step(p);
  if (!is_standing_motion(p) && !finish_getting_up(p)) return;
  if (mp) mp->rate = base;
  if (p->sub_state == kGettingUpThenSave) p->sub_state = kKeeperDecidingSave;
  else start_reaction_substate(e);
}

// Sub-state 23: the keeper who made the deciding save.
void keeper_deciding_save(MatchPlayer* p) {
  const PlayerTableEntry e = get_player(p->id);
  const std::uint8_t q = nearest_line_team_mate(e);
  shootout_return_target(p);
  scene_fields::collision_class(p) = scene_fields::kCollisionReacting;
  switch (shootout_scene_family()) {
    case 145:
      // target_facing comes from the shootout_return_target call above. A full turn is 0x10000, so
      // 0x4000 is a quarter: a keeper within 90 degrees of that facing gets code 49, one turned
      // further away gets 21.
      code_of(p) = angle_distance(p->facing, scene_fields::target_facing(p)) <= 0x4000 ? 49 : 21;
      start_reaction_substate(e);
      return;
    case 147:
      code_of(p) = 46;
      start_reaction_substate(e);
      return;
    default:
      if (MotionPlayer* mp = mp_of(p)) start_motion_blend(mp, kKeeperHeroMotion, 0, 8);
      if (q) set_head_look_at_player(p, q);
      p->sub_state = kKeeperHero;
      return;
  }
}

// Sub-state 24: the keeper hero turns to his nearest team-mate, then the
// closing group forms round him.
void keeper_hero(MatchPlayer* p) {
  const PlayerTableEntry e = get_player(p->id);
  const std::uint8_t q = nearest_line_team_mate(e);
  player_motion_update(p);
  // With no team-mate to turn to, the group is started directly; the code below needs a valid id.
  if (!q) {
    start_closing_group(e);
    return;
  }
  const MatchPlayer& mate = player_by_id(q);
  set_head_look_at_player(p, q);
  scene_fields::target_facing(p) = angle_to_point(p->x, p->z, mate.x, mate.z);
  // While he is running, the scene ends as soon as the mate is within 2304. During the hero motion
  // he turns towards him instead, and the group starts when that motion has finished.
  if (motion_of(p) == 1034) {
    if (dist_sq(p, mate.x, mate.z) <= 2304.0f * 2304.0f) g_shootout.end_scene_done = 1;
  } else if (motion_of(p) == kKeeperHeroMotion || !mp_of(p)) {
    p->facing = static_cast<std::uint16_t>(turn_angle_toward_scaled(scene_fields::target_facing(p), p->facing, 128));
    if (finished(p)) start_closing_group(e);
  }
}

// Sub-state 25: the hero's run before his group forms.
void hero_run(MatchPlayer* p) {
  const PlayerTableEntry e = get_player(p->id);
  const int family = shootout_scene_family();
  if (family == 147) shootout_return_target(p);
  if (family == 146 && motion_of(p) == 1028) {
    if (MotionPlayer* mp = mp_of(p)) wrap_motion_end(mp);
    if (motion_at_key_point(e, code_of(p))) start_reaction_substate(e);
  } else {
    walk(p);
    if (family == 147) {
      if (p->x < -kGoalLineX) start_closing_group(e);
      return;
    }
    const MotionPlayer* mp = mp_of(p);
    if (family == 146) {
      if (mp && mp->frame < 1.0f) start_closing_group(e);
    } else if (!mp || mp->frame < 1.0f) {
      std::uint8_t& c = scene_fields::reaction_countdown(p);
      // Frames below 1 mark a new cycle of the motion. A countdown of 2 starts the group at the
      // second such frame, one of 0 at the first.
      if (c > 0) c -= 1;
      if (c == 0) start_closing_group(e);
    }
  }
  // The sub-state is tested again because a branch above may already have moved him on in this
  // same frame.
  if (family == 146 && p->sub_state == kHeroRun && std::fabs(p->z) > 7705.0f) start_closing_group(e);
}
}  // namespace

namespace {
// The three props waiting players carry (file 32, all from resource slot 0)
// and the scene file read for the opening into resource slot 2.
constexpr int kPropFileIndex = 32;
constexpr int kOpeningFileIndex = 33;
constexpr int kOpeningResourceSlot = 2;
// A scene file that never arrives is given up after this many seconds.
constexpr int kPrepareWaitSeconds = 4;
const ScenePropListRow kShootoutPropList[kShootoutPropSlots + 1] = {
    {0, 1, nullptr, {1, 1, 1, 1}}, {0, 1, nullptr, {1, 1, 1, 1}}, {0, 1, nullptr, {1, 1, 1, 1}}, {}};
const ScenePropSet kShootoutPropSet{kPropFileIndex, kShootoutPropList};
ScenePropSlot g_shootout_props[kShootoutPropSlots];

// The step of shootout_scene_prepare: a byte of the shoot-out block owned by
// the shoot-out scenes.
std::uint8_t& prepare_step() { return g_shootout.scene_counters[0]; }
}  // namespace

ScenePropSlot* shootout_prop_slots() { return g_shootout_props; }

// Called again and again until it returns 1. Step 0 repeats until the props are in and then asks
// for the opening file; step 1 waits for that file, for four seconds at most, 240 calls at 60
// frames a second. The step then goes back to 0, so a call after the 1 begins the loading anew.
int shootout_scene_prepare() {
  ShootoutState& s = g_shootout;
  if (prepare_step() == 0) {
    if (!load_scene_props(g_shootout_props, kShootoutPropSlots, kShootoutPropSet)) return 0;
    s.load_wait_frames = 0;
    // Without the opening's scene file the shoot-out goes on without it.
    const FileId file = scene_file_id(kOpeningFileIndex);
    if (!file) return 1;
    resource_slot_load(file, kOpeningResourceSlot);
    prepare_step() = 1;
    return 0;
  }
  if (!resource_slot_loaded(kOpeningResourceSlot) && ++s.load_wait_frames < kPrepareWaitSeconds * fps()) return 0;
  s.load_wait_frames = 0;
  prepare_step() = 0;
  return 1;
}

void shootout_scene_clear() { unload_scene_props(g_shootout_props, kShootoutPropSet); }

void set_shootout_scene_mode(bool on) { call_scene_hook(on); }

void scene_skip_pads_all() { g_scene_skip_pads.pads = kAllPads; }

// The pad driving this player wins alone and replaces whatever was gathered so far. Otherwise the
// pads of his team are joined: controllers 0 and 2 give 1 | 4 = 5. If neither yields a pad, any
// pad may skip, so the scene can still be cut short.
void scene_skip_pads_for_player(std::uint8_t id) {
  const int team = is_player_id(id) ? g_match_players.slots[player_slot(id)].team : -1;
  std::uint32_t mask = 0;
  for (const ControllerSlot& row : g_controller_slots.rows) {
    if (row.controller_index >= kPadControllers) continue;
    const std::uint32_t pad = 1u << row.controller_index;
    if (row.driven_player_id == id) {
      mask = pad;
      break;
    }
    if (row.team_index == team) mask |= pad;
  }
  g_scene_skip_pads.pads = mask != 0 ? mask : kAllPads;
}

// Returns the button's own bit, or 0 for none, from the lowest selected pad with a press; start
// comes before skip on the same pad. An empty mask is first widened to all pads.
std::uint32_t scene_skip_pressed() {
  constexpr std::uint32_t kStart = 0x8, kSkip = 0x1000;
  if (g_scene_skip_pads.pads == 0) g_scene_skip_pads.pads = kAllPads;
  for (int pad = 0; pad < kPadControllers; ++pad) {
    if (!((g_scene_skip_pads.pads >> pad) & 1u)) continue;
    const std::uint32_t pressed = g_match_pads.records[pad].pressed;
    if (pressed & kStart) return kStart;
    if (pressed & kSkip) return kSkip;
  }
  return 0;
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

// The last taker and keeper are left out because they are already in reactions of their own. The
// others go back to the first sub-state, where line_start finds the decided step and calls
// end_reaction. The end mark is cleared first so that an old one cannot close the new scene.
void start_shootout_closing_scene() {
  const ShootoutState& s = g_shootout;
  g_shootout.end_scene_done = 0;
  g_shootout.scene_bytes[0] = 0;
  for (int id = 1; id <= 22; ++id) {
    if (id == s.kicker_id || id == s.keeper_id) continue;
    MatchPlayer& p = g_match_players.slots[id];
    p.action_state = kActSceneWait;
    p.sub_state = kLineStart;
    p.job = kJobScripted;
  }
}

void record_shootout_winner(int side) {
  const ShootoutState& s = g_shootout;
  // The hero is the last taker if his side won, otherwise the keeper who faced him. An invalid id
  // leaves restart_taker as it was.
  const bool taker_won = is_player_id(s.kicker_id) && (player_by_id(s.kicker_id).side & 1) == (side & 1);
  const std::uint8_t h = taker_won ? s.kicker_id : s.keeper_id;
  if (is_player_id(h)) g_match_flow.restart_taker = h;
}

namespace {
// One of these conditions is enough. Until then a keeper who is not getting up is left alone, and
// the next call asks again.
bool keeper_settled(MatchPlayer& k) {
  const std::uint16_t m = motion_of(&k);
  return player_free_for_scene(&k) || m == 447 || m == 749 || k.action_state == kActStand ||
         k.action_state == kActKeeperPosition || k.action_state == kActWalkToRestart;
}

// The keeper's code after a goal: a shrug when it decided the shoot-out.
void keeper_reaction_code(MatchPlayer* p, bool is_decided) {
  shootout_return_target(p);
  std::uint8_t& c = scene_fields::reaction_countdown(p);
  if (is_decided) {
    static constexpr std::uint8_t kCodes[3] = {2, 7, 11};
    code_of(p) = kCodes[match_random_below(3)];
    return;
  }
  // A keeper beyond the goal line and outside 671 from the middle always gets code 8. Elsewhere
  // code 36 has 30 cases in 100, and the four other codes share the rest evenly, 17.5 each.
  if (std::fabs(p->x) > kGoalLineX && std::fabs(p->z) > 671.0f) {
    code_of(p) = 8;
    c = static_cast<std::uint8_t>(match_random_below(5));
    return;
  }
  if (match_random_below(100) < 30) {
    code_of(p) = 36;
    return;
  }
  switch (match_random_below(4)) {
    case 0:
      code_of(p) = 8;
      c = static_cast<std::uint8_t>(match_random_below(5));
      break;
    case 1: code_of(p) = 17; break;
    case 2: code_of(p) = 9; break;
    default: code_of(p) = 6; break;
  }
}

void keeper_walk_back(MatchPlayer* p) {
  shootout_return_target(p);
  code_of(p) = 36;
  if (std::fabs(p->x) > kGoalLineX && std::fabs(p->z) >= 672.0f) {
    // Has to follow shootout_return_target, which sets a target facing of its own and would
    // overwrite this one.
    scene_fields::target_facing(p) = 0;
    code_of(p) = 32;
    scene_fields::reaction_countdown(p) = 5;
  }
}
}  // namespace

void shootout_keeper_after_kick() {
  const ShootoutState& s = g_shootout;
  if (!is_player_id(s.keeper_id)) return;
  MatchPlayer& k = player_by_id(s.keeper_id);
  // Makes the reaction start once: enter_reaction puts him into kActSceneWait, so later calls for
  // the same kick stop here.
  if (k.action_state == kKeeperKickState || k.action_state == kActSceneWait) return;
  const PlayerTableEntry e = get_player(k.id);
  const bool getting_up = is_getting_up_motion(e);
  const bool is_decided = decided();
  if (s.kick_result == kKickScored) {
    // On the ground he only gets his code, and getting_up starts the reaction once he stands. A
    // settled keeper starts it at once.
    if (getting_up) {
      keeper_reaction_code(&k, is_decided);
      enter_reaction(&k, kGettingUp);
    } else if (keeper_settled(k)) {
      keeper_reaction_code(&k, is_decided);
      enter_reaction(&k, kLineStart);
      start_reaction_substate(e);
    } else {
      return;
    }
    set_model_detail_level(k.id, 0, 1);
    scene_fields::collision_class(&k) = scene_fields::kCollisionReacting;
    return;
  }
  // An open result is waited for up to six seconds and then handled like a kick that did not
  // score.
  if (s.kick_result == kKickResultUnknown && static_cast<std::int32_t>(g_match_frame.frame_counter) < 6 * fps()) return;
  if (is_decided) {
    if (getting_up) enter_reaction(&k, kGettingUpThenSave);
    else if (keeper_settled(k)) enter_reaction(&k, kKeeperDecidingSave);
    return;
  }
  if (!getting_up && !keeper_settled(k)) return;
  scene_fields::collision_class(&k) = scene_fields::kCollisionReacting;
  k.speed = 0;
  keeper_walk_back(&k);
  enter_reaction(&k, getting_up ? kGettingUp : kLineStart);
  if (!getting_up) start_reaction_substate(e);
}

void player_state_73_update(MatchPlayer* p) {
  switch (p->sub_state) {
    case kWaitStart: waiting_start(p); break;
    case kWaitWalk: waiting_walk(p); break;
    case kWaitIdle:
    case kWaitStand: waiting_stand(p); break;
    default: break;
  }
  // Runs in each sub-state and stops at 80 seconds. The longest wait read from it is 16, so the
  // cap never delays a walk.
  if (wait_clock(p) < 80 * fps()) wait_clock(p) += 1;
}

void player_state_74_update(MatchPlayer* p) {
  p->job = kJobScripted;
  const PlayerTableEntry e = get_player(p->id);
  // The two helpers are asked first and claim sub-states 27 to 37 and 8 to 22 by returning true.
  // The switch serves the rest; kLineIdle has no case, so such a player simply stays as he is.
  if (shootout_reaction_step(e) || shootout_line_step(e)) return;
  switch (p->sub_state) {
    case kLineStart: line_start(p); break;
    case kLineCloseUp: close_up(p); break;
    case kTakerStanding:
    case kTakerRunning: taker_after_kick(p); break;
    case kLineWalkBack: walk_back(p); break;
    case kGettingUp:
    case kGettingUpThenSave: getting_up(p); break;
    case kKeeperDecidingSave: keeper_deciding_save(p); break;
    case kKeeperHero: keeper_hero(p); break;
    case kHeroRun: hero_run(p); break;
    case kClosingGroup: closing_group_step(e); break;
    default: break;
  }
}
