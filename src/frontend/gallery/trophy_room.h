// The trophy room (show 0 of the gallery): the game's 19 trophies as icons,
// the selected trophy's name and distinction, and for a trophy the player
// has won its model turning slowly on a pedestal view. Which trophies are
// won is read from the system data record (bits 0..18 of the won word;
// bits 19..25 extra distinctions of trophies 6..12); the room changes
// nothing. With no trophy won it loads no model or texture file.
//
//   step 0 read the won word, queue the picture pack   1 request the layout
//   2 build, show the first trophy, request the models 3 request the textures
//   4 set the model view up    5 wait for the fade-in   6 keys and turning
//   7 cover, take the view down   8 release; returns 1
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/renderer/model_data.h"

struct LayoutFile;
struct LayoutInstance;
struct LayoutItem;
struct ModelInstance;
struct StatePair;

inline constexpr int kTrophies = 19;
inline constexpr int kTrophyItems = 21;
inline constexpr std::uint32_t kTrophyModelCount = 19;
inline constexpr std::uint32_t kTrophyTextureCount = 10;
inline constexpr float kTrophyTurnStep = 0.7f;

struct TrophyRow {
  std::uint32_t distinction_mask;
  std::int8_t distinction_animation;
  std::int8_t league_row;
};
extern const TrophyRow kTrophyTable[kTrophies];

// One trophy model: where it lies in the model file and the room's working
// copy of it.
struct TrophyModel {
  std::vector<std::uint8_t> copy;
  MeshData mesh;
};

// Lifetime: per visit of the room (back to the start on its exit).
struct TrophyRoomState {
  std::uint32_t step = 0;
  std::int32_t trophy = 0;  // selected
  std::int32_t shown = -1;  // shown (its icon plays the selected state)
  std::uint32_t won = 0;
  std::uint32_t icon_state[kTrophies + 2] = {};  // entry t + 1 = 2 when trophy t is won
  LayoutFile* layout = nullptr;
  LayoutInstance* items[kTrophyItems] = {};
  float angle = 0.0f;
  TrophyModel models[kTrophyModelCount];
  std::uint8_t models_loaded = 0;
  void* texture_block = nullptr;
  ModelInstance* model = nullptr;
  std::int32_t model_trophy = -1;  // the trophy whose mesh the model shows
  LayoutItem* labels[2] = {};
  StatePair* state_pair = nullptr;
  std::uint8_t failed = 0;
};
extern TrophyRoomState g_trophy_room;

std::int32_t trophy_room_screen();
// The selection move of a direction key (0x10 up, 0x20 down, 0x40 left,
// 0x80 right).
int trophy_after_move(int trophy, std::int32_t dir);
void show_trophy(int force);
// The 19 trophy models out of a loaded model file; false (and nothing
// kept) when its first word is not 19 or a model lies outside it.
bool take_trophy_models(const std::uint8_t* file, std::size_t size);
void free_trophy_models();
// The turn angle after one frame.
float turn_trophy(float angle);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_trophy_room();
