/*
 * Builds the free-kick wall and runs its men through action state 53. Before the kick the size is
 * worked out from the spot, the best-scoring defenders get places in a row across the shot, and
 * the keeper is shifted according to the wall's size. Each man then picks a stance, remembers his
 * spot and idles there until the taker's run-up opens the decision. The first man to decide writes
 * a code for his undecided mates too, through fields shared in g_free_kick, and each man's next
 * waiting step turns his code into a jump, a stay or a rush.
 */
#include "match/setpieces/free_kick_wall.h"
#include "match/setpieces/wall_fields.h"

#include <algorithm>
#include <cmath>

#include "match/actions/receive/ball_chase.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/keeper/keeper_contacts.h"
#include "match/motion/head_look.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/setpieces/drill_parking.h"
#include "match/motion/motion_step.h"
#include "match/setpieces/free_kick.h"
#include "match/setpieces/restart_places.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/set_piece_kick.h"

using namespace wall_fields;

using match_shorthands::side_sign;

namespace {

// These values are stored in sub_state. 112 and 113 are set together with kActContactReaction, so
// a man carrying them has already left the wall state and player_state_53_update no longer drives
// him.
enum : std::uint16_t {
  kSubStance = 0,
  kSubWaiting = 1,
  kSubUntilJump = 2,
  kSubJump = 3,
  kSubStay = 4,
  kSubAfterKick = 5,
  kSubHold = 6,
  kSubBackToPlay = 7,
  kSubStanding = 8,
  kSubJumpSpeed = 17,
  kSubRushOut = 48,
  kSubTurnAway = 80,
  kSubHitSide = 112,
  kSubHitFront = 113,
};

// The codes also pass through the byte field wall_code, so the "none" value has to fit in eight
// bits.
enum : std::int32_t { kCodeJump = 1, kCodeStay = 2, kCodeRushOut = 3, kCodeNone = 255 };

// The stance and jump kinds come in pairs, 35 with 36 and 39 with 40. A man in the alternative
// stance must get the alternative jump, and the timing has to be read from that same jump.
constexpr int kKindStance = 35, kKindJump = 36, kKindStanceAlt = 39, kKindJumpAlt = 40, kKindTurnAway = 41;
constexpr std::uint16_t kHitSideMotion = 265, kHitFrontMotion = 264;
// The wall line stands this far from the spot, its men this far apart.
constexpr std::int32_t kWallDistance = 2344;
constexpr std::int32_t kWallSpacing = 168;
// The keeper's line behind the wall.
constexpr float kKeeperLineX = 13209.0f;
constexpr std::uint32_t kJumpCommand = 0x80000, kStayCommand = 0x40000, kRushCommand = 0x20000;


// Cuts an n-bit field out of ability word w, starting at bit b. With w 9, b 14 and n 6 it reads
// bits 14 to 19, giving 0..63.
std::uint32_t ability(const MatchPlayer& p, int w, int b, int n = 7) {
  return (squad_player_of(p).ability[w] >> b) & ((1u << n) - 1u);
}

MotionPlayer* mp_of(MatchPlayer& p) { return motion_player_of(p); }

// A man without a motion player gives -1, which matches no stance or jump kind, so callers need no
// separate null test.
int motion_kind(MatchPlayer& p) {
  const MotionPlayer* mp = mp_of(p);
  return mp ? kind_for_motion(mp->motion_id) : -1;
}

// 0xffff means that no motion was found for the kind; the man then keeps what he is playing. A
// blend of 0 switches at once, a positive one starts from the previous motion.
void play(MatchPlayer& p, std::uint16_t id, int frame, int blend) {
  MotionPlayer* mp = mp_of(p);
  if (!mp || id == 0xffff) return;
  if (blend > 0) start_motion_with_prev(mp, id, static_cast<std::uint16_t>(frame), static_cast<std::uint8_t>(blend));
  else set_motion(mp, id, static_cast<std::uint8_t>(frame));
}

// The spot is cut to whole units and z is kept as raw unsigned bits, so a reader must go back
// through a signed cast. A z of -100.7 is stored as the bits of -100, and hold_on_spot reads -100
// again.
void set_wall_spot(MatchPlayer& p, float x, float z) {
  spot_x(p) = static_cast<std::int32_t>(x);
  spot_z_bits(p) = static_cast<std::uint32_t>(static_cast<std::int32_t>(z));
}

// Puts him back on the remembered spot, which cancels any drift from the motions. The spot must
// have been set before, by the placing or by the stance step.
void hold_on_spot(MatchPlayer& p) {
  p.x = static_cast<float>(spot_x(p));
  p.z = static_cast<float>(static_cast<std::int32_t>(spot_z_bits(p)));
}

int count_wall_players_in_sub_state(std::uint16_t sub) {
  int n = 0;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (p.action_state == kActWall && p.sub_state == sub) ++n;
  }
  return n;
}

