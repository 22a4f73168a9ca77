// Scene props: the props an event scene places (figures, boards, team
// props), their prop table of set-up and file-variant callbacks, and the
// placing of a prop from a 32-byte placement. Least form so far: the scene
// code that creates props and draws them fills these records.
#pragma once

#include <cstdint>

struct ModelInstance;

inline constexpr int kScenePropKinds = 128;
inline constexpr int kScenePropDataBytes = 8;

struct SceneProp {
  std::uint16_t kind = 0;
  // The prop's data bytes: byte 0 its side plus one (0: none, the scene's
  // side byte), byte 1 the mirror flag of placed props and the player slot
  // of player copies, byte 5 the level of player copies.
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
