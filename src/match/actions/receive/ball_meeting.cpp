/*
 * Works out when and where a player can get to the moving ball, and how fast a chosen motion must
 * carry him there. The planners pick a speed, an extra reach and a height limit, and
 * find_ball_meeting_frame walks g_ball.prediction with them, leaving the final say to alert_rule
 * once the player has read the ball. Each search overwrites the cursor in g_ball, so a result must
 * be read or saved before the next one. The aiming functions measure from g_bone_world_position,
 * so motion_contact_point has to run before the sideways shift and the distance. Angle gaps count
 * 32 as 45 degrees, so 128 is the opposite direction.
 */
#include "match/actions/receive/ball_meeting.h"

#include <algorithm>
#include <cmath>

#include "match/core/match_shorthands.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/squared_distance.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "graphics/data/skeleton_post.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"
#include "match/keeper/keeper_contacts.h"

namespace {

constexpr int kReadingWord = 2, kReadingBit = 0;
constexpr std::int32_t kOneFrameRangeSq = 262144;  // 512 squared: step one frame
// Larger than any frame count the byte target_frame can hold, so in a race an absent opponent
// never comes out first.
constexpr std::int32_t kNoMeeting = 2147483647;
constexpr float kOwnGoalCentreRange = 963.0f;
constexpr std::uint32_t kNearOwnGoalSq = 16777216;  // 4096 squared

// Where a search ends.
enum class Step { kNext, kAccept };

std::int32_t entry(int n) { return scaled_frames(n); }
float since_touch() { return g_loose_ball.frames_since_touch; }
// Each point of fatigue takes 12 off a speed: 5376 at fatigue 50 becomes 4776.
std::int32_t cap(const MatchPlayer* p, std::int32_t n) { return n - 12 * p->fatigue; }
std::int32_t scaled(const MatchPlayer* p, std::int32_t v) { return scale_by_ability(p, -v); }
float rate_constant() { return g_sim_rate.speed_divisor; }
// The usable length of the prediction (224 frames at 60 per second).
int usable_frames() { return std::max(prediction_length(), 1); }

// Takes a double because squared distances go past 2^24 (a distance of 4096), where a float no
// longer holds every whole number. The root is cut down to a whole unit.
std::int32_t isqrt(double v) { return static_cast<std::int32_t>(std::sqrt(v)); }

// The player's side sign and own goal line.
using match_shorthands::own_goal_x;

// What alert_rule needs to know about the running search. D is the squared distance to the
// opposing active player, filled in for kinds 2, 3, 8 and 11 and left 0 for the others, so a rule
// that reads it must serve one of those kinds. first stays 0 until a frame passes the height
// tests, so a search that runs out without one returns 0.
struct Search {
  MatchPlayer* p;
  int kind;
  std::int32_t max_height;
  bool alert;
  std::int32_t D;
  std::int32_t first = 0;
};

// Decides whether a frame already found reachable is good enough for this kind of search, or
// whether the walk goes on to a later one. It runs only for a player who has read the ball. G is
// the gap between the ball's direction and the line from player to ball point, so a small G means
// the ball is running away from him; W compares the ball's direction with his attack angle.
Step alert_rule(const Search& q, int f, std::int32_t ix, std::int32_t iy, std::int32_t iz, std::int64_t d2,
                std::int64_t r2, std::uint32_t G, std::uint32_t W) {
  const MatchPlayer* p = q.p;
  const std::int32_t s = g_ball.prediction.speed[f];
  const std::int32_t vs = g_ball.prediction.vertical_speed[f];
  // Waiting gains nothing when the ball is within its own speed-based radius or is moving away
  // from him by no more than a right angle.
  const auto simple = [&] { return d2 < r2 || G <= 64 ? Step::kAccept : Step::kNext; };
  const std::int32_t ax = std::abs(ix), az = std::abs(iz);
  const auto rule2 = [&]() -> Step {
    // Far from the halfway line, at either end, a slower ball is taken at once. A ball up to 12288
    // is also taken there if it has gone 40 rate-adjusted frames without a touch and the opponent
    // is nearer to him than the ball point, with 512 squared as slack.
    if (ax > 9561) {
      if (ax > 13381 && iy > -708 && iy < -624 && az < 995) return Step::kAccept;
      if (s <= 8192) return Step::kAccept;
      if (q.D < d2 + kOneFrameRangeSq && static_cast<float>(frames_for_sim_rate(40)) <= since_touch() && s <= 12288)
        return Step::kAccept;
    }
    // A better ability grade shortens the wait: grade 6 needs 16 frames since the last touch
    // instead of 22. The frame is then taken if the ball, 16 scaled frames on, would still be more
    // than 16 units above the bone position, so waiting would not bring it down. The search does
    // not set g_bone_world_position itself but reads what is there.
    if (static_cast<float>(frames_for_sim_rate(22 - ability_grade(p))) <= since_touch()) {
      const int later = prediction_frame(f + entry(16));
      if (g_ball.prediction.y[later] + 16.0f < g_bone_world_position.y) return Step::kAccept;
    }
    if (G <= 64 || d2 < r2 || s <= 5120) return Step::kAccept;
    // A ball coming towards him is left for later when its direction is nearly opposite to his
    // attack angle. Otherwise it is taken only within 963 units of his own goal centre, compared
    // squared to save a root.
    if (W > 104) return Step::kNext;
    const float gx = g_ball.prediction.x[f] - own_goal_x(p), gz = g_ball.prediction.z[f];
    return gx * gx + gz * gz <= kOwnGoalCentreRange * kOwnGoalCentreRange ? Step::kAccept : Step::kNext;
  };
  // Adds earlier reasons to accept before falling back on rule2: he is far from the ball now, the
  // opponent is within 2048 of him (4194304 squared), or he is near top speed with the point
  // within 2048.
  const auto rule3 = [&]() -> Step {
    if (p->ball_dist > 3072) return Step::kAccept;
    if (G < 96 && p->ball_dist > 2048) return Step::kAccept;
    if (d2 > 1638400 && q.D < 6553600) return Step::kAccept;
    if (q.D < 4194304) return Step::kAccept;
    if (p->speed > p->top_speed - 512 && d2 < 4194304) return Step::kAccept;
    return rule2();
  };
  switch (q.kind) {
    case 1: {
      // v is the speed he would need to be at the point on time. Dividing by f + 1 keeps frame 0
      // valid: 600 units at f = 29 is 20 units a frame, times the rate constant.
      const float dx = static_cast<float>(ix) - p->x, dz = static_cast<float>(iz) - p->z;
      const std::int32_t v = static_cast<std::int32_t>(
          static_cast<float>(isqrt(static_cast<double>(dx) * dx + static_cast<double>(dz) * dz)) * rate_constant() /
          static_cast<float>(f + 1));
      if (s < 4096) return Step::kAccept;
      if (p->ball_dist_sq > static_cast<std::uint32_t>(kOneFrameRangeSq) && q.first >= frames_for_sim_rate(48) &&
          v < cap(p, 4352) && s < 9216)
        return Step::kAccept;
      // The ball is coming almost straight at him, is low and is already on its way up, since
      // negative vertical speed is upward.
      if (s < 15360 && angle_gap(p->ball_angle, g_ball.m.direction) >= 120 &&
          static_cast<float>(frames_for_sim_rate(96)) <= static_cast<float>(q.first) + since_touch() &&
          iy >= scaled(p, 96) && vs < -1504)
        return Step::kAccept;
      if (vs > 12032 || vs < -12032) return Step::kAccept;
      return simple();
    }
    case 2: return rule2();
    case 3: return rule3();
    case 5:
      // A ball coming at him is left alone for the first 96 frames after a touch, a count not
      // adjusted to the simulation rate. After that it is taken if low and more than 384 away, or
      // if slow and no higher than 384.
      if (d2 < r2 || G <= 64) return Step::kAccept;
      if (since_touch() < 96.0f) return Step::kNext;
      if (d2 > 147456 && iy >= scaled(p, 336)) return Step::kAccept;
      if (s >= 4096) return Step::kNext;
      return iy >= -384 ? Step::kAccept : Step::kNext;
    case 8:
      // Kinds 8 and 9 accept nothing in the middle of the pitch, so their search runs on until the
      // ball is beyond 9561 towards either end.
      if (ax < 9561) return Step::kNext;
      return rule3();
    case 9:
      if (ax < 9561) return Step::kNext;
      if (s < 8192) return Step::kAccept;
      if (vs > 12032 || vs < -12032) return Step::kAccept;
      return simple();
    default:
      return Step::kAccept;
  }
}

}  // namespace

