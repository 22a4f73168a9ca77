#include "filesys/middleware/thread_manager.h"

int adxm_exec_main() { return 0; }
