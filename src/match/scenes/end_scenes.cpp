// The pair and group scenes of the walk-off after a period: two players
// (team-mates or opponents) meet for a handshake, an embrace, a word, or
// three of them for a group moment; they approach, line up at the kind's
// offset and relative facing, play matching motions and walk or jog on.
//
// Four slots (1..4, PeriodEndState::slots) hold the running scenes; a slot
// is free when its participant ids are all 0. A figure in a scene carries
// the slot number in scene_slot and his part (0, 1, 2) in scene_part.
//
// Two ways in:
//   the walker's pair   a walking or jogging player (sub-states 21, 50)
//                       draws a kind from list 6 and asks the nearest
//                       suitable player of the list's side whether he can
//                       meet him at the kind's offset (partner_can_meet);
//   the director        player 1's step, every 1.6 s or so once the end
//                       scene has run 4 s, draws a kind from list 7 for a
//                       keeper's team and puts the chosen players straight
//                       into place (start_group_scene), with a camera shot.
//
// Pair sub-states: 80 start, 81 participant 0 approaching, 82 acting, 83
// participant 1 approaching, 84 acting, 85 aborted. Slot states: 0
// approaching, 1 aligned, 2 acting, 255 aborted. Group sub-states: 96 set
// out, 97 start the motion, 98 acting, 99 walking in.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "match/core/match_output.h"
#include "match/core/match_random.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_table.h"
#include "match/motion/scripted_requests.h"
#include "match/scenes/end_behaviour.h"
#include "match/scenes/end_behaviour_local.h"
#include "match/scenes/gait_requests.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"

