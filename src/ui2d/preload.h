// Preload lists: a screen declares the 2D resources it needs (fonts,
// texture packs, image catalogues, text banks, layout files); one call
// starts every load, a second polls until all are resident, a third frees
// them. A small job record drives a list as a step machine.
#pragma once

#include <cstdint>

struct ResourceRequest {
  std::int32_t type;  // 0 font, 1 texture pack by text key, 2 catalogue, 3 text bank, 4 layout file
  std::int32_t id;
  std::int8_t area;   // second member of the heap pair
};

struct PreloadJob {
  const ResourceRequest* list = nullptr;
  int count = 0;
  int state = 0;  // 0 not started, 1 loading
};

void start_preload(const ResourceRequest* list, int count);
void start_preload_list(const ResourceRequest* list, int count);
int preload_done(const ResourceRequest* list, int count);
int preload_list_done(const ResourceRequest* list, int count);
void free_preload(int count, const ResourceRequest* list);
void free_preload_list(const ResourceRequest* list, int count);
PreloadJob* create_preload_job(const ResourceRequest* list, int count);
int step_preload_job(PreloadJob* job);
void free_preload_job(PreloadJob* job);
