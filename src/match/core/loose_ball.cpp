/*
 * Decides which player a loose ball touches and what the touch does to both. The pass goes through
 * the slots in order, filters out players who cannot take part, and tries a body deflection or a
 * take according to collision class, ending at the first success. A deflection works out
 * direction, speed and loft, has the contact check accept them, and then applies reactions, loss
 * of control and possession. Other functions here send the ball off again through parry_ball or
 * judge whether it beats a player. They share g_loose_ball.frames_since_touch, which several of
 * them also rewrite, so the order of calls matters. Heights are negative upwards.
 */
#include "match/core/action_steps.h"
#include "match/core/loose_ball.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/player_services.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/contact_local.h"
#include "match/core/controlled_players.h"
#include "match/core/fouls.h"
#include "match/core/loose_ball_take.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/offside.h"
#include "match/setpieces/restarts.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_services.h"
#include "match/keeper/keeper_contacts.h"
#include "match/core/team_data.h"


void reset_loose_ball_state() { g_loose_ball = LooseBallState{}; }

using namespace contact;

namespace {
constexpr float kVerticalToLoft = 0.005319149f;  // 1 / 188
constexpr std::int32_t kNearReachSq = 65536;     // 256 squared
constexpr std::uint32_t kBodyReach = 384;
constexpr std::uint16_t kBodyDeflectionKind = 24;
constexpr int kReactionBodyParts[] = {9, 10, 16};
constexpr std::uint16_t kGlancingMotions[] = {454, 746, 789, 825, 828, 831, 835, 836, 837, 839, 840, 841, 845, 852};
// The deflection ability: bits 23..29 of the first packed ability word.
constexpr int kDeflectAbilityWord = 0;
constexpr int kDeflectAbilityBit = 23;


bool in_list(std::uint16_t v, const std::uint16_t* list, int n) {
  for (int i = 0; i < n; ++i)
    if (list[i] == v) return true;
  return false;
}

// The contact motion kind a body deflection plays, by his action state.
int deflection_motion_kind(const MatchPlayer* p) {
  const bool newest = is_newest_toucher(p);
  const float fst = g_loose_ball.frames_since_touch;
  const float frame = motion_frame(p);
  const std::uint16_t motion = motion_of(p);
  switch (p->action_state) {
    case kActSideVolley: case kActScissorVolley: case kActOverheadKick: case kActRunningVolley:
    case kActWaitFirstTime: case kActStoopingVolley:
      return 21;
    case kActAirShot:
      // 23 needs an early stage of the move: sub-state no later than the run and jump, and a
      // motion frame below 16. For the newest toucher both the frame limit and the wait of S(8)
      // since the last touch are waived.
      return (p->sub_state <= sub_code(AirShotStep::kRunAndJump) && (fst > S(8) || newest) && motion != 137 && (frame < 16.0f || newest)) ? 23 : 24;
    case kActJumpPlay: case kActJumpClear:
      // The controller qualifies from the first frame, anyone else only after frame 12. On frame 8
      // a player without control therefore gets 24, even if he is the newest toucher.
      return (p->sub_state < 4 && (fst > S(8) || newest) && (g_ball_play.ball_controller == p->id || frame > 12.0f) &&
              (frame <= 16.0f || newest))
                 ? 23
                 : 24;
    case kActVolley: case kActVolleyShot: case kActVolleyClear:
      return (motion_class_byte(motion) > 1 && (frame < 10.0f || newest)) ? 23 : 24;
    case kActKeeperMeet: case kActKeeperLowPickUp:
      return 20;
    default:
      return in_list(motion, kGlancingMotions, static_cast<int>(std::size(kGlancingMotions))) ? 18 : 24;
  }
}

// True means the contact was made and ends the whole pass. The reaches are perfect squares: 5184
// is 72 times 72, 7744 is 88 times 88 and 9216 is 96 times 96.
bool try_by_contact_kind(MatchPlayer* p) {
  std::uint32_t reach = 0;
  switch (p->collision_class) {
    case 1: case 2: reach = 5184; break;
    case 6: reach = 7744; break;
    case 7: reach = 9216; break;
    case 3: case 8: case 255:
      return body_deflection(p, kBodyDeflectionKind);
    case 4:
      // One of the three is enough: the ball within 96 units, above his height limit, or
      // travelling at least 64 away from his facing.
      if (p->ball_dist_sq <= 9216 || ball_above(height_limit(p, 64)) || gap(p->facing, g_ball.m.direction) >= 64)
        return take_loose_ball(p, 4096);
      return false;
    case 5:
      return take_loose_ball(p, 3136);
    default:
      return false;
  }
  // A ball faster than 24576 is first tried as a rebound off the body; if that fails the player
  // may still take it.
  if (g_ball.m.speed > 24576 && body_deflection(p, kBodyDeflectionKind)) return true;
  return take_loose_ball(p, reach);
}

// Whether the player takes part in this frame's pass at all.
bool takes_part(const MatchPlayer& p) {
  const BallPlayState& play = g_ball_play;
  if (!motion_player_of(p) || !motion_player_of(p)->active) return false;
  if (play.ball_owner != 0 && p.id == play.ball_owner) return false;
  // In open play a figure the view has culled plays no part.
  if (g_match_frame.stack.level[1] == kSituationOpenPlay && !figure_on_screen(&p)) return false;
  // The active pair and the ids 0, 1 and 12 skip the distance test. Anyone else must be within 256
  // units of the ball or count as a near-ball player.
  const bool always = in_active_pair(&p) || p.id == 1 || p.id == 12 || p.id == 0;
  if (!always && p.ball_dist_sq > static_cast<std::uint32_t>(kNearReachSq) && !is_near_ball_player(&p)) return false;
  const std::uint8_t ctrl = play.ball_controller;
  if (ctrl != 0) {
    // The controller may touch the ball again only once the retouch lock has run out.
    if (p.id == ctrl) return g_ball.retouch_lock == 0;
    if (!is_player_id(ctrl)) return false;
    const MatchPlayer& c = player_by_id(ctrl);
    // An opponent of the controller may contest the ball at once. A team-mate gets in only when
    // the ball has run more than 384 units from the controller, is in the touched state, and he is
    // himself active or controlled.
    if ((p.side & 1) != (c.side & 1)) return true;
    return g_ball.state == kBallTouched && p.action_state != kActMoveToTarget && c.ball_dist > kBodyReach && is_active_or_controlled(&p);
  }
  // With nobody in control, the lock keeps the reference toucher from meeting his own ball again
  // at once, except for a body-only contact.
  if (p.id == play.reference_toucher && g_ball.retouch_lock != 0 && p.collision_class != kContactBodyOnly) return false;
  return true;
}

}  // namespace

