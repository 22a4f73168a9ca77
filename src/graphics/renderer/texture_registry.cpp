#include "graphics/renderer/texture_registry.h"

void TexInit() {}
void TexTerm() {}