namespace {
using namespace end_behaviour_local;

// The walk-through of a slot is 0, 1, 2, or 255 from the approach. The aborted value is the
// largest, so a test such as state >= kSlotActing matches it too and has to rule it out
// separately, as second_approach does.
constexpr std::uint8_t kSlotApproaching = 0, kSlotAligned = 1, kSlotActing = 2, kSlotAborted = 255;
constexpr std::uint16_t kSubPairStart = 80, kSubFirstApproach = 81, kSubFirstActing = 82;
constexpr std::uint16_t kSubSecondApproach = 83, kSubSecondActing = 84, kSubAborted = 85;
constexpr std::uint16_t kSubGroupSetOut = 96, kSubGroupStart = 97, kSubGroupActing = 98, kSubGroupWalkIn = 99;
// The motions in a kind's follow column that follow_up knows by number. A follow motion that is
// not one of these three still plays, but the figure then falls back to sub-state 16.
constexpr std::uint16_t kFollowWalk = 908, kFollowJog = 1033, kFollowAction40 = 1098;
// The limits on |x| and |z| within which a scene may begin. maybe_start_pair tests the walker
// against them, and start_group_scene tests the player it draws in a keeper's place.
constexpr float kSceneRoomX = 10905.0f, kSceneRoomZ = 6169.0f;
// Used in two ways: no pair starts with a scene figure nearer than this, and clear_space_around
// moves bystanders outward by this same length.
constexpr float kSceneSpace = 2048.0f;
// The draws are random and may repeat, so a failure does not prove that nobody fits. With one
// suitable player among ten, 40 draws miss him about 1.5 times in 100 (0.9 to the 40th power).
constexpr int kDraws = 40;
constexpr int kHeightGap = 20;
// An eighth of a turn either way, 45 degrees, since 0x4000 is a quarter turn. A figure who reaches
// his place turned further off than this breaks the scene off instead of turning on the spot.
constexpr std::uint32_t kFacingFit = 0x2000;
constexpr float kAligned = 128.0f;
// An approach that has not lined up after this many seconds gives up.
constexpr int kApproachSeconds = 8;

// The row number is the kind, and it is also used outside the table: opponent_kind, the motion
// swaps of interaction_motion, the shots of start_group_scene and the bits of scene_params and
// director_kinds all count on this order. Moving or inserting a row means changing those too. A
// negative entry position is replaced by entry_position, and a meeting mode of 255 is worked out
// by meeting_mode.
const EndInteraction kInteractions[kEndInteractionKinds] = {
    {0, {2, 1, 0}, {1446, 1447, 0}, {908, 908, 0}, {-1, -1, 0}, {{-1.209f, 4.344f}, {0, 0}}, {0x0, 0x0},
     {0, 0}, {96, 0}, {2, 0, 255}, {{800, 4000}, {0, 0}}},
    {0, {2, 1, 0}, {1448, 1449, 0}, {908, 908, 0}, {-1, -1, 0}, {{-3.359f, 3.759f}, {0, 0}}, {0x2000, 0x0},
     {0, 0}, {40, 0}, {2, 0, 255}, {{800, 4000}, {0, 0}}},
    {0, {1, 1, 0}, {1450, 1451, 0}, {908, 908, 0}, {-1, -1, 0}, {{-2.056f, 6}, {0, 0}}, {0x6000, 0x0},
     {0, 0}, {56, 0}, {1, 1, 255}, {{800, 4000}, {0, 0}}},
    {0, {2, 1, 0}, {1440, 1441, 0}, {908, 908, 0}, {-1, -1, 0}, {{-1.501f, 4.253f}, {0, 0}}, {0xAAA, 0x0},
     {0, 0}, {36, 0}, {255, 255, 255}, {{500, 4000}, {0, 0}}},
    {0, {1, 1, 0}, {1442, 1443, 0}, {908, 908, 0}, {-1, -1, 0}, {{-1.727f, 5}, {0, 0}}, {0x6000, 0x0},
     {0, 0}, {64, 0}, {1, 1, 255}, {{1000, 4000}, {0, 0}}},
    {0, {1, 2, 0}, {1444, 1445, 0}, {908, 908, 0}, {-1, -1, 0}, {{-1.754f, -5.191f}, {0, 0}}, {0x0, 0x0},
     {0, 0}, {90, 0}, {255, 255, 255}, {{600, 4000}, {0, 0}}},
    {1, {2, 2, 0}, {1438, 1439, 0}, {908, 908, 0}, {-1, -1, 0}, {{-0.216f, 5.292f}, {0, 0}}, {0x8000, 0x0},
     {0, 0}, {44, 0}, {255, 255, 255}, {{1200, 3200}, {0, 0}}},
    {0, {1, 1, 0}, {1438, 1439, 0}, {908, 908, 0}, {-1, -1, 0}, {{-0.171f, 5}, {0, 0}}, {0x8000, 0x0},
     {0, 0}, {62, 0}, {255, 255, 255}, {{1000, 3000}, {0, 0}}},
    {0, {1, 1, 0}, {1444, 1445, 0}, {1098, 1033, 0}, {2000, 1250, 0}, {{-0.3f, 6.33f}, {0, 0}}, {0x8000, 0x0},
     {0, 0}, {76, 0}, {255, 255, 255}, {{1000, 3000}, {0, 0}}},
    {0, {2, 2, 0}, {1266, 1267, 0}, {1033, 1033, 0}, {416.67f, 5416.67f, 0}, {{1.272f, -2.365f}, {0, 0}},
     {0x0, 0x0}, {0, 0}, {18, 0}, {255, 255, 255}, {{400, 3000}, {0, 0}}},
    {0, {1, 2, 0}, {1434, 1435, 0}, {908, 908, 0}, {-1, -1, -1}, {{-1.992f, -5.374f}, {0, 0}}, {0x0, 0x0},
     {0, 0}, {50, 0}, {0, 2, 255}, {{600, 2700}, {0, 0}}},
    {0, {1, 2, 0}, {1436, 1437, 0}, {908, 908, 0}, {-1, -1, -1}, {{-3.625f, 0.713f}, {0, 0}}, {0x1555, 0x0},
     {0, 0}, {40, 0}, {0, 2, 255}, {{300, 2700}, {0, 0}}},
    {0, {1, 2, 0}, {1438, 1439, 0}, {908, 1033, 0}, {-1, -1, -1}, {{-2.822f, -1.331f}, {0, 0}}, {0xAAA, 0x0},
     {0, 0}, {28, 0}, {0, 2, 255}, {{300, 2700}, {0, 0}}},
    {0, {1, 1, 0}, {1441, 1440, 0}, {908, 908, 0}, {0, 0, 0}, {{-4.783f, -7.162f}, {0, 0}}, {0x2000, 0x0},
     {0, 0}, {148, 0}, {255, 255, 255}, {{1000, 3000}, {0, 0}}},
    {0, {1, 1, 0}, {1447, 1446, 0}, {908, 908, 0}, {0, 0, 0}, {{0.117f, 18.4f}, {0, 0}}, {0x8000, 0x0},
     {0, 0}, {170, 0}, {255, 255, 255}, {{1000, 3000}, {0, 0}}},
    {2, {1, 2, 0}, {1440, 1441, 1442}, {908, 1033, 908}, {9705.88f, 4166.67f, 7352.94f},
     {{3.286f, 7.638f}, {-6.702f, 10.73f}}, {0x9E95, 0x671C}, {0, 0}, {60, 206}, {255, 255, 255},
     {{1000, 2500}, {2000, 3100}}},
    {3, {0, 0, 4}, {1443, 1444, 1445}, {908, 908, 908}, {7352.94f, 2058.82f, 7058.82f},
     {{0.055f, 12.12f}, {-1.388f, 0.447f}}, {0x8000, 0x71C}, {8, 230}, {152, 44}, {255, 255, 255},
     {{1000, 2200}, {2300, 4400}}},
    {3, {1, 1, 1}, {1443, 1444, 1445}, {1033, 908, 908}, {3750, 7352.94f, 294.12f},
     {{-2.957f, 16.93f}, {7.756f, 9.769f}}, {0x8000, 0x9555}, {0, 240}, {160, 120}, {255, 255, 255},
     {{1000, 2200}, {2300, 4400}}},
    {2, {1, 1, 1}, {1440, 1441, 1442}, {908, 908, 908}, {0, 0, 0}, {{-0.0633f, 8.633f}, {-12.12f, 11.8f}},
     {0x8000, 0x58E3}, {0, 0}, {62, 220}, {255, 255, 255}, {{1000, 2200}, {2300, 4400}}},
};

// True for rows 15 to 18, whose mode is 2 or 3. These need three participants and run through
// group_scene_step. The modes 0 and 1 belong to pairs.
bool group_kind(int kind) { return end_interaction(kind).mode >= 2; }
// Kinds played with opponents.
bool opponent_kind(int kind) { return kind == 3 || kind == 4 || kind == 5 || kind == 7 || kind == 8; }
// A mirrored scene turns the relative facing the other way, so facings are multiplied by this
// before they are added to or taken from a figure's own.
int sign_of_mirror(int m) { return m ? -1 : 1; }

// Slots are numbered from 1, so that a scene_slot of 0 can mean that the figure is in no scene.
// That value and any other outside 1..4 give null, which callers test before using the slot.
EndSceneSlot* slot_of(int s) { return s >= 1 && s <= kEndSceneSlots ? &g_period_end.slots[s - 1] : nullptr; }
// An id that belongs to no player gives an empty entry. Callers therefore test the entry's player
// to learn whether a participant is still in the scene.
PlayerTableEntry entry_of(std::uint8_t id) {
  return is_player_id(id) ? get_player(player_slot(id)) : PlayerTableEntry{};
}
bool active(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_of(p);
  return mp && mp->active;
}
float distance(float ax, float az, float bx, float bz) { return std::hypot(bx - ax, bz - az); }
float distance_to(const MatchPlayer* p, const float pt[2]) { return distance(p->x, p->z, pt[0], pt[1]); }

void offset_point(const MatchPlayer* origin, std::uint16_t facing, int mirror, const float off[2], float out[2]) {
  local_offset_to_pitch(origin->x, origin->z, facing, mirror, off[0], off[1], 100, out);
}

// The target is written to the record as well as walked to, because the group walk-in (sub-state
// 99) reads it back from there on its following steps.
void walk_to(PlayerTableEntry e, const float pt[2]) {
  e.player->target_x = pt[0];
  e.player->target_z = pt[1];
  scripted_walk_step(e, pt[0], pt[1]);
}

// Zero is a real position and is used as it stands; a negative value asks for the one in the
// record of the motion now playing. The call must therefore come before the follow motion replaces
// mp->motion_id, as it does where it is an argument of set_motion_at_ratio_prev.
float entry_position(const EndInteraction& k, int i, const MotionPlayer* mp) {
  if (k.entry[i] >= 0.0f) return k.entry[i];
  return static_cast<float>(record_follow_position(motion_record(mp->motion_id)));
}

// Leaves the scene: his part in the slot, the slot number and the scene
// marks go.
void leave_scene(PlayerTableEntry e, EndSceneSlot& s) {
  // The part is read before it is cleared below, and the slot entry is emptied only if it still
  // holds his own id. The others stay in the scene: the slot counts as free once the last of the
  // three ids is gone. State, kind and mirror are left as they are, so whoever takes the slot next
  // has to set them.
  const std::uint8_t part = e.control->scene_part;
  if (part < 3 && s.participants[part] == e.player->id) s.participants[part] = 0;
  scene_fields::collision_class(e.player) = scene_fields::kCollisionReacting;
  e.control->scene_part = 0;
  e.control->scene_slot = 0;
  if (MotionPlayer* mp = motion_of(e.player)) mp->head_look.mode = 0;
}

// After his motion: what the kind says he does next.
void follow_up(PlayerTableEntry e, const EndInteraction& k, int i) {
  MatchPlayer* p = e.player;
  MotionPlayer* mp = motion_of(p);
  if (!mp) return;
  // Called after leave_scene, so the kind and the part come in as arguments and are not read from
  // the control record. The motion is changed first, then the gait and the sub-state that match it
  // are set.
  const std::uint16_t next = k.follow[i];
  set_motion_at_ratio_prev(mp, next, static_cast<int>(entry_position(k, i, mp)));
  const auto three_seconds = static_cast<std::uint32_t>(3 * fps());
  if (next == kFollowWalk) {
    reset_and_request_motion(e, 1);
    // Participant 1 has been carrying participant 0's speed from keep_on_place, so he is given the
    // speed of his new gait. Participant 0 keeps the speed he has.
    if (i > 0) p->speed = gait_speed(1);
    e.control->scene_distance = three_seconds;
    p->sub_state = kSubWalkTurn;
  } else if (next == kFollowJog) {
    reset_and_request_motion(e, 2);
    if (i > 0) p->speed = gait_speed(2);
    e.control->scene_distance = three_seconds;
    p->sub_state = kSubJogStart;
  } else if (next == kFollowAction40) {
    e.control->scene_motion = 40;
    start_end_action(e, 1);
  } else {
    p->sub_state = kSubWalkStart;
  }
}

// Participant j's place in participant 0's frame and his facing there.
void place_of(const MatchPlayer* p0, const EndInteraction& k, int j, int mirror, float out[2], std::uint16_t& facing) {
  // The index j is 1 or 2; participant 0 has no row of his own, and j - 1 would fall before the
  // array. The facing wraps in 16 bits: with participant 0 facing 0x1000 and a relative facing of
  // 0x2000, the result is 0x3000, or 0xF000 when mirrored.
  offset_point(p0, p0->facing, mirror, k.offset[j - 1], out);
  facing = static_cast<std::uint16_t>(p0->facing + sign_of_mirror(mirror) * k.facing[j - 1]);
}

void stand_at(MatchPlayer* p, const float pt[2], std::uint16_t facing) {
  p->x = pt[0];
  p->z = pt[1];
  p->facing = facing;
  p->move_angle = facing;
}

// The frames he has been approaching, kept in the control record's frame
// word while he is in a scene.
bool approach_too_long(PlayerTableEntry e) {
  // Each call counts one frame, so it may be called just once per figure and step. At 60 frames a
  // second it turns true on the 481st call. The count is set to 0 when the scene is set up, and
  // each participant keeps his own.
  e.control->target_frames += 1;
  return e.control->target_frames > static_cast<std::uint32_t>(kApproachSeconds * fps());
}

// The director's participants are put straight into place, so a blend from their earlier motion is
// ended here and the model is made visible.
void snap_into_scene(MatchPlayer* p) {
  if (MotionPlayer* mp = motion_of(p)) {
    mp->head_look.mode = 0;
    end_motion_blend(mp);
    mp->model_visible = 1;
  }
}

// The keeper is found by the team in his record, not by his id, so the answer holds whichever of
// the two keeper ids the team has. When the first keeper looked at is not of the team, the other
// is returned without a look at his record.
std::uint8_t keeper_of_team(int team) {
  const MatchPlayer& k1 = g_match_players.slots[player_slot(kKeeperIdSide0)];
  if (team == 0) return k1.team == 0 ? kKeeperIdSide0 : kKeeperIdSide1;
  const MatchPlayer& k12 = g_match_players.slots[player_slot(kKeeperIdSide1)];
  return k12.team == 1 ? kKeeperIdSide1 : kKeeperIdSide0;
}

bool in_camera_shot(std::uint8_t id) { return ((match_output().scene_camera_players() >> id) & 1u) != 0; }

// Up to 40 draws of base + 1 + random(10) for a figure the test accepts.
template <class Test>
std::uint8_t draw_participant(std::uint8_t base, Test ok) {
  // The ids tried are base + 1 to base + 10, so the base itself is never drawn. When no draw is
  // accepted the result is 0, which the callers test.
  for (int i = 0; i < kDraws; ++i) {
    const auto id = static_cast<std::uint8_t>(base + 1 + match_random_below(10));
    if (ok(id)) return id;
  }
  return 0;
}

// The window of a bearing as partner_can_meet measures it: by the own
// meeting mode m, the other's o, the centre c of the relative facing and
// the spread b.
void meet_window(int m, int o, std::uint16_t centre, std::uint16_t spread, std::uint32_t& a, std::uint32_t& w) {
  // The result is a centre a and a half-width w: a bearing fits if it lies within w on either side
  // of a. In mode 2 the window lies straight ahead and opens to at most a quarter turn each way.
  // Mode 1 takes three times the spread, and its cap of 0x8000 admits every bearing.
  if (m == 2) {
    a = 0;
    w = std::min<std::uint32_t>(spread, 0x4000);
  } else if (m == 1) {
    a = o == 1 ? centre : 0;
    w = std::min<std::uint32_t>(3u * spread, 0x8000);
  } else if (o == 1) {
    // The window reaches from the centre back toward straight ahead, not to both sides of it. With
    // centre 0x6000 and spread 0x1000, w is 0x800 and a is 0x5800, which covers 0x5000 to 0x6000.
    // For centres above 0x8000 the size is taken the other way round, so 0xC000 gives a = 0xC800.
    // Limiting w by g keeps the window from crossing zero.
    const std::uint32_t g = centre > 0x8000 ? 0x10000u - centre : centre;
    w = std::min<std::uint32_t>(spread, g) / 2;
    a = (centre > 0x8000 ? centre + w : centre - w) & 0xFFFFu;
  } else {
    a = centre;
    w = std::min<std::uint32_t>(spread, 0x2000);
  }
}
}  // namespace

