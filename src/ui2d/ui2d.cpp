#include "ui2d/ui2d.h"

#include "shell/console/game_objects.h"
#include "shell/console/pad_events.h"
#include "shell/task_list.h"

namespace {
// Lifetime: created once at start-up, kept for the whole run.
struct GameObjectLists {
  ObjectListHolder* logic = nullptr;    // list 0
  ObjectListHolder* display = nullptr;  // list 1
};
GameObjectLists g_object_lists;
}  // namespace

void init_code_module_table() {}
void init_node_systems() {}
void init_object_lists() {
  if (!g_object_lists.logic) g_object_lists.logic = create_object_list();
  if (!g_object_lists.display) g_object_lists.display = create_object_list();
  add_task(run_display_objects, 5);
  init_pad_event_handlers();
  mnPadEvInit();
}
void init_message_windows() {}
void run_logic_objects() {
  count_object_frame();
  run_object_list(g_object_lists.logic);
}

void run_display_objects() { run_object_list(g_object_lists.display); }

void add_logic_object(GameObject* object) { add_object_to_list(g_object_lists.logic, object); }
void add_display_object(GameObject* object) { add_object_to_list(g_object_lists.display, object); }

void remove_object(GameObject* object) {
  unlink_object(object);
  object_free(object);
}
void node_frame_update() {}
void draw_2d_layer(int) {}

std::uint32_t language_text_id(int n) { return static_cast<std::uint32_t>(n); }
std::uint32_t language_bank_file(int n) { return static_cast<std::uint32_t>(n); }
void load_texture_pack_in(std::uint32_t, const int[2]) {}
void load_text_bank_default(std::uint32_t) {}
void Font(int) {}
void select_texture(int) {}
void font_ready(int) {}
void tag_address_range(int, std::uint32_t, std::uint32_t, int) {}
void init_text_layer() {}
void load_system_texts() {}
void unload_text_bank(std::uint32_t) {}
void load_font_default(int) {}
void end_loading_screen(int) {}
void register_text_layer_resource() {}
void setup_2d_objects() {}