// The reach peaks at 192 when player and ball run at right angles (gap 64) and falls off on both
// sides: gap 32 gives 128, gap 0 gives 64, gap 80 gives 160.
std::int32_t turn_rate_for_angle_gap(const MatchPlayer* p, std::uint32_t gap) {
  if (g_ball_play.touch_ids[0] == p->id && p->action_state == kActKeeperComeOut && gap <= 32) return 256;
  if (gap >= 96) return 64;
  const std::int32_t off = static_cast<std::int32_t>(gap) - 64;
  return (96 - (off < 0 ? -off : off)) * 2;
}

std::int32_t find_ball_meeting_frame(MatchPlayer* p, std::int32_t speed, int kind, std::int32_t extra_reach,
                                     std::int32_t max_height) {
  const BallPrediction& bp = g_ball.prediction;
  const int N = usable_frames();
  // 1. The least speed he is credited with.
  const std::int32_t minimum = (p->action_state == kActMoveToTarget || p->action_state == kActContactReaction) ? 2048 : cap(p, 5376);
  speed = std::max(speed, minimum);
  // Distance covered per frame. It must be at least 1 because the line exits divide by it.
  const std::int32_t step_len = std::max<std::int32_t>(static_cast<std::int32_t>(static_cast<float>(speed) / rate_constant()), 1);
  // 2. The cursor.
  g_ball.target_height = 0;
  std::int32_t count = 1;
  g_ball.target_frame = 1;
  // 3. The first step.
  const std::int32_t m = isqrt(static_cast<double>(p->ball_dist_sq)) / 256 + 1;
  // The first stride grows with the distance: 1536 units gives m = 7. It is kept at 1 or more so
  // that the loop advances.
  std::int32_t step = std::max(entry(m), 1);
  // 4. Alertness.
  Search q{p, kind, max_height, false, 0};
  PlayerBallView* view = player_ball_view(p);
  std::int32_t H;
  // Reading the ball is remembered in his view, so later searches skip the check while the flag
  // stays set. Until he has read it, the caller's height limit gives way to one built from his
  // reading ability on a base of -739.
  if ((view && view->alert == 1) || ball_read_check(p)) {
    q.alert = true;
    if (view) view->alert = 1;
    H = max_height;
  } else {
    H = static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*p), kReadingWord, kReadingBit), 50)) - 739;
  }
  // 5. The low-ball height and the opponent's distance.
  const std::int32_t low = scale_by_ability(p, -384);
  if (kind == 2 || kind == 3 || kind == 8 || kind == 11)
    q.D = static_cast<std::int32_t>(std::min<std::uint32_t>(dist_sq_to_opposing_active(p), 0x7fffffffu));
  const bool out_of_possession = g_ball_play.out_of_possession[p->team & 1] != 0;
  const float t = since_touch();
  const std::uint16_t lock = g_ball.arrival_frames;
  // count stays f + 1 all the way. A frame skipped before the step is recomputed below moves on by
  // the previous step.
  for (int f = 0; f < N; f += step, count += step) {
    // The cursor is written before any test, so whichever return is taken leaves it on the frame
    // just examined. target_frame is a byte and stops at 255, while target_index keeps the real
    // index.
    g_ball.target_frame = static_cast<std::uint8_t>(std::min(count, 255));
    g_ball.target_index = f;
    g_ball.sim.x = bp.x[f];
    g_ball.sim.y = bp.y[f];
    g_ball.sim.z = bp.z[f];
    const std::uint16_t to_point = angle_to_point(p->x, p->z, bp.x[f], bp.z[f]);
    // a. The kind's own pre-test.
    if (kind == 6 || kind == 32 || kind == 34) {
      bool next = false;
      bool kind6 = kind == 6;
      // Kind 32 skips a ball he cannot keep pace with. From frame 32 on, a ball slower than 5376
      // goes straight to the common tests; otherwise a high rising ball is skipped, and the kind 6
      // test applies only while his side has possession.
      if (kind == 32) {
        if (bp.speed[f] > p->top_speed + 512) continue;
        if (!(f >= 32 && bp.speed[f] < 5376)) {
          if (static_cast<float>(scaled(p, 160)) > bp.y[f] && bp.vertical_speed[f] < -1504) continue;
          kind6 = !out_of_possession;
        }
      }
      if (kind6) {
        // Frames more than 32 scaled frames ahead of the ball's arrival are too early. Later ones,
        // until the step reaches the arrival, count only if they lie almost exactly along his
        // attack angle.
        if (lock > entry(32) + f) next = true;
        else if (f + step < lock && angle_gap(p->attack_angle, to_point) > 3) next = true;
      }
      if (kind == 34 && (angle_gap(p->attack_angle, to_point) >= 16 || lock > f + step)) next = true;
      if (next) continue;
    }
    if (kind == 10 && angle_gap(g_ball.m.direction, to_point) > 32 && lock > f + step) continue;
    // Keeps points within 45 degrees of his facing, or well behind him as seen along his attack
    // angle.
    if (kind == 11 && angle_gap(p->attack_angle, to_point) < 96 && angle_gap(p->facing, to_point) >= 32) continue;
    // b. Line exits.
    const std::int32_t ix = static_cast<std::int32_t>(bp.x[f]);
    const std::int32_t iy = static_cast<std::int32_t>(bp.y[f]);
    const std::int32_t iz = static_cast<std::int32_t>(bp.z[f]);
    const std::int32_t ax = std::abs(ix), az = std::abs(iz);
    const bool exit2 = kind == 2 && ax >= 13209 && az <= 960 && (iy > -704 || ax >= 13273);
    // The ball must now be at least 32 units inside the line, so one already lying on the edge
    // does not end every search at its first frame.
    const bool goal_line = std::fabs(g_ball.m.x) <= kGoalLineX - 32.0f && static_cast<float>(ax) >= kGoalLineX;
    const bool touch_line = std::fabs(g_ball.m.z) <= kTouchLineZ - 32.0f && static_cast<float>(az) >= kTouchLineZ;
    if (exit2 || goal_line || touch_line) {
      if (g_ball.target_height == 0) g_ball.target_height = iy;
      const float dx = bp.x[f] - p->x, dz = bp.z[f] - p->z;
      // His own running time to the crossing point, not the ball's: 1000 units at 40 a frame gives
      // 25. Both the return value and target_frame carry it here.
      std::int32_t frames = isqrt(static_cast<double>(dx) * dx + static_cast<double>(dz) * dz) / step_len;
      frames = std::min(frames, N - 1);
      g_ball.target_frame = static_cast<std::uint8_t>(std::min(frames, 255));
      return frames;
    }
    // c. The direction gap.
    std::uint32_t G = 0;
    // G stays 0 for a plain search by an alert player unless the ball is loose and freshly
    // touched, which switches off the direction tests further down for him.
    if (kind != 0 || !q.alert || (g_ball_play.ball_owner == 0 && t <= static_cast<float>(entry(16))))
      G = angle_gap(bp.direction[f], to_point);
    if (t <= static_cast<float>(entry(32)) && out_of_possession && p->speed > cap(p, 4352) &&
        angle_gap(p->move_angle, g_ball.m.direction) <= 48) {
      // Already running with the ball at speed, he passes over points 45 to 90 degrees off his
      // run, which would need a sharp turn.
      const std::uint32_t sg = angle_gap(p->run_base_angle, to_point);
      if (sg >= 32 && sg <= 64) continue;
    }
    // d. The step shrinks as the ball comes near.
    const std::int64_t dx = ix - static_cast<std::int32_t>(p->x), dz = iz - static_cast<std::int32_t>(p->z);
    const std::int64_t d2 = dx * dx + dz * dz;
    // Close in, single frames are examined so that the first good one is not jumped over. Further
    // out the stride follows the distance: 1280 units gives entry(5).
    if (d2 < kOneFrameRangeSq) {
      step = 1;
    } else {
      step = std::max(entry(isqrt(static_cast<double>(d2)) / 256), 1);
    }
    // e. Height.
    if (iy < H) continue;
    // f. Reach.
    const std::uint32_t W = angle_gap(bp.direction[f], p->attack_angle);
    // At step_len 20, frame 30 and extra reach 32 he reaches 632 units. On frame 0 only the extra
    // reach counts.
    std::int64_t reach = extra_reach + static_cast<std::int64_t>(f) * step_len;
    if ((kind == 4 || kind == 7 || kind == 11) && t >= static_cast<float>(entry(16)) && W >= 40 && W <= 88 &&
        bp.speed[f] > 8192 && G > 16 && G < 68)
      reach = static_cast<std::int64_t>(f) * step_len + 896;
    // g. A high ball still rising fast.
    if (kind == 2 && iy < max_height + 128 && bp.vertical_speed[f] < -3008) continue;
    // h. The first playable frame.
    if (q.first == 0) q.first = f;
    // i. Crossing balls.
    if (!q.alert && kind != 35 && G >= 68 && d2 > 2304 && (t <= static_cast<float>(entry(24)) || iy < low / 2))
      continue;
    // j. Reached?
    if (d2 > reach * reach) continue;
    if (g_ball.target_height == 0) g_ball.target_height = iy;
    if (kind == 35 || kind == 10) return q.first;
    // k. A loose ball.
    if (g_ball_play.ball_owner == 0) {
      // A ball nearly at rest on the ground will not come any nearer, so it is taken without the
      // kind's rule.
      if (kind != 8 && bp.speed[f] <= 2048 && iy >= -56 && bp.vertical_speed[f] < 1504) return q.first;
      if (G > 64 && g_ball.m.speed > 5120 && t <= static_cast<float>(entry(24)) && kind != 2 && kind != 3) continue;
    }
    // l. The acceptance rule.
    const std::int64_t rs = bp.speed[f] / 256;
    const std::int64_t r2 = rs * rs;
    if (!q.alert) {
      if (d2 < r2 || G <= 64) return q.first;
      continue;
    }
    if (alert_rule(q, f, ix, iy, iz, d2, r2, G, W) == Step::kAccept) return q.first;
  }
  // No frame was accepted. target_frame becomes the end of the prediction, while the position and
  // index stay on the last frame examined.
  g_ball.target_frame = static_cast<std::uint8_t>(std::min(N - 1, 255));
  return q.first;
}

