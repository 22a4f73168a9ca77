// Memory-card emulation on files.
#pragma once

void card_close_all();