// Writes up to ten ids without a bound check: the list must hold a full side less the player
// himself.
int collect_wall_mates(const MatchPlayer& p, std::uint8_t* list) {
  int n = 0;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (id != p.id && q.action_state == kActWall && (q.side & 1) == (p.side & 1)) list[n++] = static_cast<std::uint8_t>(id);
  }
  return n;
}

// The wall list of the defending side in descending order of the wall score.
void rank_wall_players(std::uint8_t* list, int side) {
  // Ten entries are enough because the side's first id, the keeper's, is left out of the loop.
  struct Entry {
    std::uint8_t id;
    std::int32_t score;
  } e[10];
  int n = 0;
  const int first = first_id_of_side(side & 1);
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (!player_is_fielded(&p)) continue;
    std::int32_t s = 148 + static_cast<std::int32_t>(ability(p, 9, 14, 6));
    if (player_position_line_ex(&p, 1) == 0) s += 20;
    if (p.role >= 10 && p.role <= 28) s += 50;
    if (p.role <= 7) s /= 2;
    e[n++] = {static_cast<std::uint8_t>(id), s};
  }
  // The sort is stable, so men with equal scores stay in id order and the same line-up gives the
  // same wall. Places without a man are filled with 255.
  std::stable_sort(e, e + n, [](const Entry& a, const Entry& b) { return a.score > b.score; });
  for (int i = 0; i < 10; ++i) list[i] = i < n ? e[i].id : 255;
}

// 255: decide now; 1: time to decide; 0: not yet. By the taker's run-up
// motion: from 20 frames before its contact frame 1, from 10 frames 255.
int wall_decision_time() {
  MatchPlayer* t = restart_taker_or_null();
  if (!t) return 0;
  int r = 0;
  const MotionPlayer* tm = mp_of(*t);
  const bool running_up = t->action_state == kActFreeKick && t->sub_state != kSetPieceSubChoice &&
                          t->sub_state != kSetPieceSubCommit && t->sub_state != kSubEntry;
  // With contact at frame 30, frames 10 to 19 give 1 and frames from 20 on give 255. A motion
  // without a contact frame falls back on the taker being within 160 units of the ball.
  const std::int32_t key = tm ? motion_key_frame(tm->motion_id) : 0;
  if (running_up && key > 0) {
    const auto f = static_cast<std::int32_t>(tm->frame);
    if (f >= key - 10) r = 255;
    else if (f >= key - 20) r = 1;
  } else if (running_up) {
    const float dx = g_ball.m.x - t->x, dz = g_ball.m.z - t->z;
    if (dx * dx + dz * dz <= 160.0f * 160.0f) r = 1;
  } else if (set_piece_kick_interrupted()) {
    r = 255;
  } else if (get_game_state(1) == kSituationOpenPlay && t->action_state != kActFreeKick && g_ball.m.speed != 0) {
    // The kick has gone before anybody decided: decide now.
    r = 255;
  }
  const float dx = g_ball.m.x - t->x, dz = g_ball.m.z - t->z;
  const float near = static_cast<float>(t->speed / 40 + 192);
  // This test comes last and can turn a 255 back into 1, so that a pad command is still looked at
  // when the taker is right at the ball. The radius grows with his speed: at 1600 it is 1600 / 40
  // + 192 = 232 units.
  if ((get_game_state(1) == kSituationOpenPlay || t->action_param_a == 2) && dx * dx + dz * dz <= near * near) r = 1;
  // Lock 0 holds back jump and stay, lock 1 the rush. Both must be open before decide_wall_action
  // reads the pads, which waiting_step does right after this returns 1.
  if (r == 1) g_free_kick.command_locks[0] = g_free_kick.command_locks[1] = 0;
  return r;
}

// When several bits are set the rush wins over the jump, and the jump over the stay.
std::int32_t code_of_command(std::uint32_t bits) {
  if (bits & kRushCommand) return kCodeRushOut;
  if (bits & kJumpCommand) return kCodeJump;
  if (bits & kStayCommand) return kCodeStay;
  return kCodeNone;
}

std::uint32_t choose_wall_action_cpu(const MatchPlayer&) {
  return match_random_chance(80) ? kJumpCommand : kStayCommand;
}

