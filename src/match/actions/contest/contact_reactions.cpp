/*
 * Starts the motions and states of a player who is bumped, tackled, struck by the ball or about to
 * meet a goal post. Callers pick a check such as try_body_challenge or presser_barge_check; it
 * leads to put_opponent_in_contact_state for a stagger or contact_fall_check for a fall. Both
 * first record where the partner's feet are, choose a motion from angles, speeds and rolls, and
 * then ask for a foul judgement. The contact record lives in the player's general action
 * parameters, so it must be written before the mirror or the motion is chosen.
 */
#include "match/actions/contest/contact_reactions.h"

#include <cmath>

#include "graphics/data/skeleton_post.h"
#include "match/core/match_shorthands.h"
#include "match/actions/contest/contest_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/contest/contact_judgement.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/shared/turn_motions.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/fouls.h"
#include "match/core/pitch.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_step.h"
#include "match/motion/bone_query.h"

using namespace action_local;

namespace {

// Angles written in degrees by the reaction rules.
constexpr std::uint32_t kDeg15 = 2730;    // 2730.667
// Angles count 65536 to the turn, so 20 degrees is 20 * 65536 / 360, cut to a whole unit.
constexpr std::uint32_t kDeg20 = 3640;    // 3640.889
constexpr std::uint32_t kDeg40 = 7281;    // 7281.778
constexpr std::uint32_t kDeg60 = 10922;   // 10922.667
constexpr std::uint32_t kDeg70 = 12743;   // 12743.111
constexpr std::uint32_t kDeg110 = 20024;  // 20024.889
constexpr std::uint32_t kDeg120 = 21845;  // 21845.334
constexpr std::uint32_t kDeg145 = 26396;  // 26396.445
constexpr int kFootRight = 13, kFootLeft = 12, kBodyBone = 16;
constexpr std::uint8_t kTacklingClass = 16;

// A player without a motion record reads as unmirrored; the setters below likewise do nothing for
// him.
int mirror_of(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp ? mp->mirror : 0;
}
void set_mirror(MatchPlayer* p, int m) {
  if (MotionPlayer* mp = mp_of(p)) mp->mirror = static_cast<std::uint8_t>(m != 0);
}
void start(MatchPlayer* p, std::uint16_t id, int frame, int blend) {
  if (MotionPlayer* mp = mp_of(p)) {
    set_motion(mp, id, static_cast<std::uint8_t>(frame));
    reblend_motion(mp, blend);
  }
}
void scale_rate(MatchPlayer* p, float f) {
  if (MotionPlayer* mp = mp_of(p)) mp->rate *= f;
}
std::int32_t travel_speed(std::uint16_t id) { return record_travel_speed(motion_record(id)); }
std::uint32_t ab(const MatchPlayer* p, int w, int b) { return squad_ability(squad_player_of(*p), w, b); }
std::int32_t rp(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(rescale_percent(a, b)); }
std::uint16_t bearing(const MatchPlayer* a, float x, float z) { return angle_to_point(a->x, a->z, x, z); }
std::uint16_t bearing(const MatchPlayer* a, const MatchPlayer* b) { return bearing(a, b->x, b->z); }
using match_shorthands::a16;
// 1 when (a - b) as a 16-bit value lies at or below half a turn.
bool half_at_most(std::uint32_t a, std::uint32_t b) { return ((a - b) & 0xffffu) <= kHalfTurn; }
// Lowers a speed threshold as the player tires: 6400 at fatigue 50 becomes 5800.
std::int32_t fatigue_cap(const MatchPlayer* p, std::int32_t n) { return n - 12 * static_cast<std::int32_t>(p->fatigue); }

// A foot of the figure in world units, moved on by its velocity over the
// frames.
BodyPoint foot(MatchPlayer* p, int bone, float frames) {
  const BoneWorldPosition b = figure_bone_position(*p, bone);
  return {b.x + p->vx * frames, 0.0f, b.z + p->vz * frames};
}
// The leading foot of a tackle is still travelling until twice its key frame.
bool foot_travelling(const MatchPlayer* p) {
  return motion_class_of(p) == kTacklingClass &&
         motion_frame_of(p) <= static_cast<float>(2 * record_key_frame_half(motion_record(motion_of(p))));
}

}  // namespace

bool contact_source_set(const MatchPlayer* p) { return p->action_param_a == kContactSourceMark; }

// Fills both contact points with the given position first, so a partner who is not a player still
// leaves usable coordinates, only without the mark. For a real partner they are replaced by his
// leading foot (action_param_c, action_flags) and his other foot (action_param_d, action_param_e).
// The fields are integers, so fractions are lost.
void record_contact_source(MatchPlayer* p, std::uint8_t partner, std::uint16_t motion, float x, float z) {
  p->receiver = partner;
  p->action_param_b = motion;
  p->action_param_c = static_cast<std::int32_t>(x);
  p->action_flags = static_cast<std::int32_t>(z);
  p->action_param_d = p->action_param_c;
  p->action_param_e = p->action_flags;
  p->action_param_a = 0;
  p->action_param_f = 0;
  p->collision_class = 3;
  if (!is_player_id(partner) || partner == kNoFigurePartner) return;
  MatchPlayer& c = player_by_id(partner);
  p->action_param_a = kContactSourceMark;
  p->action_param_f = c.action_state;
  const int m = mirror_of(&c);
  float extra = 1.0f;
  // While a tackle is still extending, its feet are projected further ahead, so the stored point
  // is where the leg will be rather than where it is.
  if (foot_travelling(&c)) extra += static_cast<float>(st(2));
  // Unmirrored motions lead with the right foot and mirrored ones with the left.
  const BodyPoint lead = foot(&c, m ? kFootLeft : kFootRight, extra);
  const BodyPoint other = foot(&c, m ? kFootRight : kFootLeft, extra);
  p->action_param_c = static_cast<std::int32_t>(lead.x);
  p->action_flags = static_cast<std::int32_t>(lead.z);
  p->action_param_d = static_cast<std::int32_t>(other.x);
  p->action_param_e = static_cast<std::int32_t>(other.z);
}

