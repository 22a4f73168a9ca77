/*
 * Helpers that scripted scenes call to stage and steer single figures: turning them, looping and
 * settling their motions, picking nearby players, choosing gaits, placing one figure beside
 * another, showing model parts and holding the ball. They keep no state of their own; results go
 * into the MatchPlayer record, its motion player, the ball or the part masks in g_stoppage_scene.
 * Placing reads the mirror flag of the figure's current motion, so that motion has to be set
 * first. The gait choices read target_x and target_z, so these have to be current too.
 */
#include "match/scenes/scene_functions.h"

#include <cmath>
#include <cstdlib>

#include "graphics/characters/character_model.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/team_data.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_hold.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/gait_requests.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_script_figures.h"
#include "match/setpieces/restart_places.h"
#include "platform/math_constants.h"

using match_shorthands::a16;
using namespace scene_fields;

namespace {

constexpr std::uint32_t kNear100Degrees = 18204;  // 100 degrees (18204.4)
// Angle units per degree: a full turn is 65536, and 65536 / 360 = 182.04.
constexpr float kDegree = 182.04445f;
constexpr float kKeeperHomeX = 12185.0f;
// A bystander at a foul takes a scene part only while he walks to his place,
// stands there or walks to the referee; a player of a player-down scene
// only once he has got up.
constexpr std::uint16_t kFirstWatchSub = 10, kLastWatchSub = 12, kLastDownSub = 1;

// Pairs the kind a caller asks for with a point in the motion. A kind has its meaning only within
// one table: 30 is 5882 at a foul but 8529 in a goal walk.
struct KeyPoint {
  std::uint8_t kind;
  std::uint16_t ratio;
};
// Key points of the scene motions at a foul, any motion.
constexpr KeyPoint kFoulKeys[] = {{6, 0},     {8, 9705},  {10, 9411}, {15, 9411}, {33, 9411}, {51, 9411},
                                  {23, 7352}, {24, 4705}, {49, 4705}, {25, 2058}, {30, 5882}, {48, 5000}};
// At a goal, walking (908 or 1166).
constexpr KeyPoint kGoalWalkKeys[] = {{7, 0},     {12, 9705}, {13, 9411}, {55, 9411}, {18, 4705},
                                      {53, 4705}, {30, 8529}, {41, 7352}, {42, 2058}, {52, 5000}};
constexpr KeyPoint kShootoutStep2[] = {{1, 7352}, {2, 2058}};
constexpr KeyPoint kShootoutStep7[] = {{28, 0}, {29, 7500}, {30, 1250}, {31, 8750}};
// Applies only while the figure plays 908 or 1166; the tables for steps 2 and 7 are used with any
// motion.
constexpr KeyPoint kShootoutWalk[] = {{5, 0},     {34, 0},    {16, 9411}, {26, 9411}, {33, 9411},
                                      {20, 7352}, {25, 2058}, {35, 5000}};

// Gives -1 for a kind that is not listed, because 0 is a real ratio (kind 6 at a foul).
template <std::size_t N>
int key_ratio(const KeyPoint (&table)[N], int kind) {
  for (const KeyPoint& k : table)
    if (k.kind == kind) return k.ratio;
  return -1;
}

// May be null; each caller here checks before use.
MotionPlayer* mp_of(PlayerTableEntry e) { return motion_player_of(*e.player); }

}  // namespace

// Spreads the turn over the given frames: a distance of 16384 over 8 frames gives a step of 2048.
// Zero frames count as one, which avoids dividing by zero. The division drops the remainder, so
// the steps together can fall a few units short of the angle.
std::uint16_t set_turn_speed_toward(PlayerTableEntry e, std::uint16_t angle, int frames) {
  const int n = frames == 0 ? 1 : frames;
  e.player->turn_step = static_cast<std::uint16_t>(static_cast<std::int32_t>(angle_distance(e.player->facing, angle)) / n);
  return e.player->turn_step;
}

bool facing_near_target(PlayerTableEntry e) {
  return angle_distance(e.player->facing, target_facing(e.player)) < kNear100Degrees;
}