const EndInteraction& end_interaction(int kind) {
  // A kind out of range gets row 0, so the reference is valid for any argument. Callers that must
  // tell a missing kind from kind 0 have to test the number themselves.
  return kInteractions[kind >= 0 && kind < kEndInteractionKinds ? kind : 0];
}

std::uint8_t meeting_mode(int kind, int i) {
  const EndInteraction& k = end_interaction(kind);
  if (i < 0 || i > 2) return 0;
  if (k.meeting[i] != 255) return k.meeting[i];
  // Participants 0 and 1 are both judged by the first offset and facing, participant 2 by the
  // second. If the facings differ by more than a quarter turn the mode is 1. Otherwise the sign of
  // the offset's second value decides who goes to his place (2) and who walks on (0), and
  // participants 0 and 1 get opposite answers. Kind 3 has facing 0xAAA and offset 4.253, so
  // participant 0 gets 2 and participant 1 gets 0; kind 5, with -5.191, gives 0 and 2.
  const int j = i == 0 ? 0 : i - 1;
  const std::uint16_t f = k.facing[j];
  const float z = k.offset[j][1];
  if (!(f <= 0x4000 || f >= 0xC000)) return 1;
  if (i == 0) return z <= 0.0f ? 0 : 2;
  return z <= 0.0f ? 2 : 0;
}

std::uint16_t interaction_motion(int s, int i) {
  const EndSceneSlot* slot = slot_of(s);
  if (!slot || i < 0 || i > 2) return 0;
  const int kind = slot->kind;
  std::uint16_t m = end_interaction(kind).motion[i];
  // A set bit for the kind in scene_params[0] swaps in another run of motions. Kind 3 then plays
  // 1443 and 1444 instead of 1440 and 1441, and kind 14 plays 1442 and 1441 instead of 1447 and
  // 1446. Code that compares a figure's motion with the scene's must go through this function, as
  // the pre-roll in start_group_scene does, and not read the table.
  if (kind < kEndInteractionKinds && ((g_period_end.scene_params[0] >> kind) & 1u) != 0) {
    if (kind == 3 || kind == 4) m = static_cast<std::uint16_t>(m + 3);
    if (kind == 8 || kind == 14) m = static_cast<std::uint16_t>(m - 5);
    if (kind == 18) m = static_cast<std::uint16_t>(m + 6);
  }
  return m;
}