void contact::offside_touch_hooks(MatchPlayer* p) {
  // The pass watch runs only when the receive watch returned 0, so one touch is not handled as
  // both. A player at or beyond -4096 on his signed x axis skips both.
  if (static_cast<float>(side_sign(p)) * p->x > -4096.0f && offside_watch_receive(p) == 0) offside_watch_pass(p);
}

void register_ball_touch(MatchPlayer* p, int) { contact::offside_touch_hooks(p); }

// k is a height above the pitch, negated because up is negative. A larger k thus means a higher
// limit, before his ability scales it.
float height_limit(const MatchPlayer* player, std::int32_t k) {
  return static_cast<float>(scale_by_ability(player, -k));
}

// Higher means a smaller y: a ball at -200 is above a limit of -160, and one exactly at the limit
// is not.
bool ball_above(float height) { return g_ball.m.y < height; }

// The first contact ends the pass, so when several players could reach the ball the lowest slot
// gets it.
void loose_ball_contacts() {
  if (g_ball_play.keeper_ball_flag) return;
  for (int slot = 1; slot <= 22; ++slot) {
    MatchPlayer& p = g_match_players.slots[slot];
    if (!takes_part(p)) continue;
    bool done;
    // Just after a touch, with nobody in control, a player other than the newest toucher can only
    // be hit by the ball. If that deflection fails he is not offered a take in this pass.
    if (!is_newest_toucher(&p) && motion_of(&p) != 894 && motion_of(&p) != 895 && g_ball_play.ball_controller == 0 &&
        g_loose_ball.frames_since_touch <= F(4))
      done = body_deflection(&p, kBodyDeflectionKind);
    else
      done = try_by_contact_kind(&p);
    if (done) return;
  }
}

