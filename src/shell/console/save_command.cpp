#include "shell/console/save_command.h"

// With an empty request list the engine does nothing and returns 0.
int save_command_frame() { return 0; }
