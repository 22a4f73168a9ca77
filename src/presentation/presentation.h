// Match presentation: cameras, ball trail and stadium effects, as far as
// start-up and the task list need them.
#pragma once

#include <cstdint>

#include "presentation/replay/ball_trail.h"
#include "presentation/stadium_effects.h"

using CameraKindCallback = void (*)(int kind);

// Lifetime: for the whole run; installed by the game's start-up, told of
// every camera kind the match chooses.
extern CameraKindCallback g_camera_kind_callback;
void set_camera_kind_callback(CameraKindCallback callback);

// The match camera's two data tables: pointer tables (resource slots 4 and
// 5) that the camera code reads entry by entry once they are loaded.
// Lifetime: the whole run; reset_camera_data_tables (tests) clears both.
struct CameraDataTables {
  const std::uint32_t* tables[2] = {};
};
extern CameraDataTables g_camera_data_tables;
void reset_camera_data_tables();
// Stores the table as table 0 or 1 and returns the number (other numbers
// store nothing).
int set_camera_data_table(int table, const std::uint32_t* pointers);


// The event-scene camera's start: its start value and its event list.
// Lifetime: per match (set at game initialisation).
struct EventSceneCameraStart {
  std::uint32_t start_value = 0;
  std::uint8_t event_count = 0;
};
extern EventSceneCameraStart g_event_scene_camera;
void reset_event_scene_camera();
// The start value, with an empty event list.
void start_event_scene_camera(std::uint32_t value);