// A refusal by ball_contact_check leaves the reactions and possession below untouched, but the
// random numbers for the rebound have been drawn by then.
bool body_deflection(MatchPlayer* p, int) {
  MatchBall& b = g_ball;
  BallPlayState& play = g_ball_play;
  if (p->ball_dist > kBodyReach) return false;
  // Speed, direction and controller are saved as they were before the contact; the reactions
  // further down judge the incoming ball by them, not the rebound.
  const std::int32_t s0 = b.m.speed;
  const std::uint16_t d0 = b.m.direction;
  const std::uint8_t c0 = play.ball_controller;
  const int m = deflection_motion_kind(p);
  const std::uint16_t r = rebound_direction(p);
  const float V = b.m.vertical_speed;
  std::int32_t v, L;
  // A slow ball keeps 95 percent of its speed and 80 to 99 percent of its vertical speed, turned
  // into loft. Speed 2000 gives 1900, and a vertical speed of -1880 with k at 90 gives a loft of
  // about 9.
  if (b.m.speed < 2048) {
    v = b.m.speed * 95 / 100;
    const std::int32_t k = match_random_below(20) + 80;
    L = static_cast<std::int32_t>(static_cast<float>(k) * (V * -kVerticalToLoft) * 0.01f);
  } else {
    const std::int32_t spread = match_random_spread(4);
    const std::int32_t k = match_random_below(30) + 50;
    L = static_cast<std::int32_t>(static_cast<float>(spread) + static_cast<float>(k) * (V * -kVerticalToLoft) * 0.01f);
    // For a faster ball the rebound speed comes from the player's own speed. At 3840 a gap of 0
    // gives 128 * 3840 / 192 = 2560 and a gap of 64 gives 2240; a standing player adds nothing.
    v = (128 - static_cast<std::int32_t>(gap(r, p->move_angle)) / 4) * p->speed / 192;
    if (gap(b.m.direction, p->move_angle) <= 64) v = -v;
  }
  const std::int32_t rg = static_cast<std::int32_t>(gap(r, p->move_angle));
  // A slow ball is pushed along by a player moving the way it rebounds: at speed 1920 and a gap of
  // 8 this adds 48 * 1920 / 48 = 1920.
  if (v < 2048 && b.m.speed < 2048 && rg <= 56) v += (56 - rg) * p->speed / 48;
  // A fast ball hitting a moving player right after a touch pops up: each added unit of loft costs
  // 188 of speed. With k at 12 the loft rises by 20 and the speed drops by 3760.
  if (p->speed > 256 && b.m.speed > 8192 && g_loose_ball.frames_since_touch <= S(2)) {
    const std::int32_t k = match_random_below(24);
    L += k + 8;
    v -= (k + 8) * 188;
  }
  // Read before the contact check so that the block test uses the age of the previous touch. The
  // fraction is dropped, so 2.9 still passes as 2.
  const std::int32_t t = static_cast<std::int32_t>(g_loose_ball.frames_since_touch);
  if (!ball_contact_check(p, m, r, v, L, 0, 1)) return false;

  ball_hits_player(p, p->ball_angle, 0, b.state_history[0]);
  check_handball(p);

  // The block mark of a shot blocked by the body.
  const std::uint8_t second = play.touch_ids[1];
  if (t <= 2 && (b.state_history[0] == 10 || b.state_history[0] == 15) &&
      (b.state_history[1] == 0 || b.state_history[1] == 5) && is_player_id(second) &&
      side_of_id(second) != side_of_id(p->id) && (p->action_state == kActContactReaction || p->action_state == kActContactFall)) {
    // Two seconds of simulation frames, which fit the byte up to 127 frames a second.
    g_loose_ball.block_mark_frames = static_cast<std::uint8_t>(2 * g_sim_rate.sim_fps);
    g_loose_ball.block_mark_player = p->id;
  }

  const std::uint8_t part = g_loose_ball.last_contact_part;
  const bool reacting_part = part == kReactionBodyParts[0] || part == kReactionBodyParts[1] || part == kReactionBodyParts[2];
  if (reacting_part && s0 >= 18432 && !player_is_busy(p) && p->speed <= 3840) {
    const std::uint16_t pf = player_play_facing(p);
    const std::uint32_t e = gap(pf, d0);
    // The saved ball direction against his play facing picks the reaction: 72 or more staggers
    // him, 56 to 71 makes him stumble, less trips him.
    if (e >= 72) {
      start_contact_stagger(p);
    } else if (e >= 56) {
      start_contact_stumble(p);
      // The mask keeps the side right across the angle wrap: facing 60000 and ball direction 9824
      // differ by 15360, so the motion is mirrored.
      if (motion_player_of(*p)) motion_player_of(*p)->mirror = ((d0 - pf) & 0xffff) <= 32768 ? 1 : 0;
    } else {
      start_contact_trip(p, motion_player_of(*p) ? motion_player_of(*p)->mirror : 0);
    }
  }

  // The controller knocked off the ball.
  if (c0 != 0 && c0 != p->id && is_player_id(c0)) {
    MatchPlayer& c = player_by_id(c0);
    // The higher the cap of the player who was hit, the slower the controller may be running and
    // still lose the ball.
    if (!player_is_busy(&c) && c.speed > 4352 - cap_of(p) && gap(p->facing, p->bearings[player_slot(c0)]) <= 64 &&
        c.action_state != kActEaseOff && !in_locked_action_state(&c)) {
      // Class 0 falls to the default of try_by_contact_kind, so he cannot take the ball by class
      // until it is set again.
      c.collision_class = 0;
      if (c.action_state == kActTouch || c.action_state == kActMeetBall || c.action_state == kActSkillMove) {
        put_opponent_in_contact_state(p, &c, 2);
      } else {
        c.action_state = kActEaseOff;
        c.sub_state = kSubEntry;
      }
    }
  }

  // The player knocked down by a hard ball.
  if (s0 >= 24576 && !player_is_busy(p) && p->speed <= 3072 && gap(p->facing, d0) >= 72 &&
      ball_above(height_limit(p, 160))) {
    // Even the hardest balls stagger him only one time in three, and only soon after a touch;
    // otherwise he goes into the contact reaction.
    if (s0 >= 28672 && g_loose_ball.frames_since_touch < S(8) && match_random_below(3) == 0) {
      start_contact_stagger(p);
    } else {
      p->action_state = kActContactReaction;
      p->sub_state = kSubEntry;
    }
  }

  // The former controller keeps the ball if he is slow enough, the rebound is below 3072 and the
  // incoming vertical speed was under 3008, which is 16 units of loft.
  if (c0 == p->id && p->speed < 4352 - cap_of(p) && b.m.speed < 3072 && std::fabs(V) < 3008.0f)
    play.ball_controller = p->id;
  if (play.camera_ball_cue) {
    play.camera_cue_frames = S(6);
    play.camera_ball_cue = 0;
  }
  b.m.flight_state = kBallInFlight;
  // Marks only his own team as out of possession; the other team's flag stays as it was, unlike in
  // a launch.
  if (!(situation_is_set_piece() && g_rule_event.restart_byte == 0)) play.out_of_possession[p->team & 1] = 1;
  offside_touch_hooks(p);
  check_handball(p);
  return true;
}