void record_contact_partner(MatchPlayer* p, MatchPlayer* partner) {
  record_contact_source(p, partner->id, motion_of(partner), partner->x, partner->z);
}

bool kick_contact_imminent(const MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  if (!one_of(m, {28, 31, 32, 53, 54, 55, 56, 57, 58, 81, 82, 88, 552, 564, 566})) return false;
  // Also true once the key frame has passed, since the difference is then negative. With the key
  // frame at 20, it holds from frame 16 on.
  return static_cast<float>(2 * record_key_frame_half(motion_record(m))) - motion_frame_of(p) <= 4.0f;
}

// ---- Starters ----

void start_contact_spin(MatchPlayer* p) {
  p->facing = player_play_facing(p);
  start(p, 916, 0, 4);
  enter_state(p, kActContactReaction, sub_code(ContactReactionStep::kSpin));
  p->turn_step = turn_step_for_motion(p, 180);
  p->collision_class = 3;
}

void start_contact_fall(MatchPlayer* p) {
  p->facing = player_play_facing(p);
  start(p, 917, 12, 4);
  enter_state(p, kActContactReaction, sub_code(ContactReactionStep::kFall));
  p->turn_step = turn_step_for_motion(p, 60);
  // The motion is entered at frame 12, so the turn those skipped frames would have made is added
  // to the facing at once, toward the mirrored side.
  const std::int32_t turn = 12 * p->turn_step;
  p->facing = a16(mirror_of(p) ? p->facing + turn : p->facing - turn);
  p->collision_class = 3;
}

void start_contact_shove(MatchPlayer* p, int mirror) {
  p->facing = player_play_facing(p);
  const std::uint8_t o = active_player_of_side((p->side & 1) ^ 1);
  // If the other side's active player is already in motion 920, this player answers with 557, so
  // the two do not both play the same shove.
  const bool shove_back = is_player_id(o) && motion_of(&player_by_id(o)) == 920;
  start(p, shove_back ? 557 : 920, 0, 4);
  enter_state(p, kActContactReaction, sub_code(shove_back ? ContactReactionStep::kShoveBack : ContactReactionStep::kShove));
  p->move_speed = p->speed;
  set_mirror(p, mirror);
}

namespace {
float stagger_rate_factor(const MatchPlayer* p) {
  // Gives 0.90 to 0.94 for a rescaled ability of 0 to 20; the division is whole-numbered, so the
  // rate moves in steps of 0.01 per 5 points.
  return static_cast<float>(90 + rp(ab(p, 0, 16), 20) / 5) / 100.0f;
}
}  // namespace

void start_contact_stagger(MatchPlayer* p) {
  p->facing = player_play_facing(p);
  start(p, 595, 0, 8);
  enter_state(p, kActContactFall, sub_code(ContactFallStep::kStagger));
  scale_rate(p, 1.1f);
  scale_rate(p, stagger_rate_factor(p));
  p->move_speed = p->speed;
}

void start_contact_stumble(MatchPlayer* p) {
  p->facing = player_play_facing(p);
  start(p, 596, 0, 6);
  enter_state(p, kActContactFall, sub_code(ContactFallStep::kStumble));
  scale_rate(p, 1.1f * stagger_rate_factor(p));
}

void start_contact_trip(MatchPlayer* p, int mirror) {
  p->facing = player_play_facing(p);
  start(p, 682, 0, 8);
  enter_state(p, kActContactFall, sub_code(ContactFallStep::kTrip));
  set_mirror(p, mirror);
  p->move_angle = p->facing;
  const std::int32_t t = travel_speed(682);
  std::int32_t s = p->speed;
  // Keeps the speed within 0x600 of the motion's own travel speed: for a travel speed of 5000 the
  // range is 3464 to 6536.
  if (s < t - 0x600) s = t - 0x600;
  if (s > t + 0x600) s = t + 0x600;
  p->move_speed = s;
}

void start_contact_knock(MatchPlayer* p) {
  const std::uint16_t f = player_play_facing(p);
  start(p, 386, 2, 8);
  enter_state(p, kActContactFall, sub_code(ContactFallStep::kKnock));
  p->facing = p->move_angle = f;
  const std::int32_t t = travel_speed(386);
  // Lifts only a player who is at least 0x400 slower than the motion. With a travel speed of 5000,
  // 3976 becomes 5000 while 3977 stays, and faster players keep their speed.
  p->move_speed = p->speed <= t - 0x400 ? t : p->speed;
}

void start_contact_tumble(MatchPlayer* p) {
  const std::uint16_t f = player_play_facing(p);
  start(p, 388, 0, 10);
  enter_state(p, kActContactFall, sub_code(ContactFallStep::kTumbleOn));
  p->facing = p->move_angle = f;
  // Both speeds are raised to at least 0x1200, so a nearly standing player still travels through
  // the tumble.
  if (p->speed < 0x1200) p->speed = 0x1200;
  p->move_speed = p->speed;
}

void choose_stagger_by_angle(MatchPlayer* p, const MatchPlayer* c, int kind) {
  // A plain collision (kind 2) compares the push direction with his facing; the others compare his
  // own running direction with it. Large gaps tumble, gaps around sideways stumble, and the rest,
  // including 81 to 111, are knocked.
  const std::uint32_t g = kind == 2 ? gap(bearing(c, p), p->facing) : gap(p->facing, p->move_angle);
  if (g >= 112) {
    start_contact_tumble(p);
  } else if (g >= 48 && g <= 80) {
    // The side is worked out before the stumble starts, because that call replaces his facing.
    const bool m = ((bearing(p, c) - p->facing) & 0xffffu) > kHalfTurn;
    start_contact_stumble(p);
    set_mirror(p, m);
  } else {
    start_contact_knock(p);
  }
}

// ---- Entry operations ----