// Finding a slot does not reserve it. It stays free until a participant id is written, so a caller
// must fill it in before anyone else asks. The result 0 means that all four are in use.
int free_end_scene_slot() {
  for (int s = 1; s <= kEndSceneSlots; ++s) {
    const EndSceneSlot& slot = g_period_end.slots[s - 1];
    if (slot.participants[0] == 0 && slot.participants[1] == 0 && slot.participants[2] == 0) return s;
  }
  return 0;
}

bool neighbours_free_of_scenes(PlayerTableEntry e) {
  const MatchPlayer* p = e.player;
  for (int id = 1; id <= 22; ++id) {
    const PlayerTableEntry o = get_player(id);
    // The figure himself and those in no scene do not count, so this asks only about the distance
    // to figures already in a scene.
    if (!o.player || o.player == p || o.control->scene_slot == 0) continue;
    if (distance(p->x, p->z, o.player->x, o.player->z) < kSceneSpace) return false;
  }
  return true;
}

void clear_space_around(PlayerTableEntry e) {
  const MatchPlayer* p = e.player;
  for (int id = 1; id <= 22; ++id) {
    const PlayerTableEntry o = get_player(id);
    if (!o.player || o.player == p || o.control->scene_slot != 0) continue;
    const float dx = o.player->x - p->x, dz = o.player->z - p->z, d = std::hypot(dx, dz);
    // A distance of 0 gives no direction to push in and would divide by zero below, so such a
    // figure stays where he is.
    if (d >= kSceneSpace || d <= 0.0f) continue;
    // The push is the full length added to the distance he has, not a move to the rim: a bystander
    // 500 away ends 2548 away. Chosen partners can be pushed as well, since they have no slot
    // number yet when start_group_scene calls this, but they are set on their places afterwards.
    o.player->x += dx / d * kSceneSpace;
    o.player->z += dz / d * kSceneSpace;
  }
}

void end_scene_director() {
  PeriodEndState& e = g_period_end;
  const int f = fps();
  // While all four slots are taken the frame count below stands still, so the wait goes on from
  // where it stopped once a slot is free.
  if (e.end_frames < 4 * f || free_end_scene_slot() == 0) return;
  e.director_frames = static_cast<std::uint16_t>(e.director_frames + 1);
  // 1.6 seconds of frames, kept whole.
  if (e.director_frames * 10 <= 16 * f || !match_output().scene_camera_ready()) return;
  // Cleared only when the camera is ready too, so a wait that has run out is kept and the scene
  // comes as soon as the camera allows. At 60 frames a second the count has to reach 97. It is
  // cleared before the pick, so a pick that fails costs another full wait.
  e.director_frames = 0;
  std::uint8_t keeper;
  if (e.focus_side < 2) keeper = keeper_of_team(e.focus_side);
  else keeper = match_random_below(1000) <= 500 ? kKeeperIdSide1 : kKeeperIdSide0;
  director_pick_scene(get_player(player_slot(keeper)));
}

void director_pick_scene(PlayerTableEntry k) {
  PeriodEndState& pe = g_period_end;
  if (!k.player || !bank_loaded() || free_end_scene_slot() == 0) return;
  EndExclusions ex;
  // A kind is left out if its bit in scene_params[1] is clear or if the director has already shown
  // it, so he does not repeat a kind while its bit in director_kinds stays set.
  for (int kind = 0; kind < kEndInteractionKinds; ++kind)
    if (((pe.scene_params[1] >> kind) & 1u) == 0 || ((pe.director_kinds >> kind) & 1u) != 0)
      ex.set(static_cast<std::size_t>(kind));
  const std::uint16_t d = choose_end_action(k, 7, &ex);
  if (d >= kEndInteractionKinds) return;
  int type = 1;
  if (opponent_kind(d)) {
    if (!end_list_has(k, d, 7)) return;
    type = 2;
  }
  // The kind is marked as shown only if the scene really started. One that found no participants
  // can be drawn again later.
  if (start_group_scene(k, type, d)) pe.director_kinds |= 1u << d;
}

