#include "ui2d/image_catalog.h"

// No catalogue is loaded until the 2D layer loads them.
int image_catalog_loaded(int) { return 0; }
std::size_t image_catalog_size(int) { return 0; }
void* image_catalog_data(int) { return nullptr; }
void image_catalog_move(int, void*) {}
