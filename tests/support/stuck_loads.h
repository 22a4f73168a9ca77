// A load queue that never settles, for the tests of the bounded waits: a
// file source that knows every file's size but never reads, so no load it
// is given ever finishes; with `with_load` one load is queued on it at once,
// so loads_idle() stays 0. The queue as it was comes back when the object
// goes out of scope.
#pragma once

#include "filesys/load_queue_local.h"

namespace kvtest {

class StuckLoadQueue {
 public:
  explicit StuckLoadQueue(bool with_load = true);
  ~StuckLoadQueue();
  StuckLoadQueue(const StuckLoadQueue&) = delete;
  StuckLoadQueue& operator=(const StuckLoadQueue&) = delete;

 private:
  LoadQueueState saved_;
};

}  // namespace kvtest