// Compares half circles, not how closely he faces the other: s is 1 when the bearing to the other
// lies 0 to 0x8000 units below his move direction, t the same for the other's move direction. An
// invalid id gives 0.
int faces_other_player(PlayerTableEntry e, std::uint8_t other) {
  if (!is_player_id(other)) return 0;
  const MatchPlayer* p = e.player;
  const MatchPlayer& o = g_match_players.slots[player_slot(other)];
  const int s = a16(p->move_angle - p->bearings[player_slot(other)]) <= 0x8000 ? 1 : 0;
  if (o.speed == 0) return 1 - s;
  const int t = a16(p->move_angle - o.move_angle) <= 0x8000 ? 1 : 0;
  // Worked through its four cases this equals 1 - t, so for a moving player the bearing drops out
  // and the two move directions decide.
  return s == t ? 1 - s : s;
}

// A figure without a motion player is read as motion 0 and so counts as standing.
bool is_standing_motion(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  const std::uint16_t m = mp ? mp->motion_id : 0;
  return m == 0 || m == 302 || m == 423 || m == 447;
}

// Picks the mirrored motion by the shorter way round: facing 0x5000 with target 0x4000 differs by
// 0x1000 and mirrors, the reverse wraps to 0xf000 and does not. With equal facings the flag stays
// as it was.
void mirror_toward_target_facing(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp || p->facing == target_facing(p)) return;
  mp->mirror = a16(p->facing - target_facing(p)) <= 0x8000 ? 1 : 0;
}

// Sends the motion back to its window start each time it reaches the window end, and uses up one
// repeat per jump. A countdown of 3 gives three jumps; at 0 the motion runs on past the window.
// With count_endless even 255 is counted down, and from 254 on it is an ordinary count.
void loop_motion_by_countdown(MatchPlayer* p, bool count_endless) {
  MotionPlayer* mp = motion_player_of(*p);
  std::uint8_t& c = reaction_countdown(p);
  if (!mp || c == 0) return;
  const MotionRecord* r = motion_record(mp->motion_id);
  // The record stores the window in units of two frames, hence the doubling; an empty window never
  // loops.
  const float lo = 2.0f * record_window_start_half(r), hi = 2.0f * record_window_end_half(r);
  if (hi <= lo || mp->frame < hi) return;
  mp->frame = lo;
  if (c != kCountdownEndless || count_endless) c = static_cast<std::uint8_t>(c - 1);
}

// Moves a finished scene motion on to its follow-up. Where that would be 908, 1166 takes its place
// at the same follow position, blended in. The record is fetched before the change because the
// position belongs to the motion being left.
void settle_scene_motion(PlayerTableEntry e) {
  MotionPlayer* mp = mp_of(e);
  if (!mp) return;
  const MotionRecord* r = motion_record(mp->motion_id);
  const std::uint16_t follow = record_follow_motion(r);
  if (follow == 908) {
    set_motion_at_ratio(mp, 1166, record_follow_position(r));
    reblend_motion(mp, 8);
  } else {
    play_next_motion(mp);
  }
  // Checked after both branches, so that a figure left with motion 0 or 423 goes into 1161
  // instead.
  if (mp->motion_id == 0 || mp->motion_id == 423) set_motion(mp, 1161, 0);
}

// Chooses the ratio by situation, step and motion, then asks whether the motion is at that point.
// A kind with no entry for the present case leaves -1 and gives false.
bool motion_at_key_point(PlayerTableEntry e, int kind) {
  const MotionPlayer* mp = mp_of(e);
  if (!mp) return false;
  const std::uint16_t m = mp->motion_id;
  const bool walking = m == 908 || m == 1166;
  int ratio = -1;
  switch (get_game_state(1)) {
    case kSituationFoul: ratio = key_ratio(kFoulKeys, kind); break;
    case kSituationGoal:
      if (walking) ratio = key_ratio(kGoalWalkKeys, kind);
      else if (m == 1167 && kind == 4) ratio = 7647;
      break;
    case kSituationShootout:
      if (get_game_state(2) == 2) ratio = key_ratio(kShootoutStep2, kind);
      else if (get_game_state(2) == 7) ratio = key_ratio(kShootoutStep7, kind);
      else if (walking) ratio = key_ratio(kShootoutWalk, kind);
      break;
    case kSituationPlayerDownScene:
      if (kind == 2) ratio = 4705;
      break;
    default: break;
  }
  return ratio >= 0 && motion_at_ratio(mp, ratio);
}

// Matches the reaction code of the controls, not the player's role field; entry 0 is left out.
int count_players_with_role(std::uint8_t code) {
  int n = 0;
  for (int i = 1; i <= 22; ++i) n += g_player_controls.controls[i].reaction_code == code ? 1 : 0;
  return n;
}

