// The crowd director's view of the match, filled from the match records.
#pragma once

void install_crowd_view_source();