// Turns the player's situation into a speed and an extra reach, then runs a kind 0 search. The
// speed is only a request, because the search raises it to its own floor. The result is copied
// into his view on refresh, or whenever he is moving to a target.
void plan_ball_meeting(MatchPlayer* p, std::int32_t max_height, int refresh) {
  std::int32_t speed;
  std::int32_t extra;
  if (g_ball_play.ball_owner == p->id) {
    speed = p->top_speed;
    extra = 256;
  } else {
    extra = 32;
    if (g_ball_play.ball_owner == 0)
      extra = turn_rate_for_angle_gap(p, angle_gap(p->move_angle, g_ball.m.direction));
    if (g_active_player_pair[p->side & 1].active == p->id)
      if (PlayerBallView* v = player_ball_view(p)) v->state = 2;
    const MotionPlayer* mp = motion_player_of(*p);
    const std::uint16_t motion = mp ? mp->motion_id : 0;
    if (motion == 916) {
      speed = 1024;
      extra = 0;
    } else if (motion == 924) {
      // Worth 2048 when he faces the ball and 1024 with his back to it.
      speed = (256 - static_cast<std::int32_t>(angle_gap(p->facing, p->ball_angle))) * 8;
      extra = 0;
    } else if (p->action_state == kActMoveToTarget) {
      // Running against the ball's direction costs speed: a gap of 64 takes 256 off 6912 before
      // fatigue.
      speed = cap(p, 6912 - 4 * static_cast<std::int32_t>(angle_gap(p->move_angle, g_ball.m.direction)));
    } else if (player_can_act(p)) {
      speed = p->top_speed * 97 / 100;
    } else {
      speed = cap(p, 4352 - 8 * static_cast<std::int32_t>(angle_gap(p->facing, p->ball_angle)));
      extra = 16;
    }
  }
  find_ball_meeting_frame(p, speed, 0, extra, max_height);
  if (refresh || p->action_state == kActMoveToTarget) refresh_player_ball_view(p);
}

