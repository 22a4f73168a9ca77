// Contacts of players with the loose ball. Least behaviour so far.
#pragma once

#include <cstdint>

void run_loose_ball_contacts();
