// 2D display layer: object lists, node systems, fonts and text banks, as far
// as start-up and the task list need them.
#pragma once

#include <cstdint>

void init_code_module_table();
void init_node_systems();
void init_object_lists();
void init_message_windows();
void run_logic_objects();
void run_display_objects();
struct GameObject;
// Object list 0 (stepped by the logic step) and list 1 (stepped while drawing).
void add_logic_object(GameObject* object);
void add_display_object(GameObject* object);
// Unlinks and frees the object.
void remove_object(GameObject* object);
void node_frame_update();
void draw_2d_layer(int pass);

std::uint32_t language_text_id(int n);
std::uint32_t language_bank_file(int n);
void load_texture_pack_in(std::uint32_t file_id, const int area_record[2]);
void load_text_bank_default(std::uint32_t file);
void Font(int id);
void select_texture(int number);
void font_ready(int id);
void tag_address_range(int key, std::uint32_t first, std::uint32_t last, int bit);
void init_text_layer();
void load_system_texts();
void unload_text_bank(std::uint32_t file);
void load_font_default(int id);
void end_loading_screen(int mode);
void register_text_layer_resource();
void setup_2d_objects();
