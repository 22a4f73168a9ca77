#include "filesys/load_queue.h"

// Nothing is ever queued yet: the queue is always idle.
void init_data_archives() {}
void run_load_queue() {}
int loads_idle() { return 1; }
int load_finished(FileId) { return 1; }
void cancel_all_loads() {}
