#include "presentation/presentation.h"


CameraKindCallback g_camera_kind_callback = nullptr;

CameraDataTables g_camera_data_tables;

void set_camera_kind_callback(CameraKindCallback callback) { g_camera_kind_callback = callback; }

void reset_camera_data_tables() { g_camera_data_tables = CameraDataTables{}; }

int set_camera_data_table(int table, const std::uint32_t* pointers) {
  if (table == 0 || table == 1) g_camera_data_tables.tables[table] = pointers;
  return table;
}
void clear_ball_trail() {}
void update_ball_trail() {}
void draw_ball_trail() {}

// The same arithmetic as the view layer's rigid inverse; one piece of code.
