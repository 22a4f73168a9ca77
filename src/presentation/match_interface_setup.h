// The in-match interface's set-up and the HUD resource loader.
//
// ui_setup_step runs once a frame on level 2 of the game-state stack while
// the match loads:
//   0  start the match text loader      1  wait for it
//   2..6 the match's emblems: catalogues, the emblem set, catalogues let go
//   7  pause resources, HUD loader     8  wait for the HUD loader
//   9  pause and result objects
//   10 done
// The HUD loader goes through four stages (resources; text-image tables;
// the HUD itself, created hidden; release of the set-up-only font) and
// hud_unload_step undoes them from the highest one down, one a frame.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"

struct ResourceRequest;

// Lifetime: from create_hud_loader to the last hud_unload_step.
struct HudLoader {
  std::uint32_t sub_steps[4] = {};
  std::int32_t stage = 0;
  ResourceRequest* requests = nullptr;
  std::int32_t request_count = 0;
  std::uint32_t flags = 0;  // bit n: stage n done
  FileId layout_file = 0;
};
extern HudLoader* g_hud_loader;

FileId hud_layout_file_of_style(std::uint32_t style);
void create_hud_loader();
int hud_loader_step();
int hud_unload_step();
FileId hud_layout_file();

// Lifetime: per match (the stored pause context, 255 when not loaded).
struct PauseResources {
  std::uint8_t context[2] = {255, 255};
  std::uint8_t data_loaded[2] = {};
  float screen[2] = {};
  float full_rect[4] = {};
  float origin_rect[4] = {};
};
extern PauseResources g_pause_resources;

int ui_setup_step();
void load_pause_resources();
void unload_pause_resources();
void reset_match_interface_setup();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_hud_resource_rows();