// Looks at his own side's near list only, at no more than 11 entries, and stops at the first id
// that is not a player.
bool neighbour_plays_motion(PlayerTableEntry e, std::uint16_t motion, int n) {
  const MatchPlayer* p = e.player;
  for (int i = 0; i < n && i < 11; ++i) {
    const std::uint8_t id = p->near_ids[p->side & 1][i];
    if (!is_player_id(id)) break;
    const MotionPlayer* mp = motion_player_of(g_match_players.slots[player_slot(id)]);
    if (mp && mp->motion_id == motion) return true;
  }
  return false;
}

// Returns the first listed player within 2048 units (11.25 degrees) of the angle and closer than
// d, or 0 for none. Stopping at the first distance beyond the limit relies on near_ids being
// sorted nearest first.
std::uint8_t neighbour_in_direction(PlayerTableEntry e, std::uint16_t angle, std::int32_t d, int side) {
  const MatchPlayer* p = e.player;
  const std::uint32_t limit = static_cast<std::uint32_t>(d) * static_cast<std::uint32_t>(d);
  for (std::uint8_t id : p->near_ids[side & 1]) {
    if (!is_player_id(id)) break;
    const int slot = player_slot(id);
    if (p->dist_sq[slot] >= limit) break;
    if (angle_distance(p->bearings[slot], angle) < 2048) return id;
  }
  return 0;
}

// Walks the side's near list and returns the first player whom the situation's rules admit. Inside
// the switch, continue goes on to the next id of the list.
std::uint8_t pick_side_player_for_scene(PlayerTableEntry e, int side) {
  const MatchPlayer* p = e.player;
  const std::uint8_t situation = get_game_state(1);
  for (std::uint8_t id : p->near_ids[side & 1]) {
    if (!is_player_id(id)) break;
    const MatchPlayer& o = g_match_players.slots[player_slot(id)];
    const SquadPlayer& q = squad_player_of(o);
    // Used only in the player-down situations; a foul goes by role and action state instead.
    const bool fit = q.on_sheet && !q.blocked;
    switch (situation) {
      case kSituationFoul:
        if (o.role == 0 || o.action_state == kActSceneSlot50 || o.action_state == kActPlayerDown) continue;
        if (o.action_state == kActSceneRunWithBall && (o.sub_state < kFirstWatchSub || o.sub_state > kLastWatchSub)) continue;
        return id;
      case kSituationPlayerDownScene:
      case kSituationPlayersDown: {
        const std::uint8_t own = situation == kSituationPlayerDownScene ? 77 : 78;
        // The player down heads his own side's list; he does not attend himself.
        if (o.id == p->id || (o.action_state == own && o.sub_state <= kLastDownSub)) continue;
        if (fit) return id;
        continue;
      }
      default: return id;
    }
  }
  // The list gave nobody, so the side's first id is returned without the tests above; the result
  // is therefore never 0.
  return (side & 1) ? 12 : 1;
}

// The keeper gets a fixed point on the centre line, x = -12185 for side 0 and +12185 for side 1;
// others get their formation place.
void formation_home_point(PlayerTableEntry e, float& x, float& z) {
  const MatchPlayer* p = e.player;
  const float sign = (p->side & 1) == 0 ? 1.0f : -1.0f;
  if (p->role == 0) {
    x = -kKeeperHomeX * sign;
    z = 0.0f;
    return;
  }
  formation_place(p, x, z);
}

// Starts from the other player's requested gait and raises it with the distance still to go:
// unchanged within about 128 units, one step up below 384, two below 768, and 6 beyond. With the
// other at gait 2 and 500 units to go, the request is 4.
void match_gait_to_player(PlayerTableEntry e, const MatchPlayer* o) {
  const int g = player_entry(const_cast<MatchPlayer*>(o)).control->request.gait;
  const MatchPlayer* p = e.player;
  const float dx = p->target_x - p->x, dz = p->target_z - p->z;
  const float q = dx * dx + dz * dz;
  constexpr int kOneUp[] = {0, 2, 3, 4, 5, 6, 6};
  constexpr int kTwoUp[] = {0, 3, 4, 5, 6, 6, 6};
  const int k = g >= 0 && g <= 6 ? g : 6;
  if (q <= 16383.0f) request_motion(e, static_cast<std::uint8_t>(g));
  else if (q < 147456.0f) {
    // While the other stands, no new request is made at middle distances, so the present gait goes
    // on.
    if (g != 0) request_motion(e, static_cast<std::uint8_t>(kOneUp[k]));
  } else if (q < 589824.0f) {
    if (g != 0) request_motion(e, static_cast<std::uint8_t>(kTwoUp[k]));
  } else {
    request_motion(e, 6);
  }
}

