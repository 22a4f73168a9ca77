// 2D display layer: object lists, the start-up registration of the 2D
// layer (frame, name registry, text reader, fonts, kerning, text-texture
// numbers, catalogues, button-glyph escapes) and the services start-up and
// the task list call. The layer's parts have headers of their own:
//   draw_layers.h    draw layers, update list, Screen2D
//   sprites.h        sprites, sprite groups, polylines
//   state_nodes.h    render-state nodes and state pairs
//   textures_2d.h    2D texture registry, texture packs, text textures
//   texture_utils.h  texture image utilities
//   device_draw.h    projection and device vertices
//   fonts.h          fonts and aliases
//   text_banks.h     text banks and language tables
//   text_reader.h    text reader, inline codes, kerning, text textures
//   glyph_cache.h    glyph cache and label glyph lists
//   text_labels.h    text labels, measuring and layout
//   image_catalog.h  image catalogues and strips
//   char_attrs.h     character attributes
//   names_2d.h       name registry and 2D reset
//   layouts.h        layout files, instances and playback
//   loading_screen.h loading screen and its control
#pragma once

#include <cstdint>

#include "ui2d/char_attrs.h"
#include "ui2d/draw_layers.h"
#include "ui2d/fonts.h"
#include "ui2d/text_banks.h"
#include "ui2d/textures_2d.h"

void init_code_module_table();
void init_node_systems();
void init_2d_game_services();
// Both object lists made anew and empty (for tests, after the memory areas
// are reset).
void reset_object_lists();
void init_message_windows();
void run_logic_objects();
void run_display_objects();
struct GameObject;
// Object list 0 (stepped by the logic step) and list 1 (stepped while drawing).
void add_logic_object(GameObject* object);
void add_display_object(GameObject* object);
// Unlinks and frees the object.
void remove_object(GameObject* object);

// Pad-event handlers of the 2D layer's widgets: the pad-event service sits
// above this layer, so widgets register through these calls. Event buttons
// and kinds are the service's (buttons 0..3 up, down, right, left, 5..14 the
// buttons; kinds 0 pressed, 1 repeat, 2 held, 3 released).
using WidgetPadDispatcher = int (*)(int event_index, std::uintptr_t user_value, int id);
int add_widget_pad_handler(int controller, int event_button, int kind, WidgetPadDispatcher fn,
                           std::uintptr_t user_value);
void remove_widget_pad_handler(int id);
int widget_pad_event_button(int event_index);
int widget_pad_event_kind(int event_index);
// The global frame counter of the object lists (widgets animating in step).
std::uint32_t widget_frame_count();

// Button glyph entry i (entries 17..19 in the current text language).
const char* glyph_entry(int i);
// The escape handlers of the substitution slots 0..6.
void glyph_escape_0(const char* letter);
void glyph_escape_1(const char* letter);
void glyph_escape_2(const char* letter);
void glyph_escape_3(const char* letter);
void glyph_escape_4(const char* letter);
void glyph_escape_5(const char* letter);
void glyph_escape_6(const char* letter);

// True while the loading screen runs (its state above 1).
int loading_screen_running();
void register_text_layer_resource();
void open_2d_services();
void close_2d_services();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_object_list_records();
