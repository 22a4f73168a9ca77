// Scene props: the props an event scene places (figures, boards, team
// props), their prop table of set-up and file-variant callbacks, and the
// placing of a prop from a 32-byte placement. Least form so far: the scene
// code that creates props and draws them fills these records.
#pragma once

#include <cstdint>

#include "platform/d3dx8.h"

struct ModelInstance;

inline constexpr int kScenePropKinds = 128;
inline constexpr int kScenePropDataBytes = 8;

struct SceneProp {
  std::uint16_t kind = 0;
  // The prop's data bytes: byte 0 its side plus one (0: none, the scene's
  // side byte) or the mirror flag of placed props, byte 1 the player slot
  // of player copies and the figure placed props turn to, byte 5 the level
  // of player copies.
  std::uint8_t data[kScenePropDataBytes] = {};
  std::uint8_t placement_number = 0;
  ModelInstance* instance = nullptr;
  // The last placement: x, y, z, w, rotation a, rotation b, two zero words.
  float placement[8] = {};
  std::uint8_t placed = 0;
};

// A set-up callback (the prop and its data bytes) and a file-variant
// callback (the data bytes; the file number offset of the prop's model).
using ScenePropSetup = void (*)(SceneProp* prop, const std::uint8_t* data);
using ScenePropVariant = int (*)(const std::uint8_t* data);
struct ScenePropEntry {
  ScenePropSetup setup = nullptr;
  ScenePropVariant variant = nullptr;
};

// Lifetime: entries installed at start-up by the subsystems that supply
// them; the side byte is set by the scene running. reset_scene_props for
// tests.
struct ScenePropTable {
  ScenePropEntry entries[kScenePropKinds];
  std::uint8_t side_byte = 0;
};
extern ScenePropTable g_scene_props;
void reset_scene_props();

// Places a prop: keeps the placement (x, y, z, w, rotation a, rotation b)
// and marks it placed; its instance takes the position and the turn about
// y (rotation b).
void place_prop(SceneProp* prop, const float placement[8], int a, int b);
// The prop's file-variant offset (0 without a callback) and its set-up.
int scene_prop_variant(const SceneProp* prop);
void setup_scene_prop(SceneProp* prop);

// --- The main scene prop table: model instances the scripted scenes put
// into the world, created from a prop list, placed and turned each frame,
// and released with the scene.
//
// Prop space is the pitch scaled by 0.2 with x mirrored: a figure at pitch
// (x, y, z) stands at (-0.2 x, 0.2 y, 0.2 z). A placement is 8 floats:
// x, y, z, w, rx, ry, rz, w (radians; ry turns about the vertical axis).

inline constexpr int kMainScenePropSlots = 27;
inline constexpr int kPropKindCount = 11;
// The prop rows of the event scenes: two rows of four.
inline constexpr int kPropRowProps = 8;

struct ScenePropSlot {
  ModelInstance* model = nullptr;  // null: the slot is empty
  std::uint8_t kind = 0;
  std::uint8_t instance_number = 0;
  std::uint16_t motion = 0;
  std::int32_t loops = 0;
  std::int32_t place_step = 0;  // 0 until the first placement
  plat::D3DXMATRIX base{};    // the model's base matrix
  plat::D3DXMATRIX matrix{};  // the placed matrix (the model's part 0 reads it)
  float position[4] = {0, 0, 0, 1};
  const std::uint8_t* data = nullptr;
};

// One row of a prop list; a row of kind 0 ends the list. The data, when
// there is any, is kScenePropDataBytes bytes handed to the kind's set-up.
struct ScenePropListRow {
  std::uint8_t model_slot = 0;
  std::uint8_t kind = 0;
  const std::uint8_t* data = nullptr;
  float vector[4] = {1, 1, 1, 1};  // a plain model's scale, an animated one's node colour
};

// Lifetime: the scenes that create props release them; reset for tests
// without destroying anything.
struct MainScenePropTable {
  ScenePropSlot slots[kMainScenePropSlots];
  // The step of load_scene_props_step, shared by every caller, and the
  // frames its wait for the load queue has lasted.
  std::uint8_t load_step = 0;
  std::uint16_t load_wait = 0;
};
extern MainScenePropTable g_main_scene_props;
void reset_main_scene_props();

// Kinds 9 and 10 run their set-up (the prop table's entry of the kind) on
// the new prop; a set-up that places the prop places the slot.
void create_scene_prop(ScenePropSlot* slot, int model_slot, int kind, const std::uint8_t* data, const float* vector);
// Row i into slot i, up to the end row or `capacity`; the number created.
int create_scene_props(ScenePropSlot* slots, int capacity, const ScenePropListRow* list);
int create_main_scene_props(const ScenePropListRow* list);
void release_props_of_list(ScenePropSlot* slots, int rows);
void release_scene_props();

