// The option pop-up list: a box of up to eight text options, with an
// optional title, that asks one small question (a value for a player or a
// formation setting) beside the row or item it concerns. A fill callback
// describes the options for a request, a placement callback places the box,
// a validation callback judges a confirmed value.
#pragma once

#include <cstdint>

#include "frontend/team_settings/widgets.h"

constexpr int kPopupOptions = 8;

struct OptionDescription {
  float width = 0;
  const char* texts[kPopupOptions] = {};
  int title_colour = 0;
  std::int32_t values[kPopupOptions] = {};
  std::uint8_t enabled[kPopupOptions] = {};
  std::uint8_t has_enabled_flags = 0;
  std::uint8_t has_values = 0;
  std::uint8_t keep_cursor = 0;
  std::int32_t current = 0;
  const char* title = nullptr;
};

using PopupFill = void (*)(void* user, int request, OptionDescription& out);
using PopupPlace = void (*)(void* user, int request, Rect& box);
using PopupValidate = int (*)(void* user, int request, std::int32_t value);

struct OptionPopupList {
  std::uint8_t title_colour = 0;
  std::uint8_t count = 0;
  std::uint8_t cursor = 0;
  std::uint8_t initial = 255;
  std::uint8_t request = 0;
  std::uint8_t enabled[kPopupOptions] = {};
  std::uint8_t title_shown = 0;
  std::int32_t values[kPopupOptions] = {};
  PopupFill fill = nullptr;
  void* fill_user = nullptr;
  PopupPlace place = nullptr;
  void* place_user = nullptr;
  PopupValidate validate = nullptr;
  void* validate_user = nullptr;
  UiNode* root = nullptr;  // the group node, hidden until built
  UiNode* strips = nullptr;
  UiNode* texts[kPopupOptions] = {};
  UiNode* title = nullptr;
  Sprite* highlight = nullptr;
  Rect box;
};

void option_list_init(OptionPopupList& list, UiNode* parent, float depth);
int option_list_open(OptionPopupList& list, int request);
void option_list_select(OptionPopupList& list, int option);
// 0 nothing, 1 back, 2 chosen, 3 moved, 4 refused, 7 chosen with a
// follow-up.
int option_list_input(OptionPopupList& list, std::uint32_t pressed, std::uint32_t repeat);
int option_list_validate(const OptionPopupList& list);
void option_list_free(OptionPopupList& list);
// Hides the box and drops its content (the group node stays).
void option_list_clear(OptionPopupList& list);