// Returns whether the ball is fast enough to count as a hit. With relaunch 0 only the player
// reacts; otherwise the ball is also placed on bearing a and sent off again. While anyone controls
// the ball there is no hit.
bool ball_hits_player(MatchPlayer* p, std::uint16_t a, int relaunch, std::uint16_t prev) {
  MatchBall& b = g_ball;
  BallPlayState& play = g_ball_play;
  if (play.ball_controller != 0) return false;
  const std::uint32_t e = gap(p->facing, a);
  if (e <= 60 && b.m.speed < 5120) return false;
  const float fst = g_loose_ball.frames_since_touch;
  std::int32_t R;
  // R is the speed the ball must exceed. While his team has possession, a ball touched long ago
  // needs more, and several kinds of own touch never count as a hit.
  if (play.out_of_possession[p->team & 1] == 0) {
    const bool first_or_keeper =
        g_active_player_pair[p->side & 1].active == p->id || p->id == team_first_id(p->id);
    if (is_newest_toucher(p) || prev == 12 || (prev == 1 && first_or_keeper) || motion_in_contact_family(p) ||
        fst >= F(64))
      return false;
    if (fst <= F(16)) R = 6144;
    else if (fst <= F(24)) R = e > 16 ? 8192 : 12288;
    else if (e <= 32) return false;
    else R = 18432;
  } else {
    if (fst >= F(64) || p->id == play.reference_toucher) return false;
    // Later on R grows with the age of the touch: a scaled age of 40 gives 40 * 384 - 6144 = 9216.
    if (fst <= F(16)) R = 6144;
    else if (fst <= F(S(22))) R = (e <= 16 && p->speed <= 2048) ? 12288 : 5120;
    else if (e <= 32) return false;
    else R = scale_by_sim_rate(static_cast<std::int32_t>(fst)) * 384 - 6144;
  }
  // A standing player is harder to disturb: a limit of 6144 becomes 8192.
  if (p->speed == 0) R += 2048;
  if (!(b.prediction.speed[0] > R)) return false;

  if (!player_is_busy(p) && p->role != 0) {
    // The knock needs a ball that is high enough, or came in state 4, and a speed of at least
    // 19456 plus a random 0 to 1535.
    if ((prev == 4 || ball_above(-160.0f)) && prev != 11 && b.prediction.vertical_speed[0] < 3008 &&
        b.prediction.speed[0] >= 19456 + match_random_below(1536)) {
      p->action_state = kActContactReaction;
      if (p->speed > 3072 && gap(p->facing, p->move_angle) < 48) {
        if (motion_player_of(*p)) set_motion(motion_player_of(*p), 264, 6);
        p->sub_state = sub_code(ContactReactionStep::kHitByBallRunning);
      } else {
        if (motion_player_of(*p)) set_motion(motion_player_of(*p), 265, 18);
        p->sub_state = sub_code(ContactReactionStep::kHitByBallStanding);
      }
      if (motion_player_of(*p)) reblend_motion(motion_player_of(*p), 8);
    } else if (relaunch == 1 || p->action_state == kActRunWithBall || p->action_state == kActRunToBall) {
      const std::uint16_t motion = motion_of(p);
      if (motion != 270 && motion != 569 && !motion_in_contact_family(p)) {
        if (p->speed > 2048) turn_and_stop_motion(p, p->facing);
        else carry_ball_step(p, 0);
        const std::int32_t k = match_random_below(4);
        // Faster balls hold him up longer: speed 10240 with k at 2 gives 2 + 5 + 8 = 15, passed
        // through F.
        p->busy_frames = static_cast<std::uint8_t>(F(k + b.m.speed / 2048 + 8));
        if (!in_locked_action_state(p)) {
          p->action_state = kActMeetBall;
          p->sub_state = sub_code(MeetBallStep::kStopOnBall);
        }
      }
    } else {
      return true;
    }
  }
  if (relaunch == 0) return true;

  const std::uint16_t r = rebound_direction(p);
  std::int32_t x = 0, l = 0;
  // Only a rebound close to his running direction takes on his speed. Early after a touch, speed
  // 3000 with a draw of 1 gives 13 * 3000 / 10 + 1024 = 4924.
  if (gap(p->move_angle, r) <= 40) {
    if (fst <= F(24)) x = (match_random_below(3) + 12) * p->speed / 10 + 1024;
    else x = (match_random_below(4) + 10) * p->speed / 10;
    l = match_random_spread(8);
  }
  const float dx = b.m.x - p->x, dz = b.m.z - p->z;
  std::int32_t d = static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
  // The ball restarts at least 104 units from him, so one found 60 away is moved outwards along
  // the bearing instead of starting inside him.
  if (d < 104) d = 104;
  b.m.x = p->x + static_cast<float>(dir_step_x(a, d));
  b.m.z = p->z + static_cast<float>(dir_step_z(a, d));
  g_loose_ball.frames_since_touch = 0.0f;
  parry_ball(p, r, rebound_loft(p, r) + l, x, g_loose_ball.last_contact_part);
  set_ball_state(kBallDeflected);
  b.m.spin = -3072 - match_random_below(1024);
  play.out_of_possession[p->team & 1] = 1;
  // While this lock runs, takes_part turns the reference toucher away unless his contact is
  // body-only.
  b.retouch_lock = 1;
  return true;
}