// Picks the gait whose way in n frames best fits the distance to the target, and keeps g if it
// already fits. Reaches and distance are compared as squares, which saves the root.
int gait_to_arrive_in(PlayerTableEntry e, int n, int g) {
  const double r = match_shorthands::fps() * 256.0 / 60.0;
  auto reach = [&](int gait) -> double {
    if (gait < 1 || gait > 6) return gait;
    const double d = n * static_cast<double>(gait_speed(gait)) / r;
    return d * d;
  };
  const MatchPlayer* p = e.player;
  const double dx = p->target_x - p->x, dz = p->target_z - p->z;
  const double q = dx * dx + dz * dz;
  const double rg = reach(g);
  // The margin of 65536 is added to the square, so it shrinks as a distance: 256 units at reach 0,
  // but only about 32 at reach 1000.
  if (q <= rg + 65536.0 && q >= rg) return g;
  if (q < rg && q <= reach(6)) {
    // Too fast: the quickest gait that still falls short of the target, at least 1.
    for (int k = 5; k >= 2; --k)
      if (reach(k) < q) return k;
    return 1;
  }
  if (q > rg + 65536.0) {
    // Too slow: the slowest gait that gets past the target, at most 6.
    for (int k = 1; k <= 5; ++k)
      if (reach(k) > q) return k;
    return 6;
  }
  return 6;
}

// Turns a local offset by the facing and adds the origin. Facing 0xc000 is the zero angle, where x
// and z pass through unchanged; at facing 0, or 90 degrees, an offset z goes along +x. The angle
// is cut to whole degrees.
void turn_offset_with_facing(const MatchPlayer* o, float x, float z, float ox, float oz, float out[2]) {
  const std::uint16_t g = o->facing;
  const std::int32_t h = static_cast<std::int32_t>(angle_distance(0xc000, g));
  std::int32_t deg = h * 360 / 65536;
  // The distance has no sign, so the half circle between 0x4000 and 0xc000 gets its minus here.
  if (!(g <= 0x4000 || g >= 0xc000)) deg = -deg;
  const float th = static_cast<float>(deg) * kDegreesToRadians;
  const float c = std::cos(th), s = std::sin(th);
  out[0] = x * c + z * s + ox;
  out[1] = z * c - x * s + oz;
}

// Places the figure a across and b ahead (in hundreds of pitch units) of the other player or of
// his target, turned t degrees from his facing. A mirrored motion flips both a and t, so the pair
// still fits together: t = 90 adds 16384 units, or takes them off when mirrored.
void place_relative_to_player(PlayerTableEntry e, const MatchPlayer* o, float a, float b, float t, int from_target) {
  MatchPlayer* p = e.player;
  const MotionPlayer* mp = mp_of(e);
  const bool mirrored = mp && mp->mirror;
  if (mirrored) t = -t;
  p->facing = a16(static_cast<std::int32_t>(o->facing) + static_cast<std::int32_t>(t * kDegree));
  p->move_angle = p->facing;
  const float x = (mirrored ? -a : a) * 100.0f, z = b * 100.0f;
  const float ox = from_target ? o->target_x : o->x, oz = from_target ? o->target_z : o->z;
  float at[2];
  turn_offset_with_facing(o, x, z, ox, oz, at);
  p->x = at[0];
  p->z = at[1];
}

// Dividing by the rate turns motion frames into match frames: at rate 0.5, 10 motion frames last
// 20. At 60 fps the divisor is 256, so speed 2560 then covers 200 units. A missing or zero rate
// counts as 1.
double distance_covered_in(PlayerTableEntry e, double frames) {
  const MotionPlayer* mp = mp_of(e);
  const float rate = mp && mp->rate > 0.0f ? mp->rate : 1.0f;
  return frames / rate * e.player->speed / (match_shorthands::fps() * 256.0 / 60.0);
}