bool start_group_scene(PlayerTableEntry pe, int type, int d) {
  const int s = free_end_scene_slot();
  EndSceneSlot* slot = slot_of(s);
  MatchPlayer* p = pe.player;
  if (!slot || !p) return false;
  // The partners come from the player's own side for type 1 and from the opposing side for type 2.
  // The first figure of that side is the anchor: partners are drawn from the ten ids after his,
  // and must be in the same action state as he is.
  const int anchor_side = type == 1 ? (p->side & 1) : ((p->side & 1) ^ 1);
  const std::uint8_t a = first_id_of_side(anchor_side);
  const MatchPlayer& anchor = g_match_players.slots[player_slot(a)];
  auto free_figure = [](std::uint8_t id) {
    const PlayerTableEntry o = entry_of(id);
    return o.player && active(o.player) && o.control->scene_slot == 0 && !in_camera_shot(id);
  };
  std::uint8_t q = p->id;
  // A keeper does not take part himself. One of the ten ids after his own stands in for him, and
  // must be free, inside the scene limits and away from running scenes. A player who is not a
  // keeper becomes participant 0 without these tests.
  if (is_keeper_id(p->id)) {
    q = draw_participant(p->id, [&](std::uint8_t id) {
      if (!free_figure(id)) return false;
      const PlayerTableEntry o = entry_of(id);
      return std::fabs(o.player->x) < kSceneRoomX && std::fabs(o.player->z) < kSceneRoomZ &&
             neighbours_free_of_scenes(o);
    });
    if (!q) return false;
  }
  auto partner = [&](std::uint8_t other) {
    return [&, other](std::uint8_t id) {
      return id != q && id != other && free_figure(id) &&
             entry_of(id).player->action_state == anchor.action_state;
    };
  };
  const std::uint8_t r = draw_participant(a, partner(0));
  // The third participant is drawn for pairs too, but finding nobody matters only for a group. Up
  // to the return below nothing but random numbers has been used, so a refusal leaves the slot
  // free and the figures untouched.
  const std::uint8_t t = draw_participant(a, partner(r));
  const bool group = group_kind(d);
  if (!r || (group && !t)) return false;

  const PlayerTableEntry eq = entry_of(q), er = entry_of(r), et = entry_of(t);
  clear_space_around(eq);
  // Each kind listed below owns three neighbouring shots and this picks one of them: kind 7 gets
  // 4, 5 or 6. Kinds 13 and 15 share a set, as do 5 and 16. A kind not listed passes 255.
  const int r3 = match_random_below(3);
  int focus = r, second = 0, shot = 255;
  switch (d) {
    case 3: focus = q, second = q, shot = 22 + r3; break;
    case 4: focus = q, second = q, shot = 25 + r3; break;
    case 5: focus = q, second = q, shot = 10 + r3; break;
    case 7: focus = r, second = q, shot = 4 + r3; break;
    case 8: focus = r, second = q, shot = 1 + r3; break;
    case 13:
    case 15: focus = q, second = q, shot = 7 + r3; break;
    case 14: focus = q, second = q, shot = 19 + r3; break;
    case 16: focus = r, second = q, shot = 10 + r3; break;
    case 17: focus = q, second = q, shot = 13 + r3; break;
    case 18: focus = q, second = q, shot = 16 + r3; break;
    default: break;
  }
  match_output().scene_camera_shot(focus, second, shot);

  MotionPlayer* mq = motion_of(eq.player);
  *slot = EndSceneSlot{};
  slot->state = kSlotApproaching;
  slot->kind = static_cast<std::uint8_t>(d);
  // The scene takes over the mirroring participant 0 already has, and the places and facings of
  // the others follow from it.
  slot->mirror = mq ? mq->mirror : 0;
  const PlayerTableEntry parts[3] = {eq, er, et};
  const int count = group ? 3 : 2;
  for (int i = 0; i < count; ++i) {
    slot->participants[i] = parts[i].player->id;
    parts[i].control->scene_part = static_cast<std::uint8_t>(i);
    parts[i].control->scene_slot = static_cast<std::uint8_t>(s);
    parts[i].control->target_frames = 0;
  }
  if (group) {
    for (int i = 0; i < count; ++i) parts[i].player->sub_state = kSubGroupSetOut;
    // Pre-rolled to a random place early in participant 0's motion, with a
    // bound for a motion that never gets there.
    const int m = 500 + match_random_below(2000);
    // The loop normally ends when participant 0 is acting and has come as far as m. The bound
    // grows with the length of his motion: a length of 100 allows 408 passes.
    const int bound = 4 * (motion_length(end_interaction(d).motion[0]) + 1) + 4;
    for (int n = 0; n < bound; ++n) {
      if (mq && eq.player->sub_state == kSubGroupActing && mq->motion_id == interaction_motion(s, 0) &&
          motion_progress(mq) >= m)
        break;
      // Participant 0 comes first in each pass, because the others are placed from his position
      // and wait on his frame. A figure who has already finished and gone back to sub-state 16 is
      // below 96, so he still moves but takes no more scene steps.
      for (const PlayerTableEntry& pt : parts) {
        if (MotionPlayer* mp = motion_of(pt.player)) advance_motion(mp);
        if (pt.player->sub_state >= kSubGroupSetOut) group_scene_step(pt);
        move_player_by_speed(pt.player);
      }
      match_output().scene_camera();
    }
  } else {
    eq.player->sub_state = kSubFirstApproach;
    er.player->sub_state = kSubSecondApproach;
    const EndInteraction& k = end_interaction(d);
    float at[2];
    std::uint16_t facing;
    place_of(eq.player, k, 1, slot->mirror, at, facing);
    stand_at(er.player, at, facing);
    // first_partner_target and first_approach read the mirror flag of the partner's own motion
    // player, not the slot's. The two must agree before the first step below.
    if (MotionPlayer* mr = motion_of(er.player)) mr->mirror = slot->mirror;
    // Participant 0 steps first. If he is the one who lines the pair up, the slot can be acting by
    // the time participant 1 steps, and both motions start in the same frame. If participant 1
    // lines it up, participant 0 begins on his next step.
    pair_scene_step(eq);
    pair_scene_step(er);
  }
  for (int i = 0; i < count; ++i) snap_into_scene(parts[i].player);
  return true;
}

void maybe_start_pair(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  // This is how a chosen partner joins. try_start_pair writes the slot number into his control
  // record but leaves his sub-state alone, and he changes over here on his own step.
  if (e.control->scene_slot != 0) {
    p->sub_state = kSubPairStart;
    return;
  }
  if (free_end_scene_slot() == 0 || std::fabs(p->x) > kSceneRoomX || std::fabs(p->z) > kSceneRoomZ) return;
  if (!neighbours_free_of_scenes(e) || !bank_loaded()) return;
  EndExclusions ex;
  for (int kind = 0; kind < kEndInteractionKinds; ++kind)
    if (((g_period_end.scene_params[1] >> kind) & 1u) == 0) ex.set(static_cast<std::size_t>(kind));
  const std::uint16_t d = choose_end_action(e, 6, &ex);
  // Kinds 15 to 18 need three participants and are left to the director. The same test turns away
  // a result that is no kind at all.
  if (d > 14) return;
  if (opponent_kind(d)) {
    if (end_list_has(e, d, 6)) try_start_pair(e, 2, d);
    return;
  }
  try_start_pair(e, 1, d);
}

void try_start_pair(PlayerTableEntry e, int type, int d) {
  MatchPlayer* p = e.player;
  if (p->id == 0 || e.control->scene_slot != 0 || group_kind(d)) return;
  const int s = free_end_scene_slot();
  EndSceneSlot* slot = slot_of(s);
  if (!slot) return;
  const EndInteraction& k = end_interaction(d);
  const MotionPlayer* mp = motion_of(p);
  float meet[2];
  offset_point(p, p->facing, mp ? mp->mirror : 0, k.offset[0], meet);
  const int own = p->side & 1;
  // Type 1 looks at his own side only and type 2 at the opposing side only; any other type tries
  // his own side first and then the other. The value -1 stands for no second side.
  const int sides[2] = {type == 2 ? own ^ 1 : own, type == 1 || type == 2 ? -1 : own ^ 1};
  for (int side : sides) {
    if (side < 0) continue;
    // Only the nearest player of the side is considered. If he fails one of the tests, the next
    // nearest is not tried and the pair waits for a later attempt.
    const std::uint8_t cid = p->near_ids[side][0];
    if (!is_player_id(cid)) continue;
    const float far = k.reach[0][1];
    if (static_cast<float>(p->dist_sq[player_slot(cid)]) > far * far) continue;
    const PlayerTableEntry c = entry_of(cid);
    const MatchPlayer* cp = c.player;
    if (!cp || !active(cp) || c.control->scene_slot != 0 || cp->action_state != p->action_state) continue;
    if (cp->sub_state != kSubWalkOn && cp->sub_state != kSubJogOn) continue;
    if (std::abs(model_height(cp) - model_height(p)) > kHeightGap) continue;
    // partner_can_meet takes the first empty entry after participant 0 as the candidate's part, so
    // the entries must be 0 for him to be measured as participant 1. It also writes the slot's
    // mirror, which the scene then keeps.
    slot->participants[0] = slot->participants[1] = slot->participants[2] = 0;
    if (!partner_can_meet(d, p, cp, meet, s)) continue;
    e.control->scene_part = 0;
    c.control->scene_part = 1;
    e.control->scene_slot = c.control->scene_slot = static_cast<std::uint8_t>(s);
    e.control->target_frames = c.control->target_frames = 0;
    // Only the figure who asked changes sub-state here. The ids written below are what makes the
    // slot taken.
    p->sub_state = kSubPairStart;
    slot->participants[0] = p->id;
    slot->participants[1] = cid;
    slot->kind = static_cast<std::uint8_t>(d);
    slot->state = kSlotApproaching;
    return;
  }
}

