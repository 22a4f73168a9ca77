// The stadium's per-frame view callback that the match preparation gives
// the stadium effects. Each stadium's own callback would hide and show its
// models by the camera's angle and distance and steer the crowd effects by
// what the camera sees; until the stadiums carry their own, one callback
// serves them all with the least of that: the crowd sections at rest, both
// ends' flares lit when the smoke is in its goal mode, the stand flashes'
// channel allowed, the rain's shower control running, and the glare shown
// whenever no show is running.
#pragma once

void stadium_view_callback();