void put_opponent_in_contact_state(MatchPlayer* c, MatchPlayer* p, int kind) {
  // An idle partner, a busy player or one already in these states leaves everything untouched, so
  // no foul can come of it either.
  if (!motion_active(c) || player_is_busy(p) || one_of(p->action_state, {16, 18, 20})) return;
  // Must come before choose_contact_reaction, which reads the partner, the mark and the foot
  // positions stored here.
  record_contact_partner(p, c);
  enter_state(p, kActContactReaction, kSubEntry);
  choose_contact_reaction(p);
  p->collision_class = 3;
  if (kind == 2) return;
  const int other_side = (c->side & 1) ^ 1;
  // The contact is judged only when p matters to the play: he owns the ball, touched it last in
  // one of these states, or is an active player. Other bumps keep the reaction but cannot become a
  // foul.
  const bool contest =
      g_ball_play.ball_owner == p->id ||
      (newest_toucher() == p->id && one_of(g_ball.state, {0, 1, 2, 3, 5, 8, 10})) ||
      (active_player_of_side(other_side) == p->id && p->ball_dist_sq < 0x40000u) ||
      active_player_of_side(p->side & 1) == p->id;
  if (!contest) return;
  // The reaction is already running, so the judgement sees p's new state and motion. The result
  // packs the points in the high half and the foul kind in the low half: 0x00190003 means 25
  // points of kind 3, and a high half of 0 means no foul.
  const std::uint32_t r = body_contact_with_foul_check(c, p, 0);
  if (r >> 16) resolve_contest(c, p, static_cast<std::int32_t>(r & 0xffff), static_cast<std::int32_t>(r >> 16));
}

int contact_fall_check(MatchPlayer* c, MatchPlayer* p, int kind) {
  // The state is kept from before, so a player who was already in state 20 is not judged again,
  // and neither is one whom the fall did not take hold of.
  const std::uint8_t before = p->action_state;
  apply_contact_fall(p, c, kind);
  // A plain collision is never judged.
  if (kind != 2 && before != 20 && p->action_state == kActContactFall) return contest_with_foul_check(c, p, 1);
  return 0;
}

int choose_contact_mirror(MatchPlayer* p) {
  if (!contact_source_set(p)) return half_at_most(p->move_angle, p->facing) ? 1 : 0;
  // The mark is used up here, so a second call without a new contact falls back to his own running
  // direction. The coordinates stay and are still read afterwards.
  p->action_param_a = 0;
  const std::uint8_t pid = p->receiver;
  if (pid == kNoFigurePartner) return mirror_of(p);
  const std::uint16_t k1 = bearing(p, static_cast<float>(p->action_param_c), static_cast<float>(p->action_flags));
  if (!is_player_id(pid)) return half_at_most(p->facing, k1) ? 1 : 0;
  MatchPlayer& q = player_by_id(pid);
  const std::uint16_t A = bearing(p, &q);
  const std::uint16_t F = player_play_facing(p);
  // The 16-bit difference wraps, so this tells the side on which the partner stands: 0 for up to
  // half a turn in the positive direction, 1 beyond it. Facing 0xF000 with the partner at 0x1000
  // gives 0x2000, so 0.
  int s = ((A - F) & 0xffffu) > kHalfTurn ? 1 : 0;
  if (!motion_record(motion_of(&q))) return s;
  const std::uint8_t cls = motion_class_of(&q);
  if (cls == kTacklingClass || cls == 21) return s;
  if (cls == 15) {
    // For motion class 15 the side of the partner's other foot replaces the side of his body.
    const std::uint16_t k2 = bearing(p, static_cast<float>(p->action_param_d), static_cast<float>(p->action_param_e));
    const int sa = ((A - F) & 0xffffu) > kHalfTurn ? 1 : 0;
    const int s2 = ((k2 - F) & 0xffffu) > kHalfTurn ? 1 : 0;
    if (sa != s2) s = s2;
  } else if (q.speed >= 0x680) {
    const std::uint16_t D = gap(p->facing, p->move_angle) < 40 ? p->move_angle : p->facing;
    // The squared limit is 160 units: a partner that far off and not nearly straight ahead keeps
    // the plain side.
    const bool far_off = p->dist_sq[player_slot(pid)] >= 0x6400u && gap(D, A) > 4;
    // The side flips when the paths diverge enough and the partner is moving toward the side that
    // was chosen.
    if (!far_off && gap(D, q.move_angle) >= 32 && (half_at_most(q.move_angle, p->move_angle) ? 1 : 0) == s) s ^= 1;
  }
  const MotionPlayer* qm = motion_player_of(q);
  if (motion_of(&q) == 788 && qm && qm->mirror == s && angle_distance(F, A) < kDeg15) s ^= 1;
  const std::uint16_t own = motion_of(p);
  if (own == 236 || own == 259) {
    // These two motions ignore everything worked out above: he keeps his present mirror, flipped
    // when the partner lies well away from the angle he wants.
    s = mirror_of(p);
    if (gap(p->wanted_angle, A) > 64) s ^= 1;
  }
  return s;
}

