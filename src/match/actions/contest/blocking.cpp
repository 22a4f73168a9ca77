/*
 * Decides, step by step, whether a player commits to stopping the other side's play, and starts
 * the action it settles on. The public entry clears the refusal record, runs the chain of tests
 * and reports the outcome to the watch; each test that fails records its rule number and returns
 * 0. The chain reads the ball's predicted path, both sides' active pairs and the opponent's action
 * state, then settles on a block point. A block tackle takes that point from the ball's target
 * cursor, so the cursor has to be written before start_block_tackle is called. A thrown block
 * instead sets motion, angles and speed itself and ends in enter_block.
 */
#include "match/actions/contest/blocking.h"

#include <algorithm>
#include <cmath>

#include "graphics/data/skeleton_post.h"
#include "match/core/match_shorthands.h"
#include "match/actions/carry/carry_states.h"
#include "match/actions/contest/body_move.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/kick/first_time_plays.h"
#include "match/actions/kick/kick_state_services.h"
#include "match/actions/receive/meet_over_frames.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/second_family_services.h"
#include "match/actions/shared/squared_distance.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/carry/turn_moves.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/pitch.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/movement_routines.h"
#include "match/setpieces/shot_on_goal.h"

using namespace action_local;
using namespace meeting_fields;

namespace {

constexpr float kHighestBlockedBall = -624.0f;
constexpr int kBlockingMatchLevel = 2;
constexpr std::uint16_t kClearanceSubState = 16;
constexpr std::uint16_t kLowFirstTimeSubState = 7;
constexpr std::uint16_t kStandingBlock = 144;
constexpr std::uint16_t kRunningBlock = 160;
constexpr std::uint16_t kLowLungeBlock = 203;
constexpr std::uint16_t kLowLunge = 541;
// The block motions into the ball's path and the sub-states of state 13
// that play them.
constexpr std::uint16_t kReachBlock = 727;
constexpr std::uint16_t kTurnBlock = 729;
constexpr std::uint16_t kLowBlock = 733;
constexpr std::uint16_t kReachBlockSub = 7;
constexpr std::uint16_t kTurnBlockSub = 16;
constexpr std::uint16_t kLowBlockSub = 12;
// Half the goal mouth, and the goal line less a little (forward x).
constexpr float kGoalMouthHalf = 939.0f;
constexpr float kBehindGoalLine = -13401.0f;
constexpr std::uint32_t kNear512Sq = 262144u;

std::uint16_t to_point(const MatchPlayer* p, int f) { return angle_to_point(p->x, p->z, pred_x(f), pred_z(f)); }
std::uint32_t dist_sq_to_point(const MatchPlayer* p, int f) { return squared_distance(p->x, p->z, pred_x(f), pred_z(f)); }
using match_shorthands::dist_sq_to;
using match_shorthands::bearing_to;
// The masked difference wraps as a 16-bit angle: 0 up to and including 0x8000 gives 1, anything
// above gives 0. For example 100 - 200 wraps to 65436 and gives 0.
int side_flag(std::uint32_t d) { return (d & 0xffffu) <= 0x8000u ? 1 : 0; }
// An id that names nobody reads the first slot, as the pair records do.
MatchPlayer* player_or_first(std::uint8_t id) { return is_player_id(id) ? &player_by_id(id) : &g_match_players.slots[1]; }
// His side's active player, or its second when he is the active player.
MatchPlayer* own_mate(const MatchPlayer* p) {
  // A player outside the pair gets the active player as his mate too. Because an empty id falls
  // back to the first slot, callers can use the result without a null test.
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  return player_or_first(pair.active == p->id ? pair.second : pair.active);
}
bool is_active(const MatchPlayer* p) { return g_active_player_pair[p->side & 1].active == p->id; }
bool in_own_pair(const MatchPlayer* p) {
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  return pair.active == p->id || pair.second == p->id;
}
// The player's reach height: -(his 6-bit reach ability + 148) x 64 / 183.
float reach_limit(const MatchPlayer* p) {
  // Heights are negative upwards, so a larger ability gives a lower number. Integer division cuts
  // towards zero: ability 0 gives -51 and ability 63 gives -73.
  const auto a = static_cast<std::int32_t>((squad_word(p, 120) >> 14) & 0x3f);
  return static_cast<float>(-(a + 148) * 64 / 183);
}
bool shot_at_goal(const MatchPlayer* p) { return player_shooting_at_goal(p, 1); }
void cursor_to(float x, float z) {
  g_ball.sim.x = x;
  g_ball.sim.z = z;
}

// The distance from the contact point of a block motion (at frame 16,
// facing a) to the block point.
std::int32_t contact_miss(const MatchPlayer* p, std::uint16_t motion, std::uint16_t a, int mirror, float bx, float bz) {
  // motion_contact_point leaves its result in the shared g_bone_world_position, so the difference
  // has to be taken before anything else computes a bone position.
  motion_contact_point(p, motion, 16, a, static_cast<std::uint8_t>(mirror));
  const float ex = g_bone_world_position.x - bx, ez = g_bone_world_position.z - bz;
  return static_cast<std::int32_t>(std::sqrt(ex * ex + ez * ez));
}

void set_mirror(MatchPlayer* p, int mirror) {
  if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror = static_cast<std::uint8_t>(mirror);
}

// He throws himself into the path of o's play (state 13): the sub-state
// follows the block motion; the play may touch the ball until its contact.
int enter_block(MatchPlayer* p, const MatchPlayer* o, std::uint16_t motion) {
  ball_contact_mode(p) = 3;
  p->action_param_b = 1;
  p->action_flags = 1;
  p->receiver = o->id;
  p->action_param_f = g_ball_play.ball_owner;
  // Keeps how far the opponent is turned away from this player at the moment of commitment; a
  // value of 0 means he faces him squarely.
  action_factor(p) = static_cast<std::uint16_t>(gap(o->bearings[player_slot(p->id)], o->facing));
  power_gauge(p) = 0;
  enter_state(p, kActFirstTimePlay, motion == kReachBlock ? kReachBlockSub : motion == kTurnBlock ? kTurnBlockSub : kLowBlockSub);
  return 1;
}

// The direction of the other side's play, by his action state.
std::uint16_t play_direction(const MatchPlayer* o) {
  switch (o->action_state) {
    case kActGaugeKick:
      // A gauge kick is read in three stages: once his shot is under way the ball's real direction
      // counts, from the run-up on it is the aimed point on the goal line, and before that just
      // his goal angle.
      if (g_ball.state == kBallShot && newest_toucher() == o->id) return ball_dir();
      if (o->sub_state >= sub_code(GaugeKickStep::kRunUp))
        return angle_to_point(o->x, o->z, side_sign_of(o) * kGoalLineX, static_cast<float>(o->action_param_b));
      return o->goal_angle;
    case kActKickRun: case kActKickRunOther: case kActFirstTimePass: return o->kick_direction;
    case kActFirstTimeKick: case kActFirstTimeTakeOver: return static_cast<std::uint16_t>(o->action_param_b);
    default: return o->goal_angle;
  }
}

}  // namespace