// The bearing passed in is used only for a ball below his height limit; a higher ball gets a new
// direction from its own path. Unless he keeps a slow ball he already controls, it leaves in the
// deflected state.
void deflect_off_player(MatchPlayer* p, std::uint16_t a) {
  MatchBall& b = g_ball;
  BallPlayState& play = g_ball_play;
  const std::uint16_t bd = b.m.direction;
  if (ball_above(height_limit(p, 400))) {
    const std::uint16_t t = p->ball_angle;
    const std::uint16_t start =
        (is_newest_toucher(p) || b.m.speed < 4096) ? t : static_cast<std::uint16_t>(bd + kHalfTurn);
    std::uint32_t n = angle_distance(static_cast<std::uint16_t>(bd + kHalfTurn), t);
    if (n > 0x5000) n = 0x5000;
    const std::uint16_t target =
        ((t - bd + kHalfTurn) & 0xffff) <= 0x8000 ? static_cast<std::uint16_t>(bd - 0x1000)
                                                  : static_cast<std::uint16_t>(bd + 0x1000);
    const std::int32_t k = match_random_below(10) + 15;
    // Turns by 1.5 to 2.4 times the capped angle n: n of 4096 with k at 20 turns 8192.
    a = static_cast<std::uint16_t>(turn_angle_toward(target, start, static_cast<std::uint32_t>(k * static_cast<std::int32_t>(n) / 10)));
  }
  bool kept = false;
  if (!player_is_busy(p) && motion_of(p) != 270) {
    if (play.ball_controller == p->id && b.m.speed < 1024) {
      kept = true;
    } else {
      const std::int32_t ability = static_cast<std::int32_t>(
          rescale_percent(squad_ability(squad_player_of(*p), kDeflectAbilityWord, kDeflectAbilityBit), 20));
      // The controller recovers sooner than others: a rescaled ability of 60 gives him 4 to 6
      // before F, and anyone else 8 to 13.
      const std::int32_t n = play.ball_controller == p->id ? match_random_below(ability / 20) + 4
                                                           : match_random_below(ability / 10) + 8;
      p->busy_frames = static_cast<std::uint8_t>(F(n));
      if (p->locomotion_timer == 0) {
        if (p->speed <= 2048) carry_ball_step(p, 0);
        else turn_and_stop_motion(p, p->facing);
      }
      if (!in_locked_action_state(p)) {
        p->action_state = kActMeetBall;
        p->sub_state = sub_code(MeetBallStep::kStopOnBall);
      }
    }
  }
  const std::int32_t gm = static_cast<std::int32_t>(gap(bd, p->move_angle));
  const std::int32_t w = p->speed;
  std::int32_t v;
  // For a slow ball in state 11 with an older touch, the counter goes back to F(12) instead of 0
  // and his push counts half.
  if (b.state == 11 && g_loose_ball.frames_since_touch > F(16) && b.m.speed < 8192) {
    g_loose_ball.frames_since_touch = static_cast<float>(F(12));
    v = gm * w / 512;
  } else {
    v = gm * w / 256;
    g_loose_ball.frames_since_touch = 0.0f;
  }
  // His speed counts more the closer a is to his movement. With w at 2560, a gap of 64 above gives
  // 640, and a gap of 32 here adds 96 * 2560 / 128 = 1920.
  v += (128 - static_cast<std::int32_t>(gap(p->move_angle, a))) * w / 128;
  a = static_cast<std::uint16_t>(a + match_random_spread(0x1800));
  const std::int32_t spread = match_random_spread(w / 384);
  const std::int32_t L = static_cast<std::int32_t>(static_cast<float>(spread) - b.m.vertical_speed * kVerticalToLoft);
  ball_hit_reaction(p);
  b.retouch_lock = 1;
  parry_ball(p, a, L, v, g_loose_ball.last_contact_part);
  // Control is written after parry_ball so that it stands whatever the launch did to it; the touch
  // then also counts as an old one.
  if (kept) {
    play.ball_controller = p->id;
    g_loose_ball.frames_since_touch = static_cast<float>(S(32));
  } else {
    set_ball_state(kBallDeflected);
    // Possession passes to the other team only when he is on the negative side of his signed x
    // axis.
    if (static_cast<float>(side_sign(p)) * p->x < 0.0f) {
      play.out_of_possession[(p->team & 1) ^ 1] = 0;
      play.out_of_possession[p->team & 1] = 1;
    }
  }
}