// Decides for the whole side in one call. Pad players are read first, because the code one of them
// gives from inside the wall becomes the order for the undecided mates; without such an order each
// mate draws his own.
void decide_wall_action(MatchPlayer& p) {
  FreeKickRecord& f = g_free_kick;
  if (decided(p)) return;
  bool pad_gave = false;
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& q = g_match_players.slots[id];
    if ((q.side & 1) != (p.side & 1) || !is_pad_controlled(&q)) continue;
    std::uint32_t bits = 0;
    if ((q.command_bits & kRushCommand) && !f.command_locks[1]) bits = kRushCommand;
    else if (!f.command_locks[0]) bits = q.command_bits & (kJumpCommand | kStayCommand);
    const std::int32_t c = code_of_command(bits);
    if (c == kCodeNone) continue;
    pad_gave = true;
    if (q.action_state == kActWall) {
      f.wall_decided = 1;
      f.wall_code = static_cast<std::uint8_t>(c);
      // The kind is what the mates do when they may not rush: 2 is stay, 1 is jump. A rush order
      // therefore leaves the rest of the wall jumping.
      f.wall_kind = static_cast<std::uint8_t>(c == kCodeStay ? 2 : 1);
      code(q) = c;
      decided(q) = 1;
    } else if (f.wall_code == kCodeNone) {
      f.wall_code = static_cast<std::uint8_t>(c);
    }
  }
  if (!pad_gave && (f.command_locks[0] || f.command_locks[1])) return;
  // One or two mates follow a rush order, counted in id order. With 2 drawn and four undecided
  // mates, the first two rush and the other two take wall_kind.
  int rushing = 1 + match_random_below(2);
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& q = g_match_players.slots[id];
    if (q.action_state != kActWall || (q.side & 1) != (p.side & 1) || decided(q) || is_pad_controlled(&q)) continue;
    if (f.wall_decided) {
      std::int32_t c = f.wall_code;
      if (c == kCodeRushOut && rushing-- <= 0) c = f.wall_kind;
      code(q) = c;
    } else {
      code(q) = code_of_command(choose_wall_action_cpu(q));
    }
    decided(q) = 1;
  }
}

void start_wall_jump_motion(MatchPlayer& p) {
  const int kind = motion_kind(p) == kKindStanceAlt ? kKindJumpAlt : kKindJump;
  play(p, motion_for_kind(kind), 0, 4);
  if (MotionPlayer* mp = mp_of(p)) mp->rate = 1.0f;
}

// The jump is timed so that its middle comes about 20 frames after the kick.
void time_wall_jump(MatchPlayer& p) {
  MatchPlayer* t = restart_taker_or_null();
  const int kind = motion_kind(p) == kKindStanceAlt ? kKindJumpAlt : kKindJump;
  const std::uint16_t jump = motion_for_kind(kind);
  // Half frames of the jump's loop window.
  const std::int32_t ws = motion_window_start(jump) / 2, we = motion_window_end(jump) / 2;
  std::int32_t k = -1;
  if (t && t->action_state == kActFreeKick) {
    if (const MotionPlayer* tm = mp_of(*t)) {
      const std::int32_t key = motion_key_frame(tm->motion_id);
      if (key > 0) k = std::max<std::int32_t>(0, key - static_cast<std::int32_t>(tm->frame));
    }
  }
  if (k < 0) k = 8 + match_random_below(4);
  const float o = -side_sign(p.side);  // his own goal
  const float d = std::hypot(g_ball.m.x - o * kGoalLineX, g_ball.m.z);
  // ws and we are halves of the window's ends, so the last terms take off ws + we, the middle of
  // the jump. With a window of 10..30, 8 frames left to the contact and the ball 8000 from goal, u
  // is 8 + 20 - 20 = 8, less 0 to 3 at random. Nearer kicks add 2, and below 5376 another 2.
  std::int32_t u = k + (d <= 7680.0f ? 22 : 20) + (d < 5376.0f ? 2 : 0) - (we - ws) - 2 * ws +
                   match_random_below(4) - 3;
  u = std::max<std::int32_t>(0, u) & 0xff;
  // The delay is worked out in 60 Hz frames and converted to the simulation rate only here, then
  // capped to fit the byte timer.
  p.wait_timer = static_cast<std::uint8_t>(std::min<std::int32_t>(255, frames_for_sim_rate(u)));
  p.state_word = 0;
  p.action_state = kActWall;
  p.sub_state = kSubUntilJump;
}