int try_block_kick(MatchPlayer* p) {
  // Multiplying x by the side's sign makes the own goal lie at negative x for both sides, so this
  // turns down a player more than 4096 units inside his own half.
  if (side_sign_of(p) * p->x < -4096.0f || !ball_from_opponents(p)) return 0;
  set_pressing_pair_near_ball(p->side, 1);
  const int opp = (p->side & 1) ^ 1;
  const std::uint8_t qid = g_team_positions.pressing_pair[opp][0];
  if (!is_player_id(qid) || qid >= 24) return 0;
  const MatchPlayer* q = &player_by_id(qid);
  if (gap(bearing_to(p, q), body_direction(p)) >= 32) return 0;
  // The opponent must be more than 128 units further from the halfway line, measured on whole
  // numbers: with the player at 5000, an opponent at 5128 is refused and one at 5129 passes.
  if (std::abs(static_cast<std::int32_t>(p->x)) + 128 >= std::abs(static_cast<std::int32_t>(q->x))) return 0;
  if (gap(p->facing, q->facing) <= 40 || dist_sq_to(p, q) >= 4194304u) return 0;
  if (q->action_state == kActKickRun || q->action_state == kActKickRunOther) return 0;
  const std::uint16_t m = motion_of(q);
  // Halving the class byte folds pairs of values together, so classes 3 and 4 stand for bytes 6 to
  // 9. In those motions the block comes too late from four frames after the key frame on.
  const std::uint8_t cls = motion_class_byte(m) / 2;
  if ((cls == 3 || cls == 4) && motion_frame_of(q) >= static_cast<float>(key_frame_of(m) + 4)) return 0;
  // Motion 237 is answered whatever its aim; the listed motions count only when the opponent is
  // shooting at goal.
  if (m == 237 || (is(m, {202, 238, 240, 241, 244, 246, 248, 251, 254, 258}) && shot_at_goal(q)))
    return try_start_body_move(p, 3) ? 1 : 0;
  return 0;
}