// Gives the 16-bit direction in which the ball leaves him. A slow ball in front of him goes off
// roughly along his bearing to it; otherwise the start is straight back the way it came, turned
// aside by an amount that grows with the offset of the hit.
std::uint16_t rebound_direction(MatchPlayer* p) {
  const MatchBall& b = g_ball;
  const std::uint16_t bd = b.m.direction;
  const std::uint16_t t = p->ball_angle;
  if (b.m.speed < 4096 && gap(p->facing, t) <= 32)
    return static_cast<std::uint16_t>(t + match_random_spread(4096));
  std::uint16_t n = static_cast<std::uint16_t>(angle_distance(static_cast<std::uint16_t>(bd + kHalfTurn), t) +
                                               static_cast<std::uint32_t>(match_random_below(6144)));
  // The offset is limited to 70 percent of the speed: 10000 allows 7000, and from 20480 upwards
  // the limit stays at 14336.
  std::int32_t cap = b.m.speed * 7 / 10;
  if (cap > 0x3800) cap = 0x3800;
  if (n > cap) n = static_cast<std::uint16_t>(cap);
  const std::uint16_t motion = motion_of(p);
  if (motion == 309 && b.prediction.y[0] < height_limit(p, 256)) n = static_cast<std::uint16_t>(n * 15 / 10);
  if (motion == 746 && g_ball_play.ball_controller == p->id && b.m.y > height_limit(p, 96)) {
    const bool mirrored = motion_player_of(*p) && motion_player_of(*p)->mirror;
    return static_cast<std::uint16_t>(mirrored ? bd - 4096 : bd + 4096);
  }
  // The target lies 0x1000 to one side of the ball's path. Aiming at the path itself would be
  // exactly half a turn from the start, with neither side the shorter way.
  const std::uint16_t target = ((t - bd - kHalfTurn) & 0xffff) > 0x8000 ? static_cast<std::uint16_t>(bd + 0x1000)
                                                                         : static_cast<std::uint16_t>(bd - 0x1000);
  // The turn is 1.4 to 2.4 times n: 5000 with k at 20 turns 10000 away from straight back.
  const std::int32_t k = match_random_below(11) + 14;
  return static_cast<std::uint16_t>(
      turn_angle_toward(target, static_cast<std::uint16_t>(bd + kHalfTurn), static_cast<std::uint32_t>(k * n / 10)));
}

