// Cache of the open files of the data folder.
#pragma once

struct FileCacheGroup;

FileCacheGroup* wxfic_open(const char* folder, int depth, void* work, int work_size);
