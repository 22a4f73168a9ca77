#include "presentation/presentation.h"

#include "match/core/neighbour_calls.h"


CameraKindCallback g_camera_kind_callback = nullptr;

CameraDataTables g_camera_data_tables;

void set_camera_kind_callback(CameraKindCallback callback) { g_camera_kind_callback = callback; }

void reset_camera_data_tables() { g_camera_data_tables = CameraDataTables{}; }

int set_camera_data_table(int table, const std::uint32_t* pointers) {
  if (table == 0 || table == 1) g_camera_data_tables.tables[table] = pointers;
  return table;
}
BallTrailState g_ball_trail;
EventSceneCameraStart g_event_scene_camera;

void reset_ball_trail() { g_ball_trail = BallTrailState{}; }

void start_ball_trail(std::uint32_t mode) {
  if (g_ball_trail.mode == 0) g_ball_trail.mode = mode;
}

void stop_ball_trail() { g_ball_trail.mode = 0; }

void reset_event_scene_camera() { g_event_scene_camera = EventSceneCameraStart{}; }

void start_event_scene_camera(std::uint32_t value) {
  g_event_scene_camera.start_value = value;
  g_event_scene_camera.event_count = 0;
}

void clear_ball_trail() { note_neighbour_call("clear_ball_trail"); }
void update_ball_trail() { note_neighbour_call("update_ball_trail"); }
void draw_ball_trail() { note_neighbour_call("draw_ball_trail"); }

// The same arithmetic as the view layer's rigid inverse; one piece of code.
