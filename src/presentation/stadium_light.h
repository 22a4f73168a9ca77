// The stadium light at a pitch point: 1 minus the stadium's shadow
// coverage there (least behaviour so far: no stadium shadows, full light).
#pragma once

float light_at_point(float x, float z);