void idle_in_wall(MatchPlayer& p) {
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  // The motion stands still at rate 0 until this count runs out, then plays once through and
  // freezes again for 48 to 207 frames. The random rate of about one keeps the men from moving in
  // step.
  if (stance_countdown(p) > 0) {
    stance_countdown(p) -= 1;
    mp->rate = 0.0f;
    return;
  }
  set_head_look_mode(&p, 1);
  mp->rate = 1.0f;
  const int kind = motion_kind(p);
  if (kind != kKindStance && kind != kKindStanceAlt) {
    choose_wall_stance(&p, 0);
    return;
  }
  mp->rate = 1.0f + static_cast<float>(match_random_spread(4)) / 100.0f;
  if (motion_finished(mp)) {
    wrap_motion_end(mp);
    mp->rate = 0.0f;
    stance_countdown(p) = static_cast<std::uint8_t>(48 + match_random_below(160));
    std::uint8_t mates[10];
    const int n = collect_wall_mates(p, mates);
    if (n >= 2 && match_random_chance(30)) set_head_look_at_player(&p, mates[match_random_below(n)]);
  }
}

void waiting_step(MatchPlayer& p) {
  const std::uint8_t s = get_game_state(1);
  // He turns with the ball only while the free kick is the situation; once play is open he keeps
  // his last facing.
  if (s == kSituationFreeKick) p.facing = p.wanted_angle = angle_to_point(p.x, p.z, g_ball.m.x, g_ball.m.z);
  idle_in_wall(p);
  const int r = wall_decision_time();
  // At 255 there is no more time for a pad, so an undecided man draws for himself: 30 in 100 stay,
  // the others jump.
  if (r == 255) {
    if (!decided(p)) {
      code(p) = match_random_chance(30) ? kCodeStay : kCodeJump;
      decided(p) = 1;
    }
  } else if (r == 1) {
    decide_wall_action(p);
  }
  // The code is acted on whatever the decision time says, so a man whose code was written by a
  // mate moves on at his own next update.
  switch (code(p)) {
    case kCodeJump: time_wall_jump(p); break;
    case kCodeStay:
      choose_wall_stance(&p, 0);
      p.sub_state = kSubStay;
      break;
    case kCodeRushOut: {
      const bool in_play = s == kSituationOpenPlay;
      std::int32_t wait = in_play && free_kick_mode_active() ? 10 + match_random_below(8) : match_random_below(5);
      std::int32_t count = in_play && free_kick_mode_active() ? 60 + match_random_below(20) : 0;
      // Each man already rushing adds 10 to 12 frames, which makes them leave one after another.
      // Before the kick a first man waits 0 to 4 frames and a second 10 to 16.
      wait += (10 + match_random_below(3)) * count_wall_players_in_sub_state(kSubRushOut);
      p.target_x = g_ball.m.x;
      p.target_z = g_ball.m.z;
      p.wait_timer = static_cast<std::uint8_t>(std::min<std::int32_t>(255, frames_for_sim_rate(wait)));
      countdown(p) = static_cast<std::uint8_t>(std::min<std::int32_t>(255, frames_for_sim_rate(count)));
      p.sub_state = kSubRushOut;
      break;
    }
    default: hold_on_spot(p); break;
  }
}

// Without the jump motion (the set-piece pack not in) the jump keeps its
// own frames: up and down over this many frames at 60 Hz.
constexpr std::int32_t kFallbackJumpFrames = 24;

void jump_step(MatchPlayer& p) {
  MotionPlayer* mp = mp_of(p);
  MatchPlayer* t = restart_taker_or_null();
  set_head_look_mode(&p, t && t->action_param_a == 2 ? 3 : 0);
  const int kind = motion_kind(p);
  const bool has_motion = mp && (kind == kKindJump || kind == kKindJumpAlt);
  float f = 0.0f, s = 0.0f, e = 0.0f;
  if (has_motion) {
    if (motion_finished(mp)) {
      p.y = 0.0f;
      p.sub_state = kSubStanding;
      return;
    }
    player_motion_step(&p);
    f = mp->frame;
    s = static_cast<float>(motion_window_start(mp->motion_id));
    e = static_cast<float>(motion_window_end(mp->motion_id));
  } else {
    // Without a motion the countdown field counts upwards as the jump's frame number, from the 0
    // set when the jump began.
    countdown(p) = static_cast<std::uint8_t>(countdown(p) + 1);
    f = static_cast<float>(countdown(p));
    e = static_cast<float>(frames_for_sim_rate(kFallbackJumpFrames));
  }
  if (f >= e + 2.0f) {
    p.y = 0.0f;
    p.sub_state = kSubStanding;
    return;
  }
  if (f >= s && f <= e) {
    const float step = static_cast<float>(jump_speed(p)) / 256.0f;
    // Height is negative upwards. He rises in the first half of the window and falls in the
    // second, and the clamp stops him at the ground. With the fallback's 24 frames he rises in
    // frames 1 to 11 and comes down from 12 on.
    p.y += f < (s + e) / 2.0f ? -step : step;
    if (p.y > 0.0f) p.y = 0.0f;
    // A mirrored motion turns the other way, so the step changes sign. The 16-bit facing wraps
    // round by itself at a full turn.
    const std::int32_t turn = static_cast<std::int32_t>(p.turn_step) * (mp && mp->mirror ? -1 : 1);
    p.facing = static_cast<std::uint16_t>(p.facing + turn);
  } else {
    p.y = 0.0f;
  }
  hold_on_spot(p);
}

