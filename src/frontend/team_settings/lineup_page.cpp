// The free line-up page: the user picks a player on the list, then a
// second one to exchange him with; the line-up rules decide whether the
// exchange is a swap, a pending substitution or refused.
#include <algorithm>

#include "frontend/team_settings/team_settings.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"

namespace {

constexpr int kStay = 37;

int leave(TeamSettingsSide& s) {
  list_mark(s.list, kNoRow);
  list_hide_cursor(s.list);
  s.list.confirm_mode = 1;
  if (s.menu_depth > 0) --s.menu_depth;
  return s.lineup_return;
}

}  // namespace

int page_swap_players(TeamSettingsSide& s) {
  PlayerListPanel& l = s.list;
  switch (s.step) {
    case 0:
      l.first_row = 0;
      l.row_count = s.work.present_count;
      l.confirm_mode = 0;
      list_move_cursor(l, 0, false, true);
      s.step = 1;
      return kStay;
    case 1: {
      const int r = list_input(l, side_source(s));
      if (r == 1) return leave(s);
      if (r == 2) {
        SD_call(kSoundMenuDecide);
        list_mark(l, l.cursor_row);
        s.step = 2;
      }
      return kStay;
    }
    default: {
      const int r = list_input(l, side_source(s));
      if (r == 1) {
        list_mark(l, kNoRow);
        s.step = 1;
      } else if (r == 2) {
        if (!lineup_swap(s.work, l.marked_row, l.cursor_row, s.flags)) {
          SD_call(kSoundMenuRefused);
          return kStay;
        }
        list_mark(l, kNoRow);
        list_refresh(l, &s.work);
        mirror_to_other_side(s);
        side_refresh_views(s);
        show_cursor_player(s);
        SD_call(kSoundMenuDecide);
        s.step = 1;
      }
      return kStay;
    }
  }
}
