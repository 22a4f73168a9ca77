// Image catalogues of the 2D layer, as far as the memory areas move them.
#pragma once

#include <cstddef>

int image_catalog_loaded(int n);
std::size_t image_catalog_size(int n);
void* image_catalog_data(int n);
// Moves catalogue n's data into new_block and rebases its pointers.
void image_catalog_move(int n, void* new_block);