void stay_step(MatchPlayer& p) {
  hold_on_spot(p);
  if (get_game_state(1) != kSituationOpenPlay) return;
  countdown(p) = static_cast<std::uint8_t>(frames_for_sim_rate(20 + match_random_below(10)));
  p.sub_state = kSubAfterKick;
  const std::uint16_t to_ball = angle_to_point(p.x, p.z, g_ball.m.x, g_ball.m.z);
  // Turning away needs the alternative stance, a man nearly facing the ball, a draw of one in
  // five, and nobody else already turning.
  if (motion_kind(p) == kKindStanceAlt && match_random_below(5) == 0 && angle_gap(p.facing, to_ball) <= 6 &&
      count_wall_players_in_sub_state(kSubTurnAway) == 0) {
    const std::uint16_t id = motion_for_kind(kKindTurnAway);
    if (id != 0xffff) {
      play(p, id, 0, 4);
      p.wanted_angle = static_cast<std::uint16_t>(p.facing + 0x3D00 + match_random_below(1024));
      // The length is held at 3 or more so that the divisor below is at least 1. A gap of 16000
      // over a motion of 42 frames gives a step of 400 a frame.
      const std::int32_t len = std::max<std::int32_t>(3, motion_length(id));
      p.turn_step = static_cast<std::uint16_t>(angle_distance(p.facing, p.wanted_angle) / (len - 2));
      p.sub_state = kSubTurnAway;
    }
  }
}

// Leaves the wall state for the ordinary move to a target. The height is cleared because he may
// come from a jump.
void back_to_play(MatchPlayer& p) {
  p.y = 0.0f;
  p.speed = 0;
  p.action_state = kActMoveToTarget;
  p.sub_state = kSubEntry;
}

void rush_out_step(MatchPlayer& p) {
  if (p.wait_timer > 0) p.wait_timer -= 1;
  if (countdown(p) > 0) countdown(p) -= 1;
  if (p.wait_timer == 0) {
    const float dx = g_ball.m.x - p.x, dz = g_ball.m.z - p.z;
    const float d = std::hypot(dx, dz);
    p.facing = p.move_angle = angle_to_point(p.x, p.z, g_ball.m.x, g_ball.m.z);
    // While the countdown runs he is 768 slower than his top speed, and never below 0. In open
    // play the same countdown also keeps him in this state.
    p.speed = std::max<std::int32_t>(0, p.top_speed - (countdown(p) > 0 ? 768 : 0));
    move_player_by_speed(&p);
    // Before the kick he stops within 512 units of the ball. The return keeps the open-play exit
    // below from ending the run while the kick is still pending.
    if (get_game_state(1) == kSituationFreeKick || g_free_kick.kick_pending) {
      if (d <= 512.0f) back_to_play(p);
      return;
    }
  }
  if (get_game_state(1) == kSituationOpenPlay) {
    if (countdown(p) > 0) return;
    back_to_play(p);
  }
}

// A ball that hits him from behind or the side turns him away.
void hit_reaction(MatchPlayer& p) {
  const std::uint16_t d = rebound_direction(&p);
  // The contact check runs in whatever sub-state he is in; the tests after it only decide whether
  // a reaction motion follows. A man in the air or still waiting gets none.
  if (!ball_contact_check(&p, 24, d, 0, rebound_loft(&p, d), 0, 0)) return;
  const std::uint16_t sub = p.sub_state;
  if (sub != kSubStay && sub != kSubAfterKick && sub != kSubBackToPlay && sub != kSubRushOut) return;
  if (angle_gap(p.facing, static_cast<std::uint16_t>(kick_direction(p))) < 112) return;
  if (match_random_below(100) >= 50 && p.speed <= 1664) {
    play(p, kHitSideMotion, 18, 8);
    p.sub_state = kSubHitSide;
  } else {
    play(p, kHitFrontMotion, 6, 8);
    p.sub_state = kSubHitFront;
  }
  p.y = 0.0f;
  p.action_state = kActContactReaction;
}
}  // namespace

