/*
 * Loads, polls and frees lists of 2D resources, picking the call for each request by its type. A
 * caller starts a list, then polls preload_done until every entry is there; a job does both
 * through repeated calls of step_preload_job. Requests of an unknown type are skipped and count as
 * resident, so they cannot hold a list up.
 */
#include "ui2d/preload.h"

#include "filesys/load_queue.h"
#include "ui2d/fonts.h"
#include "ui2d/image_catalog.h"
#include "ui2d/layouts.h"
#include "ui2d/text_banks.h"
#include "ui2d/textures_2d.h"

namespace {

void start_one(const ResourceRequest& r) {
  const int pair[2] = {0, r.area};
  switch (r.type) {
    case 0:
      if (!font_loaded(r.id)) load_font(r.id, pair);
      break;
    case 1: load_texture_pack_in(language_key_file(r.id), pair); break;
    case 2: load_image_catalog(r.id, pair); break;
    case 3: load_text_bank(language_bank_file(r.id), pair); break;
    case 4: load_layout_file(static_cast<FileId>(r.id), pair); break;
    default: break;
  }
}

bool resident(const ResourceRequest& r) {
  switch (r.type) {
    case 0: return font_loaded(r.id) != 0;
    // A texture pack is not looked up itself: it counts as resident once the load queue is idle,
    // so unrelated loads delay it too.
    case 1: return loads_idle() != 0;
    case 2: return image_catalog_loaded(r.id) != 0;
    case 3: return find_text_bank(language_bank_file(r.id)) != nullptr;
    case 4: return find_layout_file(static_cast<FileId>(r.id)) != nullptr;
    default: return true;
  }
}

void free_one(const ResourceRequest& r) {
  switch (r.type) {
    case 0: free_font(r.id); break;
    case 1: free_texture_pack(language_key_file(r.id)); break;
    case 2: free_image_catalog(r.id); break;
    case 3: unload_text_bank(language_bank_file(r.id)); break;
    case 4: free_layout_file(static_cast<FileId>(r.id)); break;
    default: break;
  }
}

}  // namespace

void start_preload(const ResourceRequest* list, int count) {
  for (int i = 0; list && i < count; ++i) start_one(list[i]);
}

void start_preload_list(const ResourceRequest* list, int count) {
  if (list) start_preload(list, count);
}

int preload_done(const ResourceRequest* list, int count) {
  // A null or empty list counts as done.
  for (int i = 0; list && i < count; ++i)
    if (!resident(list[i])) return 0;
  return 1;
}

int preload_list_done(const ResourceRequest* list, int count) { return preload_done(list, count); }

void free_preload(int count, const ResourceRequest* list) {
  for (int i = 0; list && i < count; ++i) free_one(list[i]);
}

void free_preload_list(const ResourceRequest* list, int count) { free_preload(count, list); }

PreloadJob* create_preload_job(const ResourceRequest* list, int count) {
  if (!list || count <= 0) return nullptr;
  // The job keeps the pointer, not a copy, so the list must outlive it.
  return new PreloadJob{list, count, 0};
}

int step_preload_job(PreloadJob* job) {
  if (!job) return 1;
  if (job->state == 0) {
    start_preload(job->list, job->count);
    job->state = 1;
    return 0;
  }
  if (!preload_done(job->list, job->count)) return 0;
  // The job deletes itself on the step that returns 1, so the caller must then neither step nor
  // free it. The loaded resources stay until free_preload.
  delete job;
  return 1;
}

void free_preload_job(PreloadJob* job) {
  if (!job) return;
  free_preload(job->count, job->list);
  delete job;
}