bool start_block_tackle(MatchPlayer* p, const MatchPlayer* x, std::uint16_t look, std::uint16_t g, std::uint32_t c,
                        std::uint16_t aB, int flag) {
  const float s = side_sign_of(p);
  // 1.
  if (flag) {
    if (p->ball_dist < 288) return false;
    // Within 5120 units of his own goal, or behind the box line, a loose ball is tackled only when
    // it travels within 40 of the direction to that goal; one going elsewhere is left alone.
    if ((p->own_goal_dist_sq <= 26214400u || s * p->x < -kBoxLineX) && gap(ball_dir(), p->own_goal_angle) >= 40)
      return false;
  }
  // 2.
  const MatchPlayer* mate = own_mate(p);
  if (mate->action_state == kActChallenge && is(mate->sub_state, {kStandingBlock, kRunningBlock, kLowLungeBlock}))
    return false;
  // 3.
  const std::uint32_t gG = gap(bearing_to(x, p), p->own_goal_angle);
  ball_contact_mode(p) = 0;
  challenge_target(p) = g_active_player_pair[(p->side & 1) ^ 1].active;
  p->action_param_b = 1;
  p->action_flags = 0;
  challenge_mode(p) = 5;
  const float cx = g_ball.sim.x, cz = g_ball.sim.z;
  std::uint32_t dsq = dist_sq_int(p->x, p->z, cx, cz);
  // 4.
  if (flag && ball_speed() < 28672 && gap(p->ball_angle, ball_dir()) >= 116) return false;
  const std::uint16_t to_c = angle_to_point(p->x, p->z, cx, cz);
  MotionPlayer* mp = motion_player_of(*p);
  // He blocks from a stand when he is slow, within 288 units of the block point, or running in a
  // direction well off his facing. The last case adds a moderately fast player within 384 units
  // who stands far off the line of play but looks where he faces.
  const bool standing = p->speed <= pace_limit(p, 4352) || dsq <= 82944u || gap(p->facing, p->move_angle) > 48 ||
                        (c > 80 && p->speed <= pace_limit(p, 5888) && dsq <= 147456u && gap(p->facing, look) < 32);
  std::uint16_t motion = 0;
  int frame = 0;
  int mirror = 0;
  if (standing) {
    // 5. The standing block.
    if (gap(p->facing, g) <= 48) return false;
    const std::uint16_t old_wanted = p->wanted_angle;
    if (gap(look, g) < 80) {
      mirror = side_flag(g - aB);
      // He turns side-on to the block point, a quarter turn one way or the other by the mirror.
      // With to_c at 0x6000, mirror 1 gives 0x2000 and mirror 0 gives 0xA000.
      p->wanted_angle = static_cast<std::uint16_t>(to_c + (mirror ? -0x4000 : 0x4000));
    } else {
      const std::uint16_t aF = to_point(p, st(20));
      if (gap(aF, g) <= 48) mirror = gG < 8 ? side_flag(aF - aB) : side_flag(g - look);
      else if (p->own_goal_dist_sq < 21233664u || gG < 4) mirror = side_flag(g - aB);
      else mirror = side_flag(g - aB + 0x8000);
      p->wanted_angle = toward(p->facing, g + 0x8000, 6144);
      // From here dsq measures the distance to the opponent instead of the block point, so the
      // motion thresholds below mean different things in the two branches.
      dsq = dist_sq_to(p, x);
    }
    if (is(x->action_state, {5, 6, 8, 10, 65})) mirror = side_flag(g - aB);
    const std::uint32_t gw = gap(p->wanted_angle, look);
    // A loose ball coming almost straight at him is met with a body move instead. If that refuses,
    // the wanted angle set above is put back, since no block will use it.
    if (flag && gap(p->ball_angle, ball_dir()) >= 120) {
      if (try_start_body_move(p, 3)) return true;
      p->wanted_angle = old_wanted;
      return false;
    }
    if (gap(look, body_direction(x)) <= 40) {
      // The random draw stands first, so it is taken at any distance; swapping the two tests would
      // change the number of draws and with it the later random choices.
      if (match_random_below(4) == 0 && dsq > 1048576u) {
        motion = 7;
      } else if (pred_y(st(8)) > reach_limit(p) || (dsq < 409600u && gw <= 32)) {
        motion = (dsq < 65536u || (dsq < 262144u && gw <= 8)) ? 769 : 768;
        frame = 4;
      } else {
        motion = 8;
        frame = 2;
      }
    } else if (match_random_below(2) != 0 && dist_sq_to(p, x) > 1048575u &&
               pred_y(st(10)) <= static_cast<float>(scale_by_ability(p, -160))) {
      motion = 7;
    } else if (dsq >= 147456u || gw > 32) {
      const bool lunge = match_random_chance(pct(p, 84, 23, 20)) && dsq < 1638400u && gw < 11 &&
                         match_random_below(2) != 0;
      motion = lunge ? 768 : 8;
      frame = lunge ? 4 : 0;
    } else {
      // Motion 769 needs him square to the play and almost turned already. At this point dsq is
      // below 147456, so the 262144 test cannot decide: with dsq 100000, gw 8 still gives 769 and
      // gw 9 gives 768.
      motion = (gG > 8 || gap(p->wanted_angle, p->facing) > 16 || (dsq >= 65536u && (dsq >= 262144u || gw > 8)))
                   ? 768
                   : 769;
      frame = 4;
    }
    start_motion(p, motion, frame);
    if (mp) mp->mirror = static_cast<std::uint8_t>(mirror);
    reblend(p, 4);
    // Spreads the remaining turn over the frames fr(10) gives. The floor of 1 keeps the division
    // valid; over 10 frames a turn of 4096 makes a step of 409.
    p->turn_step = static_cast<std::uint16_t>(angle_distance(p->facing, p->wanted_angle) /
                                              static_cast<std::uint32_t>(std::max(fr(10), 1)));
    p->move_speed = p->speed;
    enter_state(p, kActChallenge, kStandingBlock);
    return true;
  }
  // 6. The running block.
  p->wanted_angle = p->speed >= pace_limit(p, 5888) ? toward(p->move_angle, to_c, 6144) : to_c;
  // A coin toss made at each call, so the random draw is spent only in the branches that really
  // need one of these two motions.
  const auto five_or_774 = []() -> std::uint16_t { return match_random_below(2) != 0 ? 5 : 774; };
  if (gap(look, body_direction(x)) < 41) {
    const bool lunge = match_random_below(4) == 0 && dist_sq_to(p, x) > 147456u && flag == 0;
    motion = lunge ? 4 : five_or_774();
  } else if (pred_y(0) > -56.0f || (flag == 1 && pred_y(st(10)) > -160.0f)) {
    // The low lunge is a one-in-three choice and needs the ball's near point almost dead ahead of
    // his run and the block point within 384 units.
    const bool low = match_random_below(3) == 0 && gap(p->move_angle, to_point(p, st(4))) < 8 && dsq <= 147456u;
    motion = low ? kLowLunge : five_or_774();
  } else {
    motion = 4;
  }
  start_motion(p, motion, 0);
  if (mp) mp->mirror = static_cast<std::uint8_t>(side_flag(p->wanted_angle - look));
  p->turn_step = static_cast<std::uint16_t>(angle_distance(p->facing, p->wanted_angle) /
                                            static_cast<std::uint32_t>(std::max(fr(8), 1)));
  reblend(p, 4);
  p->move_speed = p->speed;
  // Replaces the active opponent written earlier: for a loose ball x is the last toucher, who need
  // not be the active player.
  challenge_target(p) = x->id;
  enter_state(p, kActChallenge, motion == kLowLunge ? kLowLungeBlock : kRunningBlock);
  return true;
}