void choose_contact_reaction(MatchPlayer* p) {
  static constexpr std::uint16_t kCandidates[3] = {557, 923, 920};
  // The default draw is made even though most branches below replace it, so it is part of the
  // random sequence for each reaction.
  std::uint16_t c = kCandidates[match_random_below(3)];
  std::uint16_t F = player_play_facing(p);
  // Kept because choose_contact_mirror may change the mirror, while some motions must continue on
  // the side he was already using.
  const int m0 = mirror_of(p);
  int frame = 0;
  bool ends = false;
  const std::uint8_t pid = p->receiver;
  if (pid == kNoFigurePartner) {
    // A contact without a figure: the fall when he moves across his facing.
    const std::uint32_t g = gap(F, p->move_angle);
    if (g >= 48 && g <= 80) c = 917;
  } else if (contact_source_set(p)) {
    if (!is_player_id(pid)) {
      p->action_param_a = 0;
    } else {
      MatchPlayer& q = player_by_id(pid);
      set_mirror(p, choose_contact_mirror(p));
      const std::uint16_t PF = player_play_facing(&q);
      const auto roll_498 = [&] {
        // Speed is tested first, so slower players use no roll and get 721.
        return (p->speed >= 0x1100 && match_random_chance(rp(ab(p, 1, 0), 50))) ? std::uint16_t{498}
                                                                                 : std::uint16_t{721};
      };
      if (motion_class_of(&q) == kTacklingClass) {
        const BoneWorldPosition body = figure_bone_position(q, kBodyBone);
        // Direction of the tackler's leg, from his body to the recorded leading foot; compared
        // with the player's facing it tells whether the leg comes through along his run or across
        // it.
        const std::uint16_t b = angle_to_point(body.x, body.z,
                                               static_cast<float>(p->action_param_c),
                                               static_cast<float>(p->action_flags));
        const std::uint32_t d = angle_distance(F, b);
        // The roll between 20 and 120 degrees is kept off when the facing
        // lies right at angle 0.
        const bool facing_ok = F > 1;
        if (d <= kDeg20) {
          c = roll_498();
        } else if (d <= kDeg120 && p->speed >= 0x1100 && facing_ok) {
          c = roll_498();
        } else if (d <= 0x2000 && p->speed <= 0x800) {
          if (match_random_below(3) == 0) {
            start_contact_stagger(p);
            // start_contact_stagger has already entered the fall state, so the rest must be
            // skipped or it would overwrite that state and motion.
            ends = true;
          } else {
            c = 916;
          }
        } else {
          c = match_random_chance(60) ? 557 : 920;
        }
      } else {
        const std::uint16_t A2 =
            motion_class_of(&q) == 15
                ? bearing(p, static_cast<float>(p->action_param_d), static_cast<float>(p->action_param_e))
                : bearing(p, &q);
        const std::uint32_t d = angle_distance(F, A2);
        bool level = false, level3 = false;
        if (d >= kDeg110) {
          if (kick_contact_imminent(p)) {
            // Contact from behind just before a kick lands: the old mirror is put back so the
            // kicking side does not switch.
            c = 393;
            set_mirror(p, m0);
          } else {
            c = p->speed <= 2432 ? 923 : 920;
          }
        } else if (d >= kDeg70 || (d >= kDeg40 && p->dist_sq[player_slot(pid)] < 0x10000u)) {
          // Reached from 70 to 110 degrees, or already from 40 when the partner is within 256
          // units (0x10000 squared).
          level = true;
        } else if (gap(F, p->move_angle) < 32 ||
                   (gap(q.move_angle, p->move_angle) > 32 && gap(q.move_angle, p->move_angle) < 96)) {
          // Close choice.
          const std::uint16_t bq = bearing(p, &q);
          if (gap(F, p->move_angle) >= 96) {
            c = 916;
          } else if (q.speed >= fatigue_cap(p, 6400) && p->speed <= 1664) {
            c = 916;
          } else if (gap(q.move_angle, p->move_angle) >= 80 && match_random_chance(40) &&
                     (p->speed >= fatigue_cap(p, 5888) || q.speed >= fatigue_cap(&q, 5888))) {
            c = 925;
          } else if (gap(p->facing, p->move_angle) >= 40) {
            c = 917;
          } else if (gap(p->facing, p->move_angle) <= 16 && gap(q.facing, q.move_angle) <= 16 &&
                     gap(p->facing, bq) <= 32 && gap(F, PF) >= 40 && gap(F, PF) <= 72) {
            c = 919;
            frame = 8;
            set_mirror(p, half_at_most(q.facing, p->facing));
          } else {
            // The last resort of the close choice keeps him running: tired players reach the
            // faster motion at a lower speed, and he is turned to face his running direction.
            c = p->speed < fatigue_cap(p, 4352) ? 44 : 391;
            F = p->move_angle;
          }
          // Overrides the close choice for a ball owner who moves at an angle to his facing.
          if (g_ball_play.ball_owner == p->id && p->speed > 1536 && gap(p->facing, p->move_angle) >= 16) c = 925;
        } else {
          level = level3 = true;
        }
        if (level) {
          if (p->speed <= 3840 || level3) {
            c = 917;
          } else {
            // Reads touch_value from before this contact; it is replaced further down, so the
            // order matters.
            if (p->touch_value == 0) set_mirror(p, ((bearing(p, &q) - F) & 0xffffu) <= kHalfTurn);
            // Drawn whether or not 498 wins below, so the number of rolls does not depend on that
            // outcome.
            const std::uint16_t c2 = match_random_chance(60) ? 557 : 920;
            c = (motion_of(&q) != 760 && match_random_chance(30) && gap(F, PF) > 16) ? 498 : c2;
          }
        }
      }
    }
  }
  if (ends) return;
  // 5. Adjustments by his own motion.
  const std::uint16_t own = motion_of(p);
  const float of = motion_frame_of(p);
  if (own == 89) {
    c = 925;
    // Enters the new motion at 70 percent of the present frame, so it picks up midway: frame 15
    // gives 10.
    frame = static_cast<int>(of * 0.7f);
    F = p->move_angle;
  } else if (own == 566 && of <= 16.0f) {
    c = 916;
    set_mirror(p, m0);
  } else if (own == 566 && of <= 32.0f) {
    c = 917;
    set_mirror(p, !m0);
    F = a16(mirror_of(p) ? F - 6144 : F + 6144);
  }
  // 6. Apply.
  const std::uint16_t old_facing = p->facing;
  p->move_speed = p->speed;
  p->facing = F;
  // Both values are rescaled abilities of this player, stored for later use once the choice above
  // has finished reading the old touch_value.
  p->sharpness = static_cast<std::uint8_t>(rp(ab(p, 0, 16), 20));
  p->touch_value = static_cast<std::uint8_t>(rp(ab(p, 1, 0), 50));
  // Saved before a new motion is set, then written again afterwards or handed to the shove.
  const int chosen_mirror = mirror_of(p);
  std::uint16_t sub = 0;
  switch (c) {
    // The braking applies only from 1024 up, so the speed cannot turn negative.
    case 721: sub = 33; if (p->move_speed >= 1024) p->move_speed -= 1024; break;
    case 393: sub = 21; break;
    case 44: sub = 34; break;
    case 391: sub = 66; break;
    case 498: sub = 49; break;
    case 919: sub = 37; break;
    case 923: sub = 16; break;
    case 925: sub = 65; break;
    case 557: sub = 51; break;
    default: break;
  }
  if (c == 916 || c == 917 || c == 920) {
    // These three starters take their facing from player_play_facing and set their own step, so
    // the facing is put back first and sub stays unused for them.
    p->facing = old_facing;
    if (c == 916) start_contact_spin(p);
    else if (c == 917) start_contact_fall(p);
    else start_contact_shove(p, chosen_mirror);
  } else {
    if (MotionPlayer* mp = mp_of(p)) set_motion(mp, c, static_cast<std::uint8_t>(frame));
    set_mirror(p, chosen_mirror);
    enter_state(p, kActContactReaction, sub);
  }
  // 7.
  if (p->speed <= 1024) p->move_speed = travel_speed(motion_of(p));
  // Replaces the shorter blend of 4 that the starters asked for.
  reblend(p, 8);
}