void replan_ball_meeting(MatchPlayer* p) {
  if (load_player_ball_view(p, p)) return;
  plan_ball_meeting(p, scaled(p, 420), 1);
}

void replan_ball_meeting_at_height(MatchPlayer* p, std::int32_t max_height) {
  // Within 288 units the stored view is not even loaded, so the search is made afresh.
  if (p->ball_dist > 288 && load_player_ball_view(p, p)) return;
  plan_ball_meeting(p, max_height, 1);
}

void replan_ball_meeting_near(MatchPlayer* p) { replan_ball_meeting_at_height(p, scaled(p, 420)); }

void replan_ball_meeting_by_goal(MatchPlayer* p) {
  if (p->ball_dist > 288 && load_player_ball_view(p, p)) return;
  // Within 4096 of his own goal he may go for higher balls, 544 instead of 420.
  plan_ball_meeting(p, p->own_goal_dist_sq <= kNearOwnGoalSq ? scaled(p, 544) : scaled(p, 420), 0);
}

namespace {
// The movement code's interception frames plan with this when a player has
// no stored view.
const bool kPlanByGoalInstalled = (install_meeting_plan_by_goal(replan_ball_meeting_by_goal), true);
}  // namespace

std::int32_t opponent_meeting_frame(MatchPlayer* p) {
  const std::uint8_t id = g_active_player_pair[(p->side & 1) ^ 1].active;
  if (!player_id_valid_in_mode(id) || !is_player_id(id)) return kNoMeeting;
  // Only target_frame is put back afterwards. The position, index and height a search writes here
  // stay the opponent's, so a caller that needs its own must save them first.
  const std::uint8_t saved = g_ball.target_frame;
  MatchPlayer& o = player_by_id(id);
  if (!load_player_ball_view(&o, p)) find_ball_meeting_frame(&o, o.top_speed, 0, 96, scaled(p, 420));
  const std::int32_t frames = g_ball.target_frame;
  g_ball.target_frame = saved;
  return frames;
}