int partner_can_meet(int kind, const MatchPlayer* p, const MatchPlayer* c, const float pt[2], int s) {
  EndSceneSlot* slot = slot_of(s);
  if (!slot) return 0;
  int j;
  if (slot->participants[1] == 0) j = 1;
  else if (slot->participants[2] == 0) j = 2;
  else return 0;
  const EndInteraction& k = end_interaction(kind);
  const float n = k.reach[j - 1][0], f = k.reach[j - 1][1];
  const std::uint16_t a = k.facing[j - 1];
  const int m0 = meeting_mode(kind, 0), mj = meeting_mode(kind, j);
  const auto d2 = static_cast<float>(p->dist_sq[player_slot(c->id)]);
  if (d2 < n * n) return 0;
  // Both speeds count as at least this much, and 3328 is twice it, so two slow figures get exactly
  // the far reach f. Faster ones get more: with n = 800, f = 4000 and both at 3328, the reach is
  // 800 + 2 * 3200 = 7200.
  constexpr std::int32_t kSlowest = 1664;
  const float e1 = static_cast<float>(std::max(p->speed, kSlowest));
  const float e2 = static_cast<float>(std::max(c->speed, kSlowest));
  const float reach = n + (e1 + e2) * (f - n) / 3328.0f;
  if (reach * reach < d2) return 0;
  // The further the candidate is from the meeting point, the more time there is to turn and the
  // wider the window. With n = 800 and a candidate 1000 off in x and 600 off in z, the spread is
  // 1280 + 2.4615 * 800 = 3249, about 18 degrees.
  const auto spread = static_cast<std::uint16_t>(
      static_cast<std::int32_t>(1280.0f + 2.4615f * (std::fabs(pt[1] - c->z) + std::fabs(pt[0] - c->x) - n)));
  std::uint32_t a1, w1, a2, w2;
  // The half turn makes a window for walking toward each other. For kind 7, whose relative facing
  // is 0x8000, both centres come out as 0, so each must have the other about straight ahead.
  meet_window(m0, mj, static_cast<std::uint16_t>(a + 0x8000), spread, a1, w1);
  meet_window(mj, m0, static_cast<std::uint16_t>(0x8000 - a), spread, a2, w2);
  const std::uint16_t to_c = angle_to_point(pt[0], pt[1], c->x, c->z);
  const auto d1 = static_cast<std::uint16_t>(to_c - p->facing);
  const auto dc = static_cast<std::uint16_t>(to_c + 0x8000 - c->facing);
  const auto neg = [](std::uint32_t v) { return static_cast<std::uint16_t>(0x10000u - v); };
  // For a third participant the mirroring is already settled by the first two, so he is measured
  // against that one side only. For participant 1 the plain side is tried first and the mirrored
  // one after it, and slot->mirror is left at the side that fitted.
  if (j == 2 && slot->mirror) {
    a1 = neg(a1);
    a2 = neg(a2);
  }
  if (j == 1) slot->mirror = 0;
  auto fits = [&](std::uint32_t x1, std::uint32_t x2) {
    return angle_distance(d1, static_cast<std::uint16_t>(x1)) <= w1 &&
           angle_distance(dc, static_cast<std::uint16_t>(x2)) <= w2;
  };
  if (fits(a1, a2)) return 1;
  if (j == 2) return 0;
  slot->mirror = 1;
  return fits(neg(a1), neg(a2)) ? 1 : 0;
}

namespace {
// The walk-off's own target, for a player with nobody to meet.
void walk_off_point(PlayerTableEntry e, float out[2]) {
  walk_off_target(e);
  out[0] = e.player->target_x;
  out[1] = e.player->target_z;
}

// The two meet part-way: from his place at the partner (d off) he keeps a
// share of the way back toward where he stands, and in a moving meeting he
// aims ahead of the partner by the partner's pace against his own.
void meet_partway(const MatchPlayer* p, const MatchPlayer* q, int meeting_kind, float d, float out[2]) {
  constexpr float kShare = 0.55f;
  // At 1000 from the place the target lies 450 ahead of him, so he covers 45 parts in 100 of the
  // way and leaves the rest to the other. The target is worked out anew each step.
  out[0] += (p->x - out[0]) * kShare;
  out[1] += (p->z - out[1]) * kShare;
  if (meeting_kind == 0) {
    // The 1 added to the speed keeps a standing figure from dividing by zero. At equal speeds and
    // 1000 to go, the aim moves about 550 along the partner's direction.
    const float ahead = kShare * d * static_cast<float>(q->speed) / static_cast<float>(p->speed + 1);
    out[0] += static_cast<float>(dir_step_x(q->move_angle, 10000)) / 10000.0f * ahead;
    out[1] += static_cast<float>(dir_step_z(q->move_angle, 10000)) / 10000.0f * ahead;
  }
}
}  // namespace

void first_partner_target(PlayerTableEntry e, float out[2]) {
  MatchPlayer* p = e.player;
  const EndSceneSlot* slot = slot_of(e.control->scene_slot);
  const PlayerTableEntry o = slot ? entry_of(slot->participants[1]) : PlayerTableEntry{};
  const int kind = slot ? slot->kind : 0;
  const int mode = meeting_mode(kind, 0);
  // A missing slot leaves the partner empty as well, so past this test the slot can be used
  // without another check.
  if (mode == 0 || !o.player) {
    walk_off_point(e, out);
    return;
  }
  const EndInteraction& k = end_interaction(kind);
  const MatchPlayer* q = o.player;
  const MotionPlayer* mq = motion_of(q);
  const int sg = sign_of_mirror(mq ? mq->mirror : 0);
  if (mode == 1) {
    const float d = distance(q->x, q->z, p->x, p->z);
    // He keeps his distance from the partner, but on a bearing turned by the relative facing. At
    // 0x8000 the target lies as far behind the partner as he now stands in front, so he walks
    // straight at him; at 0x6000 it lies 45 degrees to one side of that line.
    const auto dir = static_cast<std::uint16_t>(angle_to_point(q->x, q->z, p->x, p->z) + sg * k.facing[0]);
    out[0] = q->x + static_cast<float>(dir_step_x(dir, 10000)) / 10000.0f * d;
    out[1] = q->z + static_cast<float>(dir_step_z(dir, 10000)) / 10000.0f * d;
    return;
  }
  // Where he must stand for the partner to stand at the offset.
  const auto facing0 = static_cast<std::uint16_t>(q->facing - sg * k.facing[0]);
  // This undoes place_of: the partner's facing less the relative facing gives participant 0's, and
  // the negated offset leads back from the partner to him.
  const float back[2] = {-k.offset[0][0], -k.offset[0][1]};
  local_offset_to_pitch(q->x, q->z, facing0, slot->mirror, back[0], back[1], 100, out);
  meet_partway(p, q, k.mode, distance_to(p, out), out);
}