bool feet_touch_test(MatchPlayer* c, MatchPlayer* p, int frames) {
  const float f = static_cast<float>(frames);
  const int m = mirror_of(c);
  // Only the tackler's leading foot gets the extra frames, and which foot that is depends on his
  // mirror.
  const float lead_extra = foot_travelling(c) ? static_cast<float>(st(2)) : 0.0f;
  const BodyPoint c13 = foot(c, kFootRight, f + (m ? 0.0f : lead_extra));
  const BodyPoint c12 = foot(c, kFootLeft, f + (m ? lead_extra : 0.0f));
  const BodyPoint p13 = foot(p, kFootRight, f), p12 = foot(p, kFootLeft, f);
  // Four pairings are tried; a squared distance under 4096 means two feet within 64 units.
  for (const BodyPoint& a : {c13, c12})
    for (const BodyPoint& b : {p13, p12})
      if (dist_sq_int(a.x, a.z, b.x, b.z) < 4096u) return true;
  return false;
}

// Works as a ladder: the player's own motion decides first, then a hit from behind, then one from
// the side, and what is left is settled by speed and a roll. Each rung returns, so a later rung
// may assume that the earlier ones did not apply.
void apply_contact_fall(MatchPlayer* p, MatchPlayer* c, int kind) {
  if (!motion_active(c) || player_is_busy(p)) return;
  record_contact_partner(p, c);
  if (kind == 2) {
    choose_stagger_by_angle(p, c, 2);
    return;
  }
  const std::uint8_t cls = motion_class_of(c);
  const std::uint16_t toward_c = bearing(p, c);
  std::uint16_t A1 = toward_c, A2 = toward_c;
  // Only these two classes strike with a leg, so only they use the recorded foot positions; for
  // the others both angles point at the partner himself.
  if (cls == 15 || cls == kTacklingClass) {
    A1 = bearing(p, static_cast<float>(p->action_param_c), static_cast<float>(p->action_flags));
    A2 = bearing(p, static_cast<float>(p->action_param_d), static_cast<float>(p->action_param_e));
  }
  // Enters the state with the entry step; the branches below that start a motion directly then
  // only need to set sub_state.
  enter_state(p, kActContactFall, kSubEntry);
  const bool tackle = p->receiver < kNoFigurePartner && cls == kTacklingClass;
  const std::uint16_t CF = player_play_facing(c), HF = player_play_facing(p);
  const int m = mirror_of(p);
  const std::uint32_t d = angle_distance(HF, A2);
  // 4. By his own motion.
  const std::uint16_t own = motion_of(p);
  const float of = motion_frame_of(p);
  if (own == 57) return start_contact_knock(p);
  if (own == 89 && tackle && of >= 14.0f && of <= 28.0f) return start_contact_stagger(p);
  if (own == 566 && of <= 16.0f) return start_contact_stagger(p);
  if (own == 566 && of <= 32.0f) {
    start_contact_stumble(p);
    set_mirror(p, !m);
    return;
  }
  // 5. From behind.
  if (d >= kDeg145) {
    if (!tackle) return start_contact_knock(p);
    p->facing = HF;
    // A player too fast for the long fall, or one with both of the tackler's feet on roughly the
    // same side of him, is simply knocked.
    if (p->speed > fatigue_cap(c, 7424) || gap(A1, A2) < 96) return start_contact_knock(p);
    start(p, 591, 6, 8);
    std::int32_t ms = (c->speed + p->speed) / 2;
    // The averaged speed is held between 6400 and 8704: 5000 and 7000 average 6000, so he moves at
    // 6400.
    if (ms < 6400) ms = 6400;
    if (ms > 8704) ms = 8704;
    p->move_speed = ms;
    p->sub_state = sub_code(ContactFallStep::kKnockedFromBehind);
    return;
  }
  // 6. Side-on.
  const std::uint32_t dc = angle_distance(HF, toward_c);
  // The partner must be 60 to 120 degrees off his facing and the two must not run alike. A tackle
  // must also pass the foot test one frame ahead, otherwise it falls through to the last group.
  if (own != 88 && dc >= kDeg60 && dc <= kDeg120 && gap(CF, HF) >= 24 && gap(CF, toward_c) >= 72 &&
      (!tackle || feet_touch_test(c, p, 1))) {
    MotionPlayer* mp = mp_of(p);
    std::int32_t prog = mp ? motion_progress(mp) : 0;
    int h = 0;
    // Tells which half of the stride he is in; together with the mirror below, h stands for the
    // side of the leg he is on.
    if (prog > 6200) {
      h = 1;
      prog -= 6200;
    }
    if (m) h ^= 1;
    // Motion 65 is taken half a cycle out of step with the others, on a cycle of 10000.
    if (own == 65) prog = (prog + 5000) % 10000;
    // Maps stride progress to an even start frame: 5000 gives 2 * 2 + 4 = 8, and even 9999 gives
    // no more than 12.
    const int f0 = (prog / 2000) * 2 + 4;
    if (p->speed < fatigue_cap(c, 4864)) {
      int mir = half_at_most(HF, toward_c) ? 1 : 0;
      if (tackle && own != 71) mir ^= 1;
      start_contact_stumble(p);
      set_mirror(p, mir);
      // Turns him about 56 degrees away from his facing, to the side given by the mirror.
      p->facing = a16(mir ? p->facing - 10240 : p->facing + 10240);
      if (tackle && mp) mp->frame = 10.0f;
      reblend(p, 8);
      return;
    }
    p->facing = HF;
    const int b = half_at_most(toward_c, HF) ? 1 : 0;
    const float rate = mp ? mp->rate : 1.0f;
    if (tackle) {
      const std::uint16_t id = h == b ? 594 : 593;
      const float turn = h == b ? 18204.445f : 16384.0f;
      start(p, id, f0, 8);
      // Frames left after the skipped start. The guard keeps a motion no longer than f0 from
      // dividing by zero.
      const std::int32_t left = safe_divisor(motion_length(id) - f0);
      // Spreads the whole turn over the remaining frames, then scales it by the playing rate read
      // before the motion changed: 16384 over 32 frames is 512 a frame at rate 1.
      p->turn_step = static_cast<std::uint16_t>(static_cast<std::int32_t>(static_cast<float>(static_cast<std::int32_t>(turn / static_cast<float>(left))) * rate));
      set_mirror(p, h == b ? b : !b);
      p->sub_state = sub_code(ContactFallStep::kKnockedDown);
    } else {
      // Without a tackle, the leg and the side of the push pick the fall, and he is turned about
      // 34 degrees in opposite directions for the two.
      if (h != b) {
        start(p, 590, 0, 8);
        p->facing = a16(b ? p->facing + 6144 : p->facing - 6144);
        p->sub_state = sub_code(ContactFallStep::kFallLeft);
        set_mirror(p, b);
      } else {
        start(p, 589, 0, 8);
        p->facing = a16(b ? p->facing - 6144 : p->facing + 6144);
        p->sub_state = sub_code(ContactFallStep::kFallRight);
        set_mirror(p, !b);
      }
      p->turn_step = turn_step_for_motion(p, 70);
    }
    return;
  }
  // 7. Otherwise.
  if (match_random_below(3) == 0 || p->speed < fatigue_cap(c, 6400)) {
    // A contact with no leg in it tumbles him when he is moving well away from his facing;
    // otherwise the angle decides.
    if (!tackle && gap(HF, p->move_angle) >= 80) start_contact_tumble(p);
    else choose_stagger_by_angle(p, c, kind);
    return;
  }
  if (tackle) {
    // A head-on tackle: he runs straight at the tackler and they face each other. Both motions are
    // blended afresh, and he takes the tackler's speed.
    if (gap(HF, toward_c) < 16 && gap(HF, p->move_angle) < 16 && gap(HF, CF) > 112) {
      p->facing = HF;
      start(p, 592, 4, 8);
      reblend(c, 4);
      p->move_speed = c->speed;
      p->collision_class = 255;
      p->sub_state = sub_code(ContactFallStep::kFlattened);
    } else {
      start_contact_knock(p);
    }
  } else if (motion_of(c) == 760) {
    start_contact_knock(p);
  } else {
    start_contact_trip(p, half_at_most(bearing(c, p), HF) ? 1 : 0);
  }
}

