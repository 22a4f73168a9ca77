#include "ui2d/ui2d.h"

#include "shell/task_list.h"

void init_code_module_table() {}
void init_node_systems() {}
void init_object_lists() { add_task(run_display_objects, 5); }
void init_message_windows() {}
void run_logic_objects() {}
void run_display_objects() {}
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