namespace {

// The rule that turned the last choice down, for the block watch.
int g_refusal = 0;
int refuse(int rule) {
  g_refusal = rule;
  return 0;
}

int receive_action_choice(MatchPlayer* p, std::uint16_t look) {
  const float s = side_sign_of(p);
  const bool cpu = p->control_kind != 0;
  // 1.
  if (ball_out_of_reach(p)) return refuse(10);
  if (try_block_kick(p)) return 1;
  // 2.
  if (pred_y(0) <= kHighestBlockedBall) return refuse(20);
  const int f16 = st(16);
  // The distance of the ball's predicted point from his own goal line, whichever side of the line
  // it falls on.
  const std::int32_t xg = std::abs(static_cast<std::int32_t>(pred_x(f16) - (-kGoalLineX * s)));
  // 3. Off the goal line.
  if (!someone_in_possession()) {
    if (cpu && choose_intercept_run(p)) return 1;
    // A player under control is spared the automatic clearance while the ball stays 256 or more
    // units from the line, unless his control level is 0 or he is in the ball hunt. At 300 units a
    // computer player may clear where a controlled one is left alone; at 200 both may.
    const bool skip = !cpu && xg >= 256 && player_control_level(p) != 0 && p->action_state != kActBallHunt;
    if (!skip && !is(player_ball_approach_state(p), {10, 40, 65}) && xg <= 512 && pred_y(f16) > kHighestBlockedBall &&
        std::abs(static_cast<std::int32_t>(pred_z(f16))) < static_cast<std::int32_t>(kGoalMouthHalf) &&
        dist_sq_to_point(p, f16) <= kNear512Sq) {
      enter_state(p, kActFirstTimeKick, kClearanceSubState);
      return 1;
    }
  }
  // 4.
  if (cpu && match_level() < kBlockingMatchLevel) return refuse(40);
  MatchPlayer* O = player_or_first(g_active_player_pair[(p->side & 1) ^ 1].active);
  // 5. A header or volley first: the running play on the ball.
  const bool aerial =
      cpu ? (p->own_goal_dist_sq < 21233664u && gap(p->facing, O->facing) > 72)
          : (pred_y(f16) >= reach_limit(p) && p->own_goal_dist_sq < 4194304u &&
             ((xg < 256 && std::abs(static_cast<std::int32_t>(pred_z(st(8)))) < static_cast<std::int32_t>(kGoalMouthHalf)) ||
              dist_sq_to_opposing_active(p) < 4194304u) &&
             !ball_point_contested(p, fr(16), 262144u));
  if (aerial) {
    // A volley that does not start ends the choice only when somebody has the ball; with a loose
    // ball the later steps still get their turn.
    if (try_running_volley_entry(p, 1, 1)) return 1;
    if (someone_in_possession()) return refuse(50);
  }
  // 6.
  if (p->role != 0 && p->ball_dist > 2048 && !in_own_pair(p)) return refuse(60);
  set_pressing_pair_near_player(p->side, p, 0);
  // 7. His team-mate is already throwing himself in.
  MatchPlayer* M = own_mate(p);
  // A second man may join only once the mate's motion has reached frame 3 and the two are more
  // than 256 units apart, which keeps them from diving together on one spot.
  if (M->action_state == kActFirstTimePlay && !is_active(p)) {
    if (motion_frame_of(M) < 3.0f || dist_sq_to(p, M) <= 65536u) return refuse(70);
  }
  // 8.
  int n = fr(17);
  std::uint16_t aB = to_point(p, n);
  std::uint32_t D = dist_sq_to_point(p, n);
  // 9. A ball going in behind his own goal line inside the mouth: he
  // throws himself in its way when the keeper is not covering that line.
  if (ball_free_frames() > 16.0f && pred_y(n) > -384.0f && s * pred_x(n) < kBehindGoalLine &&
      std::abs(static_cast<std::int32_t>(pred_z(n))) < 907) {
    if (M->action_state == kActFirstTimePlay && dist_sq_to(p, M) <= 1048576u) return refuse(90);
    // The farthest distance he will throw himself shrinks as the ball's direction departs from
    // look: a gap of 0 allows 1152 units, a gap of 100 allows 752. D is a square, so it is
    // compared with r * r.
    const std::int32_t r = (288 - static_cast<std::int32_t>(gap(look, ball_dir()))) * 4;
    MatchPlayer* K = player_or_first(team_first_id(p->id));
    if ((K == p || gap(bearing_to(p, K), aB) > 23) && action_factor(K) != 0 && D >= 82944u &&
        D <= static_cast<std::uint32_t>(r * r) && gap(p->facing, aB) <= 80) {
      enter_state(p, kActFirstTimePlay, kSubEntry);
      return 1;
    }
  }
  // 10.
  if (dist_sq_to(p, M) < dist_sq_to(p, O) && gap(aB, bearing_to(p, M)) <= 32) return refuse(100);
  // 11.
  std::uint16_t g = play_direction(O);
  // 12. A loose kicked ball: the last toucher's play.
  int k = 0;
  if (ball_speed() > 12288 && !shot_at_goal(O) && !someone_in_possession()) {
    // From here O, g, n and D all describe the loose ball's flight and its last toucher. They have
    // to change together, since the gates below compare them with one another.
    O = player_or_first(newest_toucher());
    g = ball_dir();
    n = fr(10);
    D = dist_sq_to_point(p, n);
    k = 1;
    if (pred_y(n) < -320.0f || gap(p->ball_angle, ball_dir()) <= 96) return refuse(120);
  }
  // 13.
  if (D >= 369664u && ball_free_frames() <= static_cast<float>(fr(40)) && !someone_in_possession()) return refuse(131);
  if (k && gap(ball_dir(), to_point(p, n)) >= 64) return refuse(132);
  if (D >= 640000u && gap(g, bearing_to(O, p)) > 23) return refuse(133);
  // 14.
  const std::uint8_t st_o = O->action_state;
  // Goes false for an opponent in states 5, 6 or 8 whom a slow player faces with nobody in
  // possession. The tackles stay open to him then, but both thrown blocks below refuse.
  bool ok = true;
  if (is(st_o, {5, 6, 8})) {
    if (someone_in_possession() || p->speed > pace_limit(p, 4352)) return refuse(141);
    ok = false;
  }
  // For a state outside the list the ball's speed decides: above 22528 it passes, up to 16384 it
  // is refused, and between them, say at 20000, it passes only if its free frames do not exceed
  // fr(48).
  if (!is(st_o, {4, 5, 6, 8, 9, 10, 30, 32, 33, 41, 64, 66, 68}) && ball_speed() <= 22528) {
    if (ball_speed() <= 16384 || ball_free_frames() > static_cast<float>(fr(48))) return refuse(142);
  }
  if (st_o == 64 && O->sub_state != sub_code(SkillMoveStep::kTurn) && O->sub_state != sub_code(SkillMoveStep::kTurnOther)) return refuse(143);
  // 15.
  const std::uint32_t u = gap(to_point(p, fr(5)), g);
  if (st_o == 9 && gap(bearing_to(O, p), angle_to_point(O->x, O->z, pred_x(fr(10)), pred_z(fr(10)))) >= 48) return refuse(150);
  const std::uint16_t aT = to_point(p, fr(10));
  // 16.
  if (someone_in_possession() || (ok && O->ball_dist < 512)) {
    // Against a ball still under the opponent's control he commits only to a shot at goal, and
    // only if the opponent and the ball's coming point lie in roughly the same direction.
    if (gap(bearing_to(p, O), aT) > 55 || !shot_at_goal(O)) return refuse(161);
  } else if (gap(p->facing, p->ball_angle) >= 64 || ball_free_frames() <= static_cast<float>(st(2)) ||
             ball_free_frames() >= static_cast<float>(st(30)) || ball_speed() < 12288) {
    return refuse(162);
  }
  // 17.
  const std::uint32_t bd = p->ball_dist_sq;
  if (bd > 1638400u) return refuse(170);
  // 18. A low first-time ball.
  const std::uint16_t to_o = bearing_to(p, O);
  if (gap(aT, to_o) <= 32 && pick_meet_motion_low(p, side_flag(aT - to_o), aT, aT, 1)) {
    // Facing and speed are copied before the state change and stored as action parameters after
    // it, so the new state receives the values he had on entry.
    const std::uint16_t facing = p->facing;
    const std::int32_t speed = p->speed;
    enter_state(p, kActFirstTimeKick, kLowFirstTimeSubState);
    p->action_param_a = facing;
    p->action_param_b = facing;
    p->action_param_c = speed;
    p->action_flags = 0;
    challenge_mode(p) = 0;
    p->state_bytes[3] = 0;  // hold_frames
    return 1;
  }
  // 19. The block point ahead of the ball on his play.
  float bx = pred_x(fr(8)) + static_cast<float>(dir_step_x(g, 320));
  float bz = pred_z(fr(8)) + static_cast<float>(dir_step_z(g, 320));
  aB = angle_to_point(p->x, p->z, bx, bz);
  const std::uint32_t c = gap(g, bearing_to(O, p));
  const std::uint32_t DB = squared_distance(p->x, p->z, bx, bz);
  // Puts the block point into the cursor first, because start_block_tackle reads its point from
  // there and not from its arguments.
  const auto block_tackle_at = [&](float x, float z, const MatchPlayer* target, std::uint16_t a, int flag) {
    cursor_to(x, z);
    return start_block_tackle(p, target, look, g, c, a, flag) ? 1 : refuse(180);
  };
  // A loose ball ends here either way, so everything below deals with the active opponent's own
  // play.
  if (k) return block_tackle_at(bx, bz, O, aB, 1);
  // 20. The choice of the block.
  const bool X = (bd < 147456u && u > 49) || u > 95 || p->speed <= 512;
  int step = 0;
  if (st_o == 9) step = match_random_below(4) == 0 ? 1 : 3;
  else step = X ? 1 : 2;
  // DB is a square, so this catches only a block point within about 22 units: with u at 110, DB
  // 400 moves on to step 3 while DB 600 stays in step 1.
  if (step == 1 && !(u < 105 || DB > 511)) step = 3;
  if (step == 1) {
    if (DB > 1048575u && dist_sq_to(p, O) > 262143u) return refuse(201);
    if (c > 111 || gap(aB, O->facing) <= 48) return block_tackle_at(bx, bz, O, aB, 0);
    // Otherwise he throws himself into the path of the play.
    std::uint16_t a = 0;
    if (u < 112) {
      bx = pred_x(st(8));
      bz = pred_z(st(8));
      if (!(is(motion_of(O), {98, 99, 101}) && match_random_chance(static_cast<std::int32_t>(press_margin(p)) - 20))) {
        // The point lies ahead of the ball by seven tenths of his present distance to it: a bd of
        // 160000 is 400 units and gives 280. When the motion test and the random chance above both
        // hold, the point stays on the ball.
        const auto ahead = static_cast<std::int32_t>(std::sqrt(static_cast<double>(bd))) * 7 / 10;
        bx += static_cast<float>(dir_step_x(g, ahead));
        bz += static_cast<float>(dir_step_z(g, ahead));
      }
      a = angle_to_point(p->x, p->z, bx, bz);
    } else {
      bx = pred_x(st(4));
      bz = pred_z(st(4));
      // With the play running almost across him he goes at right angles to it, on the side picked
      // by where g lies from the ball's bearing: a difference of 0x9000 gives g + 0x4000.
      a = static_cast<std::uint16_t>(((g - p->ball_angle) & 0xffffu) > 0x8000u ? g + 0x4000 : g - 0x4000);
    }
    if (gap(p->facing, a) >= 64 || !ok) return refuse(202);
    const int foot = turn_moves::foot_bit(p);
    const std::int32_t e = contact_miss(p, kReachBlock, a, foot, bx, bz);
    // The miss is how far the contact point would fall short of the block point without extra
    // running. The active player may make up 672 units, anyone else 512.
    if (e > 672 || (e > 512 && !is_active(p))) return refuse(203);
    const std::uint16_t mate_motion = motion_of(M);
    // Two team-mates never get the same one of these two motions here: each answers the other's,
    // and a coin decides when the mate plays neither.
    const std::uint16_t motion = mate_motion == kReachBlock  ? kLowBlock
                                 : mate_motion == kLowBlock ? kReachBlock
                                 : (match_random_below(2) == 0 ? kReachBlock : kLowBlock);
    start_motion(p, motion, 0);
    set_mirror(p, foot);
    if (p->speed >= pace_limit(p, 4352) && gap(p->move_angle, a) <= 32 && gap(p->facing, p->move_angle) <= 16)
      a = p->move_angle;
    // The old direction is saved because speed_after_turn below needs it once move_angle has been
    // overwritten.
    const std::uint16_t old_move = p->move_angle;
    p->facing = toward(a, p->facing, 4096);
    p->move_angle = toward(a, p->facing, p->speed < pace_limit(p, 7424) ? 4096 : 2048);
    p->wanted_angle = toward(a, p->facing, 12288);
    p->turn_step = static_cast<std::uint16_t>(angle_distance(p->facing, p->wanted_angle) / 16);
    const std::int32_t turned_speed =
        speed_after_turn(p, p->move_angle, old_move, std::min(p->speed + 1536, p->top_speed), 48);
    // The speed that covers the miss in the frames of fr(17), in 256ths of a unit per frame: 340
    // units over 17 frames make 5120. The next line lets him lose at most 2048 of his present
    // speed.
    const std::int32_t run = std::min({e * 256 / std::max(fr(17), 1), turned_speed, p->top_speed});
    p->speed = std::max(run, p->speed - 2048);
    return enter_block(p, O, motion);
  }
  if (step == 2) {
    if (!is_active(p)) {
      if (M->action_state == kActFirstTimePlay && u < 49) return refuse(211);
      // Backing up a team-mate who is already blocking: the block tackle on
      // the same opponent.
      if (is(motion_of(M), {727, 729, 733}) && M->ball_dist_sq < p->ball_dist_sq)
        return block_tackle_at(bx, bz, O, aB, 0);
    }
    const MatchPlayer* keeper = player_or_first(team_first_id(p->id));
    const int f4 = st(4);
    // Leaves the ball to the keeper when he is within 384 units of its coming point, unless that
    // point already lies behind the goal line.
    if (squared_distance(keeper->x, keeper->z, pred_x(f16), pred_z(f16)) <= 147456u &&
        side_sign_of(keeper) * pred_x(f16) > kBehindGoalLine)
      return refuse(212);
    if (!ok) return refuse(213);
    if (is(motion_of(O), {98, 99, 101}) && match_random_chance(static_cast<std::int32_t>(press_margin(p)) - 20)) {
      bx = pred_x(f4);
      bz = pred_z(f4);
      aB = angle_to_point(p->x, p->z, bx, bz);
    }
    const std::int32_t v =
        speed_after_turn(p, aB, p->move_angle, std::min(p->speed + 1536, p->top_speed), 64);
    const std::int32_t e = contact_miss(p, kLowBlock, aB, 0, bx, bz);
    if (gap(p->facing, aB) >= 64) return refuse(214);
    // Turned down when the player is clearly nearer the ball's coming point than the opponent.
    // Squares are compared: 500 units against 480 is 250000 against 246784, so that is refused.
    if (squared_distance(O->x, O->z, pred_x(f4), pred_z(f4)) > dist_sq_to_point(p, f4) + 16384u) return refuse(215);
    if (dist_sq_to(p, O) > 262143u && dist_sq_to_point(p, f4) > 262143u) {
      if (gap(aB, g) <= 16) {
        if (match_random_below(2) == 0) return refuse(216);
        return try_start_body_move(p, 2) ? 1 : refuse(217);
      }
      // The draw is part of the condition, so when it fails the second test is still tried. A body
      // move that does not start here falls through to the block below.
      if (((e > 512 && gap(aB, ball_dir()) <= 48) || gap(aB, ball_dir()) <= 32) && match_random_below(6) == 0) {
        if (try_start_body_move(p, 2)) return 1;
      } else if (gap(look, to_o) <= 32 && gap(look, O->facing) <= 32 && gap(look, ball_dir()) >= 80) {
        g_player_frame.meet_direction = aB;
        if (try_start_body_move(p, 4)) return 1;
      }
    }
    if (gap(aB, O->facing) < 41 || c > 111) return block_tackle_at(bx, bz, O, aB, 0);
    // Otherwise he throws himself into the path of the play: the motion
    // after his team-mate's, else by his place in the pair.
    const std::uint16_t mate_motion = motion_of(M);
    const int foot = turn_moves::foot_bit(p);
    std::uint16_t motion = kLowBlock;
    int frame = 0;
    // A mate in the low block is answered with the reach block, a mate in the reach block with the
    // low block. Otherwise the active player reaches two times in three and turns the third, and
    // anyone else goes low.
    if (mate_motion == kLowBlock || (mate_motion != kReachBlock && is_active(p))) {
      const bool reach = mate_motion == kLowBlock || match_random_below(3) != 0;
      motion = reach ? kReachBlock : kTurnBlock;
      frame = reach ? 6 : 0;
    }
    start_motion(p, motion, frame);
    set_mirror(p, motion == kLowBlock ? foot : side_flag(p->goal_angle - aB));
    reblend(p, 8);
    // The turn limit grows with his ability: a pct of 50 gives 2648.
    p->facing = toward(aB, p->facing, static_cast<std::uint32_t>(pct(p, 84, 23, 20) * 12 + 2048));
    // At a fast run his direction is tied to the one he already has; at a slower pace he takes the
    // new direction at once.
    if (p->speed > pace_limit(p, 6400)) {
      p->move_angle = toward(aB, p->move_angle, 4096);
      p->wanted_angle = toward(aB, p->facing, 4096);
    } else {
      p->move_angle = aB;
      p->wanted_angle = toward(aB, p->facing, 8192);
    }
    p->turn_step = static_cast<std::uint16_t>(angle_distance(p->facing, p->wanted_angle) / 16);
    const auto run = static_cast<std::int32_t>(static_cast<float>(e) * sim_rate_factor() /
                                               static_cast<float>(std::max(fr(17), 1)));
    // Takes the slower of the speed needed to arrive and the speed left after the turn, but lets
    // him lose no more than 1024 at once.
    p->speed = std::max(std::min(run, v), p->speed - 1024);
    return enter_block(p, O, motion);
  }
  // 20.3 The block tackle at the ball's point further on.
  if (st_o == 9 && match_random_below(3) == 0) {
    bx = pred_x(f16);
    bz = pred_z(f16);
  } else {
    bx = pred_x(f16) + static_cast<float>(dir_step_x(ball_dir(), 240));
    bz = pred_z(f16) + static_cast<float>(dir_step_z(ball_dir(), 240));
  }
  // DB still belongs to the first block point, not the one just chosen. It turns him down when
  // that point is over 704 units off, the ball over 512 and the play not running well across him.
  if (DB > 495616u && bd > 262144u && u < 81) return refuse(231);
  return block_tackle_at(bx, bz, O, angle_to_point(p->x, p->z, bx, bz), 0);
}

}  // namespace

BlockChoiceWatch g_block_choice_watch = nullptr;

int try_start_receive_action(MatchPlayer* p, std::uint16_t look) {
  // Cleared for each player asked, so the watch cannot be given a rule left over from the player
  // before.
  g_refusal = 0;
  const int started = receive_action_choice(p, look);
  if (g_block_choice_watch) g_block_choice_watch(p, started ? 0 : g_refusal);
  return started;
}
