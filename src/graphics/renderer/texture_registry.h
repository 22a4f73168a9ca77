// Texture registry.
#pragma once

void TexInit();
void TexTerm();