void second_partner_target(PlayerTableEntry e, float out[2]) {
  MatchPlayer* p = e.player;
  const EndSceneSlot* slot = slot_of(e.control->scene_slot);
  const int j = std::clamp<int>(e.control->scene_part, 1, 2);
  const PlayerTableEntry o = slot ? entry_of(slot->participants[0]) : PlayerTableEntry{};
  const int kind = slot ? slot->kind : 0;
  const int mode = meeting_mode(kind, j);
  if (mode == 0 || !o.player) {
    walk_off_point(e, out);
    return;
  }
  const EndInteraction& k = end_interaction(kind);
  const MatchPlayer* q = o.player;
  std::uint16_t facing;
  place_of(q, k, j, slot->mirror, out, facing);
  const float d = distance_to(p, out);
  // The aim is pushed outward past his place, away from participant 0, by half the way still to
  // go. At 1000 from the place he aims 500 beyond it, and the extra shrinks to nothing as he
  // arrives, so he swings round to face the other.
  if (mode == 1) {
    const float ox = out[0] - q->x, oz = out[1] - q->z, len = std::hypot(ox, oz);
    if (len > 0.0f) {
      out[0] += ox / len * d * 0.5f;
      out[1] += oz / len * d * 0.5f;
    }
    return;
  }
  meet_partway(p, q, k.mode, d, out);
}

namespace {
// Keeps participant j on his place in participant 0's frame.
void keep_on_place(PlayerTableEntry e, const MatchPlayer* p0, const EndInteraction& k, int j, int mirror) {
  // His own position, facing and speed are overwritten from participant 0's on each call, so the
  // two cannot drift apart while it is repeated. It has to follow any step that moves participant
  // 0.
  float at[2];
  std::uint16_t facing;
  place_of(p0, k, j, mirror, at, facing);
  stand_at(e.player, at, facing);
  e.player->speed = p0->speed;
}

std::uint32_t contact_frames(const EndInteraction& k, int j, std::uint16_t motion) {
  // The number of frames he is held on his place after his motion starts. A 0 in the table stands
  // for twice the length of his motion.
  const std::uint16_t t = k.time[j - 1];
  return t != 0 ? t : static_cast<std::uint32_t>(2 * motion_length(motion));
}

// The scene's contact point: where participant 1 stands in participant 0's
// frame at the moment 0 starts his motion.
void store_contact_point(EndSceneSlot& slot, const MatchPlayer* p0, const EndInteraction& k) {
  float at[2];
  std::uint16_t facing;
  place_of(p0, k, 1, slot.mirror, at, facing);
  slot.contact_x = at[0];
  slot.contact_z = at[1];
}

void abort_pair(PlayerTableEntry e, EndSceneSlot& slot) {
  MatchPlayer* p = e.player;
  leave_scene(e, slot);
  // He goes on in the gait last asked for: standing becomes a walk, and anything faster than 2 is
  // brought down to 2. Each participant leaves for himself, since both approach steps look at the
  // slot's aborted state, and the slot is free once both have gone.
  const std::uint8_t gait = e.control->request.gait;
  if (gait == 0) {
    request_motion(e, 1);
    p->sub_state = kSubWalkTurn;
  } else if (gait == 1) {
    p->sub_state = kSubWalkTurn;
  } else {
    if (gait > 2) request_motion(e, 2);
    p->sub_state = kSubJogStart;
  }
  e.control->scene_distance = static_cast<std::uint32_t>(fps());
}

void first_approach(PlayerTableEntry e, EndSceneSlot& slot, const EndInteraction& k, PlayerTableEntry second) {
  MatchPlayer* p = e.player;
  const int kind = slot.kind;
  float target[2];
  first_partner_target(e, target);
  walk_to(e, target);
  // Only in mode 2 does participant 0 judge the line-up. In the other modes second_approach sets
  // the slot's state, and here he just walks on, watches the time and looks for a partner who has
  // gone.
  const bool mode2 = meeting_mode(kind, 0) == 2;
  if (slot.state == kSlotApproaching && (approach_too_long(e) || !second.player)) {
    slot.state = kSlotAborted;
  } else if (mode2 && slot.state == kSlotApproaching && distance_to(p, target) <= kAligned) {
    const MotionPlayer* m1 = motion_of(second.player);
    const auto want =
        static_cast<std::uint16_t>(second.player->facing - sign_of_mirror(m1 ? m1->mirror : 0) * k.facing[0]);
    slot.state = angle_distance(p->facing, want) <= kFacingFit ? kSlotAligned : kSlotAborted;
  } else if (mode2 && slot.state == kSlotApproaching) {
    constexpr float kNear = 256.0f;
    request_motion(e, static_cast<std::uint8_t>(distance_to(p, target) <= kNear ? k.gait[0] : k.gait[1] + 1));
  }
  MotionPlayer* mp = motion_of(p);
  if (slot.state == kSlotAborted) {
    p->sub_state = kSubAborted;
  } else if (slot.state == kSlotAligned && mp) {
    slot.state = kSlotActing;
    set_motion(mp, interaction_motion(e.control->scene_slot, 0), 0);
    mp->mirror = slot.mirror;
    p->move_angle = p->facing;
    scene_fields::collision_class(p) = scene_fields::kCollisionStaged;
    store_contact_point(slot, p, k);
    reblend_motion(mp, 12);
    p->sub_state = kSubFirstActing;
  }
}

void second_approach(PlayerTableEntry e, EndSceneSlot& slot, const EndInteraction& k, PlayerTableEntry first) {
  MatchPlayer* p = e.player;
  const int kind = slot.kind;
  const int mode = meeting_mode(kind, 1);
  float target[2];
  second_partner_target(e, target);
  walk_to(e, target);
  const MatchPlayer* p0 = first.player;
  // Without participant 0 the state is set to aborted and the function returns below, so the code
  // after that return can use p0 without a test.
  if (!p0) {
    slot.state = kSlotAborted;
  } else if (slot.state == kSlotApproaching) {
    const float d = distance_to(p, target);
    const auto want = static_cast<std::uint16_t>(p0->facing + sign_of_mirror(slot.mirror) * k.facing[0]);
    constexpr float kClose = 1280.0f, kNear = 144.0f;
    // The partner who goes to the offset point lines the pair up as well:
    // nobody else would.
    const bool lines_up = mode == 1 || (mode == 2 && meeting_mode(kind, 0) != 2);
    if (approach_too_long(e)) {
      slot.state = kSlotAborted;
    } else if (lines_up && d <= kAligned) {
      slot.state = angle_distance(p->facing, want) <= kFacingFit ? kSlotAligned : kSlotAborted;
    } else if (mode == 1 && d <= kClose && distance(p->x, p->z, p0->x, p0->z) < d) {
      slot.state = kSlotAborted;
    } else if (mode == 2) {
      request_motion(e, static_cast<std::uint8_t>(d <= kNear ? k.gait[2] : k.gait[1] + 1));
    }
  }
  if (slot.state == kSlotAborted) {
    p->sub_state = kSubAborted;
    return;
  }
  const MotionPlayer* m0 = motion_of(p0);
  MotionPlayer* mp = motion_of(p);
  // He waits until participant 0's motion reaches the lead frame. The second test catches a frame
  // that was stepped over, for example when the motion runs faster than one frame a step.
  if (slot.state >= kSlotActing && slot.state != kSlotAborted && mp && m0 &&
      (motion_at_frame(m0, k.lead[0]) || m0->frame >= static_cast<float>(k.lead[0]))) {
    if (mode == 1) p->facing = static_cast<std::uint16_t>(p0->facing + sign_of_mirror(slot.mirror) * k.facing[0]);
    p->move_angle = p->facing;
    scene_fields::collision_class(p) = scene_fields::kCollisionStaged;
    mp->mirror = slot.mirror;
    const std::uint16_t m = interaction_motion(e.control->scene_slot, 1);
    set_motion(mp, m, 0);
    e.control->scene_distance = contact_frames(k, 1, m);
    keep_on_place(e, p0, k, 1, slot.mirror);
    reblend_motion(mp, 12);
    p->sub_state = kSubSecondActing;
  }
}
}  // namespace