std::int32_t rebound_loft(MatchPlayer* p, std::uint16_t r) {
  const MatchBall& b = g_ball;
  const float V = b.m.vertical_speed;
  std::int32_t L;
  // A fast, rising ball that is already high goes up more steeply: -1880 with k at 15 gives 15 *
  // 10 / 10 - 4, a loft of about 11.
  if (b.m.speed > 16384 && V < -1504.0f && b.prediction.y[0] < height_limit(p, 288)) {
    const std::int32_t k = match_random_below(8) + 12;
    L = static_cast<std::int32_t>(static_cast<float>(k) * (V * -kVerticalToLoft) * 0.1f - 4.0f);
  } else {
    // Otherwise the ball keeps its vertical motion with some scatter, wider for a faster ball.
    L = match_random_spread(b.m.speed / 1024) - static_cast<std::int32_t>(V * kVerticalToLoft);
    if (gap(b.m.direction, r) > 80) L += match_random_below(p->speed / 1024);
  }
  // The clamp limits the launch to 64 * 188 = 12032 of vertical speed either way.
  if (L < -64) L = -64;
  if (L > 64) L = 64;
  return L;
}

// Returns true when the ball is too quick for him. A larger w lowers the speed needed, more so the
// further his facing is from the ball's direction.
bool ball_beats_player(MatchPlayer* p, std::int32_t w) {
  const MatchBall& b = g_ball;
  const bool own_ball = g_ball_play.out_of_possession[p->team & 1] == 0;
  const std::uint16_t motion = motion_of(p);
  if (own_ball && (motion == 0 || motion == 796 || motion == 799 || motion == 800 || motion == 840 || b.state == 1))
    return false;
  if (gap(p->facing, p->ball_angle) <= 64 && b.m.speed < 4608) return false;
  float& fst = g_loose_ball.frames_since_touch;
  // A very recent touch or a speed of 17408 beats him without the threshold below.
  if (fst <= F(16) || b.m.speed >= 17408) return true;
  if (own_ball) {
    if (fst >= F(32)) return false;
    if (b.state == 1 && fst >= S(20)) return false;
  }
  // Pinned: the shared counter itself is clamped, not a copy of it.
  if (fst > 64.0f) fst = 64.0f;
  const std::int32_t d = static_cast<std::int32_t>(gap(b.m.direction, p->facing));
  // The threshold rises with the age of the touch and falls with vertical speed. Age 32, d 16, w
  // 64 and no vertical speed give 2048 + 7168 - 16 = 9200, and the small d then raises it to
  // 13296.
  std::int32_t T = static_cast<std::int32_t>(fst * 64.0f + 7168.0f - static_cast<float>(d * w * 2 / 128) -
                                             static_cast<float>(std::abs(static_cast<std::int32_t>(b.m.vertical_speed * 0.5f))));
  if (d <= 32) T += 4096;
  return b.m.speed >= T;
}
