// Scene resource slots loaded by file id.
#pragma once

void set_resource_area(int area);

// A scene resource slot loaded by file id. Least behaviour so far: a load
// completes at once and a release forgets it.
void start_resource_slot_load(int slot, int file_id);
int resource_slot_loaded(int slot);
void release_resource_slot(int slot);
