// Load queue: files requested by archive and number, one started per frame.
#pragma once

#include <cstdint>

using FileId = std::uint32_t;

void init_data_archives();
void run_load_queue();
int loads_idle();
int load_finished(FileId id);
void cancel_all_loads();
