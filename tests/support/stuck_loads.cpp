/*
 * Swaps the global load queue for one whose source only answers sizes, and restores the saved copy
 * on destruction.
 */
#include "support/stuck_loads.h"

#include <gtest/gtest.h>

#include "filesys/load_queue.h"

namespace kvtest {

namespace {
std::uint32_t any_size(FileId) { return 4096; }
const FileSource kStuckSource = {nullptr, nullptr, any_size};
}  // namespace

StuckLoadQueue::StuckLoadQueue(bool with_load) : saved_(g_load_queue) {
  // The initialiser list has already saved the queue that this call overwrites.
  init_load_queue(-1);
  g_load_queue.source = &kStuckSource;
  if (!with_load) return;
  EXPECT_EQ(request_file_load_simple(make_file_id(1, 5), nullptr, nullptr, 0), 1);
  EXPECT_EQ(loads_idle(), 0);
}

StuckLoadQueue::~StuckLoadQueue() { g_load_queue = saved_; }

}  // namespace kvtest