void pair_scene_step(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  EndSceneSlot* slot = slot_of(e.control->scene_slot);
  if (!slot) {
    p->sub_state = kSubWalkStart;
    return;
  }
  const int kind = slot->kind;
  const EndInteraction& k = end_interaction(kind);
  const int i = e.control->scene_part == 0 ? 0 : 1;
  const PlayerTableEntry first = entry_of(slot->participants[0]);
  const PlayerTableEntry second = entry_of(slot->participants[1]);
  switch (p->sub_state) {
    case kSubPairStart: {
      auto gait = static_cast<std::uint8_t>(k.gait[i]);
      const PlayerTableEntry other = i == 0 ? second : first;
      if (meeting_mode(kind, i) == 2 && gait == 1 && other.player) {
        const float d = distance(p->x, p->z, other.player->x, other.player->z);
        // An estimate of the frames until they meet, used to have him jog when it is long. At 60
        // frames a second and speed 1664, a distance of 1000 gives 256000 / 1665, about 154, which
        // is over 72 and makes the gait 2; a distance of 400 gives about 62 and he walks.
        const float frames = d * (static_cast<float>(fps()) * 256.0f / 60.0f) / static_cast<float>(p->speed + 1);
        constexpr float kFramesToMeet = 72.0f;
        if (frames > kFramesToMeet) gait = 2;
      }
      reset_and_request_motion(e, gait);
      p->sub_state = i == 0 ? kSubFirstApproach : kSubSecondApproach;
      break;
    }
    case kSubFirstApproach:
      first_approach(e, *slot, k, second);
      break;
    case kSubFirstActing:
      if (k.mode == 1) {
        // Moving together: the contact point goes with him.
        store_contact_point(*slot, p, k);
      }
      if (figure_motion_finished(*p)) {
        // The scene must be left before the follow-up. With a slot number still set,
        // maybe_start_pair would send him back to the start of the pair from his walking or
        // jogging sub-state.
        leave_scene(e, *slot);
        follow_up(e, k, 0);
      }
      break;
    case kSubSecondApproach:
      second_approach(e, *slot, k, first);
      break;
    case kSubSecondActing:
      // While the pair is acting, scene_distance holds the frames of contact left. After they run
      // out he is no longer tied to participant 0 and his own motion moves him. follow_up later
      // uses the same word for the walk that comes next.
      if (e.control->scene_distance > 0) {
        e.control->scene_distance -= 1;
        if (first.player) keep_on_place(e, first.player, k, 1, slot->mirror);
      }
      if (figure_motion_finished(*p)) {
        leave_scene(e, *slot);
        follow_up(e, k, 1);
      }
      break;
    case kSubAborted:
      abort_pair(e, *slot);
      break;
    default:
      break;
  }
}

void group_scene_step(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  EndSceneSlot* slot = slot_of(e.control->scene_slot);
  if (!slot) {
    p->sub_state = kSubWalkStart;
    return;
  }
  const EndInteraction& k = end_interaction(slot->kind);
  const int i = std::min<int>(e.control->scene_part, 2);
  const PlayerTableEntry first = entry_of(slot->participants[0]);
  const MatchPlayer* p0 = first.player;
  MotionPlayer* mp = motion_of(p);
  switch (p->sub_state) {
    case kSubGroupSetOut: {
      const int lead = i > 0 ? k.lead[i - 1] : 0;
      if (i > 0 && p0) {
        // This puts him on his place with participant 0's speed. If he has a lead he starts later,
        // so the place is kept as his target, and he is set back along his path by the distance he
        // will walk in the meantime.
        keep_on_place(e, p0, k, i, slot->mirror);
        if (mp) mp->mirror = slot->mirror;
        if (lead > 0) {
          p->target_x = p->x;
          p->target_z = p->z;
          reset_and_request_motion(e, static_cast<std::uint8_t>(k.gait[i]));
          // The speed must be replaced before the distance is worked out, as it still holds
          // participant 0's. At 20 units a frame, a lead of 8 and a rate of 1, he is set back 160.
          p->speed = gait_speed(k.gait[i]);
          const float rate = mp && mp->rate > 0.0f ? mp->rate : 1.0f;
          const float back = static_cast<float>(p->speed) / g_sim_rate.speed_divisor * static_cast<float>(lead) / rate;
          p->x -= static_cast<float>(dir_step_x(p->move_angle, 10000)) / 10000.0f * back;
          p->z -= static_cast<float>(dir_step_z(p->move_angle, 10000)) / 10000.0f * back;
          const float at[2] = {p->target_x, p->target_z};
          walk_to(e, at);
          p->sub_state = kSubGroupWalkIn;
          break;
        }
      }
      p->sub_state = kSubGroupStart;
      break;
    }
    case kSubGroupWalkIn: {
      const float at[2] = {p->target_x, p->target_z};
      walk_to(e, at);
      const MotionPlayer* m0 = p0 ? motion_of(p0) : nullptr;
      float lead = static_cast<float>(i > 0 ? k.lead[i - 1] : 0);
      // A figure with a lower id than participant 0 starts one motion step sooner: with a lead of
      // 8 and a rate of 1 he begins when the other is at frame 7.
      if (mp && p0 && p->id < p0->id) lead -= mp->rate;
      // Participant 0 gone or past the lead: start at once.
      if (!m0 || p0->sub_state != kSubGroupActing || m0->frame >= lead) p->sub_state = kSubGroupStart;
      break;
    }
    case kSubGroupStart:
      if (mp) {
        set_motion(mp, interaction_motion(e.control->scene_slot, i), 0);
        mp->mirror = slot->mirror;
      }
      scene_fields::collision_class(p) = scene_fields::kCollisionStaged;
      if (i > 0) {
        // Counted from the start of his own motion, so a figure with a lead is held from his later
        // start. Participant 0 has nobody to be held to and records the contact point instead.
        e.control->scene_distance = contact_frames(k, i, mp ? mp->motion_id : 0);
        if (p0) keep_on_place(e, p0, k, i, slot->mirror);
      } else {
        store_contact_point(*slot, p, k);
      }
      p->sub_state = kSubGroupActing;
      break;
    case kSubGroupActing:
      if (i > 0 && p0 && e.control->scene_distance > 0) {
        e.control->scene_distance -= 1;
        keep_on_place(e, p0, k, i, slot->mirror);
      }
      if (figure_motion_finished(*p)) {
        leave_scene(e, *slot);
        if (mp) {
          // Unlike pairs, the figures of a group do not go through follow_up. The follow motion is
          // set, but each goes on in sub-state 16 whichever motion that is.
          set_motion_at_ratio_prev(mp, k.follow[i], static_cast<int>(entry_position(k, i, mp)));
          reblend_motion(mp, 8);
        }
        p->sub_state = kSubWalkStart;
      }
      break;
    default:
      break;
  }
}