void shift_contact_point_sideways(const MatchPlayer* p, std::uint16_t motion, std::uint16_t angle,
                                  std::uint8_t mirror) {
  if (player_ball_approach_state(p) != 4 || (p->meet_choice & 1) == 0) return;
  // Turns the angle a quarter turn to one side: from angle 0 a mirrored motion gives 0x4000, an
  // unmirrored one 0xC000. Motion 684 swaps the two. The 16-bit casts let the sum wrap round the
  // circle.
  std::uint16_t a = static_cast<std::uint16_t>(angle + 0x4000);
  if (!mirror) a = static_cast<std::uint16_t>(a - 0x8000);
  if (motion == 684) a = static_cast<std::uint16_t>(a - 0x8000);
  g_bone_world_position.x += static_cast<float>(dir_step_x(a, 16));
  g_bone_world_position.z += static_cast<float>(dir_step_z(a, 16));
}

MotionRunAim motion_run_to_ball_point(MatchPlayer* p, std::uint16_t motion, std::uint16_t angle, std::uint8_t mirror,
                                      float motion_frame, int c, float rate) {
  // Keeps the index inside the prediction whatever frame the caller passes.
  c = std::clamp(c, 0, usable_frames() - 1);
  const MotionPlayer* mp = motion_player_of(*p);
  const float key = mp ? static_cast<float>(frames_to_motion_key_frame(motion, rate)) : 0.0f;
  motion_contact_point(p, motion, static_cast<int>(motion_frame), angle, mirror);
  shift_contact_point_sideways(p, motion, angle, mirror);
  const float bx = g_ball.prediction.x[c], bz = g_ball.prediction.z[c];
  const float dx = bx - g_bone_world_position.x, dz = bz - g_bone_world_position.z;
  const std::int32_t travel =
      std::max(motion_travel_to_key_frame(motion, motion_frame, motion_frame + key, rate), 1);
  MotionRunAim r;
  // Scales the run by how far the motion itself travels up to its key frame: with travel 128 and
  // 64 units to cover, the speed is half of the rate constant times 256. Travel is at least 1, so
  // the division holds.
  r.speed = static_cast<std::int32_t>(static_cast<float>(isqrt(static_cast<double>(dx) * dx + static_cast<double>(dz) * dz)) *
                                      rate_constant() * 256.0f / static_cast<float>(travel));
  r.direction = angle_to_point(g_bone_world_position.x, g_bone_world_position.z, bx, bz);
  return r;
}