// Returns 0 when the spot lies in the kicking side's own half, and otherwise fewer men the farther
// and wider it is. Distances are cut to whole metres of 256 units, so 6655 units still count as
// 25. At 40 m a kick with z 3000 gets three men, one with z 7500 gets two.
int free_kick_wall_size(int taking_side) {
  float x = g_match_flow.restart_x, z = g_match_flow.restart_z;
  if (is_player_id(g_match_flow.restart_taker)) restart_position(x, z, g_match_flow.restart_taker);
  const float o = side_sign(taking_side);
  if (o * x < 0.0f) return 0;
  const auto dist = static_cast<std::int32_t>(std::hypot(o * kGoalLineX - x, z));
  const std::int32_t m = dist / 256;
  const float az = std::fabs(z);
  if (std::fabs(x) > kBoxLineX) return 2;
  if (m <= 25 && az < 4136.0f) return 5;
  if (m <= 30 && az < kBoxHalfWidth) return 4;
  if (m <= 44 && az < 7208.0f) return 3;
  if (m <= 46) return 2;
  return 1;
}

void place_free_kick_wall() {
  FreeKickRecord& f = g_free_kick;
  const std::uint8_t t = g_match_flow.restart_taker;
  if (!is_player_id(t)) return;
  const int taking = side_of_id(t), defending = taking ^ 1;
  int count = free_kick_wall_size(taking);
  // A side short of outfield men gives up part of a big wall. A wall of five becomes four with one
  // or two missing, and three with four missing; a wall of four stays whole with one missing.
  if (count > 3) {
    int missing = 0;
    const int first = first_id_of_side(defending);
    for (int id = first + 1; id < first + kPlayersPerSide; ++id)
      if (!player_is_fielded(&g_match_players.slots[id])) ++missing;
    if (missing == 1) count = std::min(count, 4);
    if (missing >= 2) count -= 1;
    if (missing >= 4) count = std::min(count, 3);
  }
  f.wall_count = static_cast<std::uint8_t>(count);
  rank_wall_players(f.wall_players, defending);
  // 255 is no player id, so the places past the count match nobody when the list is searched.
  for (int i = count; i < 10; ++i) f.wall_players[i] = 255;
  if (count == 0) return;
  float sx = g_match_flow.restart_x, sz = g_match_flow.restart_z;
  restart_position(sx, sz, t);
  // The line from the spot is aimed this far off the goal's centre, on the side where the ball
  // lies; a single man stands on the line to the centre itself.
  const float c = count == 1 ? 0.0f : (count <= 3 ? 1475.0f : (count == 4 ? 1427.0f : 1299.0f));
  const float o = side_sign(taking);
  const std::uint16_t a = angle_to_point(sx, sz, o * kGoalLineX, sz > 0.0f ? c : -c);
  const float fx = sx + static_cast<float>(dir_step_x(a, kWallDistance));
  const float fz = sz + static_cast<float>(dir_step_z(a, kWallDistance));
  // The quarter turn flips with the kicking side and again with the sign of z, so a spot turned
  // half round the pitch gets the same wall turned with it. Four men stand 0, 168, 336 and 504
  // along the row.
  const bool plus = (taking == 0 && sz > 0.0f) || (taking == 1 && sz <= 0.0f);
  const auto across = static_cast<std::uint16_t>(plus ? a + 0x4000 : a - 0x4000);
  for (int i = 0; i < count; ++i) {
    const std::uint8_t id = f.wall_players[i];
    if (!is_player_id(id)) continue;
    MatchPlayer& p = player_by_id(id);
    const float x = fx + static_cast<float>(dir_step_x(across, i * kWallSpacing));
    const float z = fz + static_cast<float>(dir_step_z(across, i * kWallSpacing));
    store_place_target(&p, x, z);
    // The spot is read back from the target just stored, so the place he walks to and the place he
    // holds are the same.
    set_wall_spot(p, p.target_x, p.target_z);
    p.marked_index = 0;
    p.pressure_mode = 6;
  }
}

void stand_at_wall_place(MatchPlayer* player) {
  MatchPlayer& p = *player;
  hold_on_spot(p);
  p.y = 0.0f;
  p.speed = 0;
}