// Returns 1 when a contact was started and 0 when he gets away. Cheap distance and speed tests
// come first, then a strength roll that can spare him, and finally the angles decide between a
// stagger and a fall.
int try_body_challenge(MatchPlayer* p) {
  const int other = (p->side & 1) ^ 1;
  MatchPlayer* P = player_if_any(g_team_positions.pressing_pair[other][0]);
  if (!P || !is_player_id(P->id)) return 0;
  // 1.-2.
  if (p->locomotion_timer != 0 || player_is_busy(p) || nearest_opponent_dist_sq(p) >= 0x9000u) return 0;
  // Somebody must be moving with some pace. Both speeds are measured against p's own fatigue, here
  // and in most thresholds below.
  if (p->speed < fatigue_cap(p, 4864) && P->speed < fatigue_cap(p, 4864)) return 0;
  // 3.
  const std::uint16_t F = player_play_facing(p);
  const std::uint16_t toP = bearing(p, P);
  const std::uint32_t gf = gap(F, P->facing);
  // They cross at an angle and P is moving toward the side on which he already stands, so the
  // paths separate and there is no contact.
  if (gf >= 40 && gf <= 88 && half_at_most(toP, F) == half_at_most(P->move_angle, F)) return 0;
  const std::int32_t own_strength = rp(ab(p, 1, 0), 50), p_strength = rp(ab(P, 1, 0), 50);
  // 4.
  if (p->action_state == kActEaseOff) {
    // The roll favours the stronger player: equal strengths give p a 30 percent chance to escape,
    // while 45 against 25 gives him 50.
    if (match_random_chance(30 - p_strength + own_strength)) return 0;
    if (gap(p->facing, P->facing) < 32 && gap(p->facing, toP) >= 104) return 0;
    put_opponent_in_contact_state(P, p, 0);
    return 1;
  }
  // 5.
  const std::uint16_t P_to_p = bearing(P, p);
  std::int32_t b = 0;
  if (p->speed > fatigue_cap(p, 6400) && P->speed <= fatigue_cap(p, 4352) && gap(p->move_angle, toP) <= 16) {
    b = 60;
  } else if (p->speed < fatigue_cap(p, 5376)) {
    // A slow player is bumped only by a presser within 176 units who is heading for him.
    if (!(nearest_opponent_dist_sq(p) < 0x7900u && gap(P->move_angle, P_to_p) < 32)) return 0;
    b = 100;
  } else {
    b = gap(P->move_angle, P_to_p) < 32 ? 60 : 100;
  }
  // This chance spares him. At b = 100 with equal strengths he gets away for certain; a presser at
  // 40 against his 25 leaves 85 percent.
  if (match_random_chance(b - p_strength + own_strength)) return 0;
  // 6.
  if (one_of(motion_of(p), {10, 449, 776, 777, 778})) {
    // Spins out of it on his own: no partner is recorded and no foul is judged on this path.
    start_contact_spin(p);
    return 1;
  }
  // 7.
  const std::uint32_t g1 = gap(p->facing, p->move_angle), g2 = gap(p->move_angle, P->move_angle);
  if (g2 <= 32 && g1 >= 96 && gap(p->facing, P->facing) >= 96 && P->speed >= 3840 && p->speed >= 1664) {
    contact_fall_check(P, p, 0);
    return 1;
  }
  // 8.
  if (g1 >= 32 && g1 <= 96 && (g2 <= 32 || g2 >= 96) && P->speed >= fatigue_cap(p, 4864)) {
    bool fall = false;
    if (p->speed > fatigue_cap(p, 4864)) {
      // Failing the strength roll makes him fall. Even after passing it, a player under 50 percent
      // stamina still falls one time in three.
      if (!match_random_chance(own_strength)) fall = true;
      else fall = player_stamina_percent(p) < 50 && match_random_below(3) == 0;
    }
    if (fall) contact_fall_check(P, p, 0);
    else put_opponent_in_contact_state(P, p, 0);
    return 1;
  }
  // 9.
  if (p->speed > 0x800 && !(gap(p->facing, toP) < 32 && gap(p->facing, P->facing) > 64)) return 0;
  // In either box a slow player may be spared, more likely the higher his own ability is against
  // that of the presser.
  if (penalty_box_side_of_point(p->x, p->z) != 0 && p->speed < 3840 &&
      match_random_chance(30 - rp(ab(P, 0, 23), 20) + rp(ab(p, 0, 16), 20)))
    return 0;
  // A presser already stumbling or falling is ignored when his motion carries him to the side away
  // from p.
  if (one_of(motion_of(P), {596, 917}) && mirror_of(P) != (half_at_most(P_to_p, P->facing) ? 1 : 0)) return 0;
  // Staggers when slow, when the presser drifts slowly across his own facing, on an even roll, or
  // when strong enough; what remains goes to the fall.
  const bool react = p->speed <= fatigue_cap(p, 4864) ||
                     (P->speed >= 832 && P->speed <= 1663 && gap(P->facing, P->move_angle) >= 32) ||
                     match_random_below(2) == 0 || match_random_chance(own_strength);
  if (react) put_opponent_in_contact_state(P, p, 0);
  else contact_fall_check(P, p, 0);
  return 1;
}

