/*
 * Keeps the values that start-up and match set-up hand to the camera code: a callback, two table
 * pointers and the event-scene start. The functions here store or reset them and do nothing
 * further.
 */
#include "presentation/presentation.h"

#include "match/core/neighbour_calls.h"


CameraKindCallback g_camera_kind_callback = nullptr;

CameraDataTables g_camera_data_tables;

void set_camera_kind_callback(CameraKindCallback callback) { g_camera_kind_callback = callback; }

void reset_camera_data_tables() { g_camera_data_tables = CameraDataTables{}; }

int set_camera_data_table(int table, const std::uint32_t* pointers) {
  // Only the pointer is kept, so the table's memory must stay valid.
  if (table == 0 || table == 1) g_camera_data_tables.tables[table] = pointers;
  return table;
}
EventSceneCameraStart g_event_scene_camera;

void reset_event_scene_camera() { g_event_scene_camera = EventSceneCameraStart{}; }

void start_event_scene_camera(std::uint32_t value) {
  g_event_scene_camera.start_value = value;
  g_event_scene_camera.event_count = 0;
}


// The same arithmetic as the view layer's rigid inverse; one piece of code.
