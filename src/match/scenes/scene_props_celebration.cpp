/*
 * Takes one celebration prop set through its life: load its files, create its props, step them
 * each frame, release them. Load, create and step turn away a set outside 0 to 4, and create and
 * step also an entry without a player; otherwise they choose their work by the set number. The
 * set-up bytes in g_celebration_props are shared: the load writes the side byte that the team
 * set's creation reads, so the load must come first. Sets 0 to 2 use only the first slot of the
 * main prop table and are placed anew on every step.
 */
#include "match/scenes/scene_props_celebration.h"

#include <algorithm>

#include "filesys/resource_slots.h"
#include "graphics/characters/character_model.h"
#include "match/core/match_flow.h"
#include "match/core/match_player.h"
#include "platform/math_constants.h"

CelebrationPropState g_celebration_props;

void reset_celebration_props() { g_celebration_props = CelebrationPropState{}; }

namespace {

constexpr int kSceneLoadArea = 11;
constexpr int kPlayArea = 12;
constexpr int kClipSlot = 2;
constexpr int kSideSet = 2, kTeamSet = 3, kPlacedSet = 4;
constexpr int kLoopClip = 1;
constexpr float kPropSpace = 0.2f;
constexpr float kEventPropSize = 0.390625f;

// Set 3's and set 4's lists hand the set-up bytes to their props.
const ScenePropListRow kCarriedList[] = {{0, 3, nullptr, {1, 1, 1, 1}}, {}};
const ScenePropListRow kCarriedListB[] = {{0, 4, nullptr, {1, 1, 1, 1}}, {}};
const ScenePropListRow kSideList[] = {{0, 1, nullptr, {kEventPropSize, kEventPropSize, kEventPropSize, 1}}, {}};
// The row points into the global set-up bytes, so it sees whatever they hold at the time of
// reading. A reset assigns over the same object and leaves the pointer valid.
const ScenePropListRow kTeamList[] = {{0, 9, g_celebration_props.setup, {1, 1, 1, 1}}, {}};
const ScenePropListRow kPlacedList[] = {
    {0, 10, g_celebration_props.setup, {kEventPropSize, kEventPropSize, kEventPropSize, 1}}, {}};
const ScenePropListRow* const kSetLists[kCelebrationPropSets] = {kCarriedList, kCarriedListB, kSideList, kTeamList,
                                                                 kPlacedList};

bool valid_set(int set) { return set >= 0 && set < kCelebrationPropSets; }

// Null when the motion slot is past the player models or holds no model; carry_on_figure hands
// that null on as it is.
ModelInstance* figure_model(const MatchPlayer* p) {
  if (p->motion_slot >= kPlayerModels) return nullptr;
  const CharacterModel* m = charmodel_of(p->motion_slot);
  return m ? m->instance : nullptr;
}

// The carried prop on the player's figure, lit as he is.
void carry_on_figure(PlayerTableEntry e) {
  ScenePropSlot& slot = g_main_scene_props.slots[0];
  copy_prop_model_setting(slot.model, figure_model(e.player));
  attach_prop_to_figure(&slot, kCarriedPropClip, e.player->id, nullptr, nullptr, 0.0f, kLoopClip);
}

}  // namespace

const ScenePropListRow* celebration_prop_list(int set) { return valid_set(set) ? kSetLists[set] : nullptr; }

void load_celebration_props(int set) {
  if (!valid_set(set)) return;
  // The set is checked before the area changes, so the early return can't leave area 11 selected;
  // the last line puts area 12 back.
  set_resource_area(kSceneLoadArea);
  const int file = kCelebrationPropFiles[set];
  if (set < kTeamSet) {
    load_scene_model_file(file);
    if (const FileId clips = scene_file_id(kCarriedPropClipFile)) resource_slot_load(clips, kClipSlot);
  } else if (set == kTeamSet) {
    // The team props' side byte counts sides from 1 (0 names the scene's
    // side).
    g_celebration_props.setup[0] = static_cast<std::uint8_t>((g_match_flow.scoring_team & 1) + 1);
    // The side byte has to be written before this call, which takes the set-up bytes as an
    // argument: scoring team 0 gives 1, team 1 gives 2.
    load_scene_file_variant(file, g_celebration_props.setup);
    if (const FileId clips = scene_file_id(kTeamPropClipFile)) resource_slot_load(clips, kClipSlot);
  } else {
    load_scene_file_variant(file, nullptr);
  }
  set_resource_area(kPlayArea);
}

void create_celebration_props(PlayerTableEntry e, int set, int list_index) {
  if (!valid_set(set) || !e.player) return;
  const ScenePropListRow* list = kSetLists[set];
  create_main_scene_props(list + std::clamp(list_index, 0, scene_prop_list_rows(list)));
  switch (set) {
    case kSideSet: place_side_prop(e); break;
    case kTeamSet: create_kind9_props(g_celebration_props.setup); break;
    case kPlacedSet:
      // These bytes replace those of any earlier set. A player at x = 0 counts as on the positive
      // side and gives 1.
      g_celebration_props.setup[0] = e.player->x >= 0.0f ? 1 : 0;
      g_celebration_props.setup[1] = e.player->id;
      create_kind10_props(g_celebration_props.setup);
      break;
    default: carry_on_figure(e); break;
  }
}

void step_celebration_props(PlayerTableEntry e, int set) {
  if (!valid_set(set) || !e.player) return;
  switch (set) {
    case kSideSet: place_side_prop(e); break;
    case kTeamSet: place_prop_rows(); break;
    case kPlacedSet: turn_props_to_figures(); break;
    default: carry_on_figure(e); break;
  }
}

void release_celebration_props() {
  release_scene_props();
  release_resource_slots_0_1();
  release_resource_slots_2_3();
}

void place_side_prop(PlayerTableEntry e) {
  constexpr float kSideX = 10098.75f, kSideZ = 8985.0f;
  constexpr std::uint16_t kFacingDown = 0xC000, kFacingUp = 0x4000;
  const MatchPlayer* p = e.player;
  if (!p) return;
  const float x = p->target_x >= 0.0f ? kSideX : -kSideX;
  const bool positive_z = p->target_z >= 0.0f;
  const float z = positive_z ? kSideZ : -kSideZ;
  const std::uint16_t yaw = positive_z ? kFacingDown : kFacingUp;
  // A full turn is 65536 yaw units. 0xC000 is three quarters, plus a quarter makes a whole turn,
  // so the prop is unturned; 0x4000 ends as half a turn. With the fifth-size scale and x negated
  // below, a target at (500, -20) gives the offset x -2019.75, z -1797.
  const float turn = wrap_prop_angle(-(static_cast<float>(yaw) * kTwoPi / 65536.0f + kHalfPi));
  const float offset[8] = {-kPropSpace * x, 0.0f, kPropSpace * z, 0.0f, 0.0f, turn, 0.0f, 0.0f};
  attach_prop_to_figure(&g_main_scene_props.slots[0], 0, kNoPropFigure, nullptr, offset, 0.0f, kLoopClip);
}