int sidestep_figure(MatchPlayer* o, MatchPlayer* p) {
  if (player_is_busy(p)) return 0;
  // The player looks further ahead when fast: 352 units below speed 4096, 512 from there on. The
  // figure must also lie close to straight ahead of him.
  const std::uint32_t r = p->speed < 4096 ? 352 : 512;
  const std::uint16_t F = player_play_facing(p);
  if (dist_sq_int(p->x, p->z, o->x, o->z) >= r * r || gap(F, bearing(p, o)) >= 25) return 0;
  const int m = half_at_most(o->move_angle, p->facing) ? 1 : 0;
  p->facing = F;
  // The plain sidestep needs both to be moving much the same way, and even then it is chosen half
  // the time.
  if (match_random_chance(50) && gap(o->move_angle, p->move_angle) <= 24) {
    start(p, 559, 0, 4);
    p->sub_state = sub_code(ContactReactionStep::kSidestep);
  } else {
    start(p, 560, 0, 4);
    p->sub_state = sub_code(ContactReactionStep::kSidestepTurn);
  }
  set_mirror(p, m);
  p->action_state = kActContactReaction;
  return 1;
}

// Needs a very fast ball at the right height for his size that crosses his running direction; a
// ball moving nearly along or against his run is ignored, as is one that hits a busy player.
int ball_hit_reaction(MatchPlayer* p) {
  if (g_ball.m.speed <= 0x7000 || player_is_busy(p)) return 0;
  // Between chest and head height (heights negative upward).
  const float y = g_ball.m.y;
  if (!(static_cast<float>(scale_by_ability(p, -400)) <= y && y < static_cast<float>(scale_by_ability(p, -256)))) return 0;
  const std::uint32_t g = gap(p->move_angle, g_ball.m.direction);
  if (g <= 39 || g >= 112) return 0;
  start(p, 925, 8, 8);
  set_mirror(p, half_at_most(p->ball_angle, p->move_angle));
  scale_rate(p, 1.2f);
  p->move_speed = p->speed;
  enter_state(p, kActContactReaction, sub_code(ContactReactionStep::kBallHit));
  return 1;
}

// The result tells the caller about speed: 1 when he is already faster than the new motion travels
// and keeps his pace, 0 when his speed was raised to that of the motion.
int start_contact_reaction_kind(MatchPlayer* p, int mirror, int kind) {
  const std::uint16_t own = motion_of(p);
  switch (kind) {
    case 0:
    case 1:
      if (one_of(own, {118, 139, 144})) mirror = !mirror;
      start(p, 382, 6, 8);
      if (gap(p->facing, p->move_angle) < 33)
        p->facing = static_cast<std::uint16_t>(turn_angle_toward(p->move_angle, p->facing, 0x1800));
      enter_state(p, kActContactReaction, sub_code(ContactReactionStep::kBallBreakOff));
      break;
    case 2: start_contact_fall(p); break;
    case 3: {
      // The side is read before the facing is turned, because turning would change the answer.
      const bool n = half_at_most(p->move_angle, p->facing);
      if (own == 138) p->facing = a16(n ? p->facing + 0x1000 : p->facing - 0x1000);
      else if (own != 142 && own != 143) p->facing = a16(n ? p->facing + 0x4000 : p->facing - 0x4000);
      if (own == 143) mirror = !mirror_of(p);
      start(p, 383, 0, 8);
      enter_state(p, kActContactReaction, sub_code(ContactReactionStep::kBallStruck));
      break;
    }
    case 4: start_contact_spin(p); break;
    default: start_contact_stagger(p); break;
  }
  // Applied last, so it replaces whatever mirror the starters left behind.
  set_mirror(p, mirror);
  const std::int32_t t = travel_speed(motion_of(p));
  if (t < p->speed) {
    p->move_speed = p->speed;
    return 1;
  }
  p->speed = t;
  return 0;
}

namespace {
constexpr std::uint16_t kPostDodge = 459;

// The opposing presser chosen around the player (keepers allowed).
MatchPlayer* barging_presser(const MatchPlayer* p) {
  const int other = (p->side & 1) ^ 1;
  // Writes the shared pressing pair of the other side, so calling this changes who counts as
  // pressing and not just what is read here.
  set_pressing_pair_near_player(other, p, 1);
  return player_if_any(g_team_positions.pressing_pair[other][0]);
}

// The near post of the goal at the player's end and side (0 counts as +).
void near_post(const MatchPlayer* p, float* x, float* z) {
  *x = p->x < 0.0f ? -kPostAvoidX : kPostAvoidX;
  *z = p->z < 0.0f ? -kNetSideZ : kNetSideZ;
}
}  // namespace

