// Save command engine: memory-card scripts run a little every frame.
#pragma once

int save_command_frame();