// A scene's props: its model file (an index of the scene file-id table)
// and the list of props made from it.
struct ScenePropSet {
  int scene_file_index = 0;
  const ScenePropListRow* list = nullptr;
};
// The rows of a prop list before its end row.
int scene_prop_list_rows(const ScenePropListRow* list);
// One step of the prop loader, called once a frame until it returns 1:
// releases resource slots 0-1 (and 2-3 with `release_both`), reads the
// set's file into slot 0 (a file the data has not got: no props), waits for the load queue (at most
// kScenePropLoadWaitFrames, then goes on with whatever arrived) and makes
// the props into `slots` (at most `capacity`).
inline constexpr int kScenePropLoadWaitFrames = 240;
int load_scene_props_step(ScenePropSlot* slots, int capacity, const ScenePropSet& set, bool release_both);
int load_scene_props(ScenePropSlot* slots, int capacity, const ScenePropSet& set);
// Releases the set's props and resource slots 0-3.
void unload_scene_props(ScenePropSlot* slots, const ScenePropSet& set);
// Places and turns a prop: relative to a parent placement, to a figure
// (pitch units, facing as Angle16), or as given.
struct ScenePropFigure {
  float x, y, z;
  std::uint16_t facing;
};
void place_scene_prop(ScenePropSlot* slot, const float placement[8], const ScenePropFigure* figure, const float* parent);
void turn_scene_prop(ScenePropSlot* slot, float rx, float ry, float rz);
// Puts a prop on a figure (`figure` below 23 a match figure's slot, 23 and
// up a scene-script entry, kNoPropFigure none): turned by `yaw` and, without
// an offset, by the figure's facing and placed where he stands; with an
// offset placement (8 floats) at that offset, raised for a tall figure.
// The prop is hidden for a frame the figure is not shown. Its clip (slot
// 2's pointer `clip`, kNoPropClip none) starts on the first call at the
// figure's motion frame and follows it later (end mode 1 loops, others
// hold the end). On the first call without an offset the prop's nodes take
// the figure's colour rows by `colour_map` (-1: a dark grey; null: node i
// row i).
inline constexpr int kNoPropFigure = 255;
inline constexpr int kNoPropClip = 255;
void attach_prop_to_figure(ScenePropSlot* slot, int clip, int figure, const std::int8_t* colour_map,
                           const float* offset, float yaw, int end_mode);
// Loops a prop's clip between two motion frames: once the clip reaches
// `end_frame` (0: its end) or has finished, its loop count rises and, until
// the count reaches `loops`, it goes back to `loop_frame`; 1 when the count
// is reached (the count is cleared then). `loops` 0 loops for ever. Frames
// below 0 take the loop window of the slot's motion.
int prop_clip_step(ScenePropSlot* slot, int loops, int end_frame = -1, int loop_frame = -1);
// Eight props of the main table in two rows of four.
void place_prop_rows();
// The main table made again: eight kind-9 props, or ten kind-10 props of
// model slots 0 and 1 at the event scenes' size, each with `data`.
inline constexpr int kKind9Props = 8;
inline constexpr int kKind10Props = 10;
void create_kind9_props(const std::uint8_t* data);
void create_kind10_props(const std::uint8_t* data);
// The five onlookers of an event scene, main slots 15-19: figures of kind
// 8 (their prop-table set-up builds the figure) posed in a small crowd in
// front of the camera, each playing one of five idle motions from a random
// point of its loop and looping it for ever. create_onlookers releases the
// main table first; placing and the motions wait on slot 15's figure. Both
// random draws of each onlooker come from the match random stream.
inline constexpr int kFirstOnlookerSlot = 15;
inline constexpr int kOnlookers = 5;
void create_onlookers();
void place_onlookers();
void step_onlookers();
// Main slots 0-9 turn toward their figure (the data's byte 1; none: the
// figure of slot 1).
void turn_props_to_figures();
// A scene's model file (an index of the scene file-id table) into resource
// slot 0; the variant forms first add the file-variant offset of scene
// files 38 (the kind-10 props) and 62 and 89 (the kind-9 props).
void load_scene_model_file(int scene_file_index);
void load_scene_file_variant_into(int scene_file_index, int resource_slot, const std::uint8_t* data);
void load_scene_file_variant(int scene_file_index, const std::uint8_t* data);
// The prop model takes the lighting of the figure's model.
void copy_prop_model_setting(ModelInstance* prop, const ModelInstance* figure);
// An angle taken to -pi..pi.
float wrap_prop_angle(float a);

// Whether a scene part about the focus player (the foul's offender) may be
// staged: kind 1 always, kind 2 by the referee's facing when the player is
// on the -x half, kind 0 by the referee's facing or the player's reaction;
// never near the lines, while an injury is pending, or while the offender
// walks away or brings the ball.
bool focus_scene_allowed(int kind);