int presser_barge_check(MatchPlayer* p) {
  MatchPlayer* P = barging_presser(p);
  if (!P || P == p || p->contact_mark == 0) return 0;
  bool barged = false;
  // Two separate ways to be barged: a one-in-four chance at moderate speed if he fails to resist,
  // and, when that gives nothing, a tired-adjusted top speed with the presser within 224 units.
  if (p->speed >= 3072 && match_random_below(4) == 0) {
    // The ability less 20 is his percent chance: 80 gives 60, and one success in twenty is still
    // lost.
    const bool resists = match_random_chance(static_cast<std::int32_t>(ab(p, 11, 0)) - 20) && match_random_below(20) != 0;
    if (!resists)
      barged = ball_in_play() && std::fabs(p->x) < kGoalLineX && std::fabs(p->z) < kInnerTouchZ;
  }
  if (!barged)
    barged = p->speed > fatigue_cap(p, 5888) && dist_sq_int(p->x, p->z, P->x, P->z) < 0xC400u;
  if (!barged) return 0;
  put_opponent_in_contact_state(P, p, 0);
  return 1;
}

int presser_barge_roll(MatchPlayer* p, std::int32_t chance) {
  if (p->contact_mark == 0) return 0;
  const std::int32_t every = st(16);
  // Rolls only on frames divisible by the interval; the test for 0 must come first, as the
  // remainder would otherwise divide by zero.
  if (every <= 0 || g_match_frame.frame_counter % static_cast<std::uint32_t>(every) != 0) return 0;
  MatchPlayer* P = barging_presser(p);
  if (!P || P == p || P->speed < 0x800) return 0;
  // The chance spares him, so a higher value from the caller means fewer barges.
  if (match_random_chance(chance - rp(ab(P, 1, 0), 50) + rp(ab(p, 1, 0), 50))) return 0;
  put_opponent_in_contact_state(P, p, 0);
  return 1;
}

int goal_post_check(MatchPlayer* p) {
  if (g_ball_play.ball_owner == p->id || p->speed == 0 || gap(p->facing, p->move_angle) > 40) return 0;
  float px, pz;
  near_post(p, &px, &pz);
  const float ahead = static_cast<float>(st(4));
  // Looks st(4) frames ahead along his velocity and goes on only if that point lies within 256
  // units of the post.
  if (dist_sq_int(p->x + p->vx * ahead, p->z + p->vz * ahead, px, pz) >= 0x10000u) return 0;
  return avoid_goal_post(p);
}

// Works backwards from the dodge motion: it finds where the contact point of the motion would be,
// then the speed that brings it to the post exactly at the key frame. He dodges only if that speed
// is no more than he already has.
int avoid_goal_post(MatchPlayer* p) {
  if (p->speed == 0 || player_is_busy(p)) return 0;
  const std::uint8_t cls = motion_class_of(p);
  if (cls == 3 || cls == 4) return 0;
  float px, pz;
  near_post(p, &px, &pz);
  const std::uint16_t A = bearing(p, px, pz);
  // Acts when either his movement or his facing points at the post; both must miss it to be left
  // alone.
  if (gap(p->move_angle, A) > 16 && gap(player_play_facing(p), A) > 16) return 0;
  const std::int32_t K = 2 * record_key_frame_half(motion_record(kPostDodge));
  bool s;
  if (std::fabs(p->z) < kNetMouthZ) {
    s = p->z >= 0.0f;
  } else {
    s = p->z < 0.0f;
    // Outside the posts the side is reversed again when he runs nearly straight toward the goal
    // line.
    if (gap(p->move_angle, bearing(p, 0.0f, p->z)) >= 120) s = !s;
  }
  // The two ends of the pitch are mirror images, so the side found above is swapped at the
  // positive end.
  if (p->x >= 0.0f) s = !s;
  const std::int32_t turn = static_cast<std::int32_t>(degrees_per_motion_frame(kPostDodge, 180)) * K;
  // The motion turns him by this much up to its key frame, so the target angle is offset by the
  // turn to the side that matches the mirror.
  const std::uint16_t T = a16(static_cast<std::int32_t>(A) + (s ? -turn : turn));
  // Leaves its answer in g_bone_world_position, which must be read before another bone query
  // overwrites it.
  motion_contact_point(p, kPostDodge, 0, T, s ? 1 : 0);
  const float cx = g_bone_world_position.x, cz = g_bone_world_position.z;
  const auto dist = static_cast<std::int64_t>(sqrt_f(static_cast<float>(dist_sq_int(cx, cz, px, pz))));
  const std::uint16_t A2 = angle_to_point(cx, cz, px, pz);
  const std::int32_t travel = motion_travel_to_key_frame(kPostDodge, 12.0f, static_cast<float>(K), g_motion_table.base_rate);
  // Guards the division below and gives up on a motion that covers no ground.
  if (travel <= 0) return 0;
  const auto needed = static_cast<std::int32_t>(static_cast<double>(dist) * g_sim_rate.speed_divisor * 256.0 / travel);
  if (needed > p->speed) return 0;
  MotionPlayer* mp = mp_of(p);
  if (!mp) return 0;
  // Frames from the entry at 12 to the key frame, at least 1 because the turn step divides by it.
  const int blend = K - 12 > 1 ? K - 12 : 1;
  set_motion(mp, kPostDodge, 12);
  reblend_motion(mp, blend);
  p->move_speed = needed;
  p->move_angle = A2;
  p->wanted_angle = T;
  set_mirror(p, s ? 1 : 0);
  // Spreads the turn to T over the blend frames and scales it by his playing rate against the base
  // rate, so he finishes turning when the dodge reaches its key frame.
  p->turn_step = static_cast<std::uint16_t>(static_cast<float>(angle_distance(p->facing, T) / static_cast<std::uint32_t>(blend)) *
                                            mp->rate / safe_divisor(g_motion_table.base_rate));
  enter_state(p, kActContactReaction, sub_code(ContactReactionStep::kAvoidPost));
  return 1;
}