void place_free_kick_keeper() {
  const std::uint8_t t = g_match_flow.restart_taker;
  if (!is_player_id(t)) return;
  MatchPlayer& k = player_by_id(first_id_of_side(side_of_id(t) ^ 1));
  if (!player_enabled_for_drill(&k)) return;
  const float dir = side_sign(k.side);
  float sx = g_match_flow.restart_x, sz = g_match_flow.restart_z;
  restart_position(sx, sz, t);
  const float gx = -dir * kGoalLineX;
  const std::uint32_t g = angle_gap(angle_to_point(sx, sz, gx, 0.0f), static_cast<std::uint16_t>(k.kick_direction + 0x8000));
  const auto d = static_cast<std::int32_t>(std::hypot(gx - sx, sz));
  const int n = g_free_kick.wall_count;
  // The sideways shift grows with the wall and is then given the sign opposite to the ball's z:
  // the wall covers the ball's side, the keeper leans to the other.
  float u = n == 3 ? 160.5f : (n == 4 ? 240.75f : (n == 5 || n == 6 ? 280.875f : 1.0f));
  if (sz > 0.0f) u = -u;
  const auto blend_percent = [](float a, float b, std::int32_t pc) {
    return a + (b - a) * static_cast<float>(pc) / 100.0f;
  };
  if (n == 5 || n == 6) {
    // A wider angle or a distance beyond 5888 takes a big wall's shift back towards 1. At A = 18
    // the blend is 50 percent, so 280.875 becomes about 140.9; from A = 28 on it is complete.
    std::int32_t A = static_cast<std::int32_t>(g) + (d > 5888 ? (d - 5888) / 96 : 0);
    if (A > 8) u = blend_percent(u, u < 0.0f ? -1.0f : 1.0f, std::min<std::int32_t>(100, 5 * A - 40));
  }
  const float w = u < 0.0f ? 256.0f : -256.0f;
  // Wide kicks pull him back towards 256 on the ball's side. The blend runs from 4 percent at g =
  // 16 to 68 at g = 32 and stays there. With three in the wall and g = 24 it is 36 percent, which
  // takes 160.5 to about 10.6.
  if (g > 32) u = blend_percent(u, w, 68);
  else if (g >= 16) u = blend_percent(u, w, 4 * static_cast<std::int32_t>(g) - 60);
  store_place_target(&k, -dir * kKeeperLineX, u);
}

bool is_in_set_piece_list(const MatchPlayer* player) {
  if (get_game_state(1) != kSituationFreeKick) return false;
  for (std::uint8_t id : g_free_kick.wall_players)
    if (id == player->id) return true;
  return false;
}

// Takes the men actually in the wall state, not the planned list, and orders them by rising z.
// Entries past wall_order_count keep old values, so readers must stop at the count.
void sort_wall_players() {
  FreeKickRecord& f = g_free_kick;
  const std::uint8_t t = g_match_flow.restart_taker;
  const int defending = is_player_id(t) ? side_of_id(t) ^ 1 : 1;
  int n = 0;
  for (int id = 1; id <= 22 && n < 10; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (p.action_state == kActWall && (p.side & 1) == defending) f.wall_order[n++] = static_cast<std::uint8_t>(id);
  }
  std::stable_sort(f.wall_order, f.wall_order + n,
                   [](std::uint8_t a, std::uint8_t b) { return player_by_id(a).z < player_by_id(b).z; });
  f.wall_order_count = static_cast<std::uint8_t>(n);
}

// With keep at 0 a man already in a stance is left alone; any other value draws a new stance.
void choose_wall_stance(MatchPlayer* player, int keep) {
  MatchPlayer& p = *player;
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  const int kind = motion_kind(p);
  // A jump still at its first frame has not started, so it is swapped for the stance that goes
  // with it, and mirror and rate stay as they are.
  if ((kind == kKindJump || kind == kKindJumpAlt) && mp->frame == 0.0f) {
    const bool alt = kind == kKindJumpAlt;
    set_motion(mp, motion_for_kind(alt ? kKindStanceAlt : kKindStance), 0);
    stance_countdown(p) = static_cast<std::uint8_t>(alt ? 32 + match_random_below(128) : 48 + match_random_below(160));
    return;
  }
  if (!keep && (kind == kKindStance || kind == kKindStanceAlt)) return;
  int alt_count = 0;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (motion_player_of(q) && kind_for_motion(motion_player_of(q)->motion_id) == kKindStanceAlt) ++alt_count;
  }
  // The alternative stance needs a wall of three or more and fewer than two players already in it,
  // and then comes up 39 times in 100.
  const bool alt = g_free_kick.wall_count >= 3 && alt_count < 2 && match_random_below(100) > 60;
  const std::uint16_t id = motion_for_kind(alt ? kKindStanceAlt : kKindStance);
  if (id != 0xffff) set_motion(mp, id, 0);
  stance_countdown(p) = static_cast<std::uint8_t>(alt ? 32 + match_random_below(128) : 48 + match_random_below(160));
  mp->mirror = static_cast<std::uint8_t>(match_random_below(2));
  mp->rate = 0.0f;
}