// Sets him back by the way he covers in these frames, so that at steady speed and direction he is
// on his present spot when they are over. Speed, rate and move_angle must be set before.
void back_off_along_move(PlayerTableEntry e, double frames) {
  MatchPlayer* p = e.player;
  const double way = distance_covered_in(e, frames);
  p->x -= static_cast<float>(dir_step_x(p->move_angle, static_cast<std::int32_t>(way)));
  p->z -= static_cast<float>(dir_step_z(p->move_angle, static_cast<std::int32_t>(way)));
}

void place_camera_target_near(PlayerTableEntry e, float a, float height, float b) {
  const MatchPlayer* p = e.player;
  const MotionPlayer* mp = mp_of(e);
  const float x = (mp && mp->mirror ? -a : a) * 100.0f, z = b * 100.0f;
  float at[2];
  turn_offset_with_facing(p, x, z, p->x, p->z, at);
  // Height is negated because up is negative y here: 1.8 becomes -180.
  match_output().scene_camera_target(at[0], -100.0f * height, at[1]);
}

std::uint32_t model_parts_shown(std::uint8_t id) {
  return id < kPlayerControls ? g_stoppage_scene.model_parts[id] : 0;
}

// Reads the same six bits as model_height, so the result is the difference between the two model
// heights.
int squad_field_gap(PlayerTableEntry e, const MatchPlayer* other) {
  const auto field = [](const MatchPlayer& p) { return static_cast<int>(squad_ability_bits(squad_player_of(p), 9, 14, 6)); };
  return std::abs(field(*e.player) - field(*other));
}

// Keeps the mask in the scene record and the figure's model in step. The mask is changed even if
// the figure has no model slot; parts end at 31 because the mask has 32 bits.
void show_model_part(PlayerTableEntry e, int part, int on) {
  const int id = e.player->id;
  if (id < 0 || id >= kPlayerControls || part < 0 || part > 31) return;
  std::uint32_t& mask = g_stoppage_scene.model_parts[id];
  if (on) mask |= 1u << part;
  else mask &= ~(1u << part);
  // The figure's model shows what the scene record says.
  const int slot = e.player->motion_slot;
  if (slot >= 0 && slot < kPlayerModels) model_set_part_flags(charmodel_of(slot), part, on);
}

void show_model_part_by_kind(PlayerTableEntry e, int kind, int on) {
  const int part = kind == 1 ? 3 : kind == 2 ? 2 : kind == 3 ? 1 : 4;
  show_model_part(e, part, on);
}
void show_model_part_9(PlayerTableEntry e, int on) { show_model_part(e, 9, on); }
void show_model_part_10(PlayerTableEntry e, int on) { show_model_part(e, 10, on); }

// Six bits on top of 148 give a range of 148 to 211.
int model_height(const MatchPlayer* p) {
  constexpr int kHeightWord = 9, kHeightBit = 14, kHeightBits = 6, kShortest = 148;
  return kShortest + static_cast<int>(squad_ability_bits(squad_player_of(*p), kHeightWord, kHeightBit, kHeightBits));
}

// The integer direction steps would lose fractions, so the offsets are multiplied by 10000 first
// and the two divisions by 100 take that out again. An offset of 1.0 thus spans s pitch units.
void local_offset_to_pitch(float origin_x, float origin_z, std::uint16_t facing, int mirror, float a, float b, int s,
                           float out[2]) {
  constexpr float kStoredScale = 10000.0f;
  const auto la = static_cast<std::int32_t>((mirror ? -a : a) * kStoredScale);
  const auto lb = static_cast<std::int32_t>(b * kStoredScale);
  const std::uint32_t across = static_cast<std::uint32_t>(facing) + 0x4000u;
  // The negative of across; unsigned arithmetic lets both wrap cleanly.
  const std::uint32_t back = 0u - static_cast<std::uint32_t>(facing) - 0x4000u;
  const float rx = static_cast<float>(dir_step_x(across, la) + dir_step_z(back, lb));
  const float rz = static_cast<float>(dir_step_x(across, lb) - dir_step_z(back, la));
  const float scale = static_cast<float>(s) / 100.0f / 100.0f;
  out[0] = origin_x + rx * scale;
  out[1] = origin_z + rz * scale;
}

// motion_hold_point leaves its result in the shared g_bone_world_position, so it is copied at
// once. Without a motion player the ball stays where it is.
void ball_to_hold_point(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  motion_hold_point(p, mp->motion_id, mp->frame, p->facing, mp->mirror);
  g_ball.m.x = g_bone_world_position.x;
  g_ball.m.y = g_bone_world_position.y;
  g_ball.m.z = g_bone_world_position.z;
}
