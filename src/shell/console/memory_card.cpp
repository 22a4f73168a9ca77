#include "shell/console/memory_card.h"

// No card file is ever opened (nothing posts a save request), so there is
// nothing to close.
void card_close_all() {}