// Runs one update of a wall man. The cases set sub_state for the next update, except that the
// start of a jump falls through, so its motion and its speed are set together.
void player_state_53_update(MatchPlayer* player) {
  MatchPlayer& p = *player;
  FreeKickRecord& f = g_free_kick;
  p.collision_class = 2;
  MotionPlayer* mp = mp_of(p);
  switch (p.sub_state) {
    case kSubStance: {
      choose_wall_stance(&p, 0);
      p.facing = p.wanted_angle = angle_to_point(p.x, p.z, g_ball.m.x, g_ball.m.z);
      p.speed = 0;
      if (mp) mp->mirror = static_cast<std::uint8_t>(match_random_below(2));
      const std::int32_t step = match_random_below(48);
      const std::int32_t sign = match_random_below(2) ? -1 : 1;
      // Moves him up to 47 units towards or away from the ball, so the row is not ruler-straight.
      // The spot is stored again afterwards, or hold_on_spot would pull him back into line.
      p.x += static_cast<float>(dir_step_x(p.facing, sign * step));
      p.z += static_cast<float>(dir_step_z(p.facing, sign * step));
      p.sub_state = kSubWaiting;
      // Each man entering resets the shared order, so the whole wall has to be in place before the
      // first decision; a later entry would wipe it.
      f.wall_code = 1;
      f.wall_kind = 1;
      f.wall_decided = 0;
      set_wall_spot(p, p.x, p.z);
      decided(p) = 0;
      code(p) = kCodeNone;
      kick_direction(p) = p.facing;
      break;
    }
    case kSubWaiting: waiting_step(p); break;
    case kSubUntilJump:
      if (mp) wrap_motion_end(mp);
      hold_on_spot(p);
      if (p.wait_timer != 0) break;
      start_wall_jump_motion(p);
      countdown(p) = 0;
      p.sub_state = kSubJumpSpeed;
      [[fallthrough]];
    case kSubJumpSpeed: {
      const std::int32_t a = static_cast<std::int32_t>(rescale_percent(ability(p, 5, 14), 50));
      std::int32_t v = 472 + a * 576 / 99 + match_random_below(64);
      if (g_ball.state < 2 || g_ball.state > 4) v -= match_random_below(128);
      // Scales the speed to the simulation rate so that the jump's height does not depend on it.
      // At 60 frames a second the rate is 256 and v stays as it is; at 30 it is 128 and the step
      // doubles.
      const std::int32_t rate = g_sim_rate.sim_fps * 256 / 60;
      jump_speed(p) = v * 256 / std::max<std::int32_t>(1, rate);
      const MatchPlayer* t = restart_taker_or_null();
      // He turns in the air by 512 to 1023 a frame only if the taker has reached his run-up;
      // otherwise he jumps straight.
      p.turn_step = static_cast<std::uint16_t>(t && t->sub_state >= kSetPieceSubRunUpStart ? 512 + match_random_below(512) : 0);
      p.sub_state = kSubJump;
      break;
    }
    case kSubJump: jump_step(p); break;
    case kSubStay: stay_step(p); break;
    case kSubAfterKick:
      // A long count is halved before the hold: 20 to 29 frames become 10 to 14. With a short one
      // he waits for a shot and then holds for 0 to 2 frames.
      if (countdown(p) > 10) {
        countdown(p) = static_cast<std::uint8_t>(countdown(p) / 2);
        p.sub_state = kSubHold;
      } else if (g_ball.state == kBallShot) {
        countdown(p) = static_cast<std::uint8_t>(match_random_below(3));
        p.sub_state = kSubHold;
      }
      break;
    case kSubHold:
      if (countdown(p) > 0) countdown(p) -= 1;
      if (countdown(p) == 0) p.sub_state = kSubBackToPlay;
      hold_on_spot(p);
      break;
    case kSubBackToPlay:
      // The stance motion is played out at double speed before he is let go, so that it does not
      // break off in the middle.
      if (mp) mp->rate = 2.0f;
      if (!mp || motion_finished(mp)) {
        if (mp) start_motion_with_prev(mp, 0, 0, 4);
        back_to_play(p);
      } else {
        player_motion_step(&p);
      }
      break;
    case kSubStanding:
      p.y = 0.0f;
      p.speed = 0;
      if (mp && mp->motion_id != kStandingMotion) start_motion_with_prev(mp, kStandingMotion, 12, 4);
      set_head_look_mode(&p, 1);
      // A man who has landed before the kick stands here until play is open.
      if (get_game_state(1) == kSituationOpenPlay) back_to_play(p);
      break;
    case kSubRushOut: rush_out_step(p); break;
    case kSubTurnAway:
      if (mp) {
        const std::int32_t turn = static_cast<std::int32_t>(p.turn_step) * (mp->mirror ? -1 : 1);
        p.facing = static_cast<std::uint16_t>(p.facing + turn);
        player_motion_step(&p);
      }
      hold_on_spot(p);
      if (!mp || motion_finished(mp)) back_to_play(p);
      break;
    default: back_to_play(p); break;
  }
  // Checked again because the switch may have let him go; a man already back in play must not get
  // a wall reaction.
  if (p.action_state == kActWall) hit_reaction(p);
}
