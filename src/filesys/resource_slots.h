// Scene resource slots loaded by file id.
#pragma once

void set_resource_area(int area);
