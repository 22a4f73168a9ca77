#include "presentation/stadium_light.h"

float light_at_point(float, float) { return 1.0f; }