std::int32_t aim_motion_at_ball_point(MatchPlayer* p, std::uint16_t angle, int contact_kind, int c,
                                      std::int32_t margin) {
  MotionPlayer* mp = motion_player_of(*p);
  const std::uint16_t motion = mp ? mp->motion_id : 0;
  const std::uint8_t mirror = mp ? mp->mirror : 0;
  // A motion that carries the player gets its speed from its own travel. The step runs after the
  // speed is stored and before the new direction is.
  if (motion_is_moving(motion)) {
    const MotionRunAim r = motion_run_to_ball_point(p, motion, angle, mirror, mp ? mp->frame : 0.0f, c,
                                                    mp ? mp->rate : 1.0f);
    g_ball_play.out_of_possession[p->team & 1] = 0;
    p->collision_class = 0;
    p->move_speed = r.speed;
    player_motion_step(p);
    p->move_angle = r.direction;
    return r.speed;
  }
  // The controller plays the ball on first, since the prediction read below has to describe the
  // path after that touch. Upward speed is negative, so the factor flips the sign: -1504 gives a
  // lift of about 8.
  if (g_ball_play.ball_controller == p->id) {
    kick_ball(p, p->facing, g_ball.m.speed, static_cast<std::int32_t>(g_ball.m.vertical_speed * -0.005319149f));
    g_ball_play.ball_owner = p->id;
    simulate_ball_frames(entry(24));
  }
  g_ball_play.out_of_possession[p->team & 1] = 0;
  p->collision_class = 0;
  motion_contact_point(p, motion, contact_kind, angle, mirror);
  shift_contact_point_sideways(p, motion, angle, mirror);
  c = std::clamp(c, 0, usable_frames() - 1);
  const float bx = g_ball.prediction.x[c], bz = g_ball.prediction.z[c];
  p->move_angle = angle_to_point(g_bone_world_position.x, g_bone_world_position.z, bx, bz);
  const float dx = bx - g_bone_world_position.x, dz = bz - g_bone_world_position.z;
  const std::int32_t dist = isqrt(static_cast<double>(dx) * dx + static_cast<double>(dz) * dz);
  // Inside the margin he stops, and the return value is the distance left, not a speed. A negative
  // margin skips this and lengthens the run instead.
  if (margin >= 0 && dist < margin) {
    p->speed = 0;
    p->move_speed = 0;
    return dist;
  }
  // 600 units with a margin of 100 at c = 24 leaves 500 over 25 frames, or 20 a frame times the
  // rate constant.
  const std::int32_t v = static_cast<std::int32_t>(static_cast<float>(dist - margin) * rate_constant() /
                                                   static_cast<float>(c + 1));
  p->speed = v;
  p->move_speed = v;
  return v;
}
