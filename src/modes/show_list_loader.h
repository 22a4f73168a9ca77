// The stadium's show lists for the show player: the show resource (a list
// of packed show lists) that the match preparation hands over with the
// stadium's effect resources, and the block of the one list being played.
#pragma once

#include "presentation/stadium_data.h"

// The show resource (an empty span: none). The bytes stay the caller's.
void set_show_resource(ByteSpan resource);
// Unpacks show list n of the resource into a block of its own, reads it and
// gives it to the show player; false (and the player without a list) when
// the resource has no such list or it does not read.
bool load_show_list(int n);
// Frees the block; the player has no list after it.
void free_show_list();
