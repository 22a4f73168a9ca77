/*
 * Shared helpers for 2D screens: a value that slides in steps, sprites cut from the position-label
 * sheet, text made to fit its label, a pool of game objects, and lookups in built-in tables. The
 * slide keeps its state in the caller's UiStateTimer: a request sets the goal, and repeated step
 * calls move the value until nothing is pending. A pool is created, filled, and then passes
 * objects between its free and in-use lists until it is released.
 */
#include "ui2d/widgets.h"

#include "match/ai/tactics/team_positions.h"
#include "modes/team_database.h"
#include "shell/console/game_objects.h"
#include "core/memory_area.h"
#include "ui2d/message_windows.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"

namespace {

constexpr int kLabelOfCode[17] = {0, 3, 2, 3, 6, 5, 8, 11, 10, 12, 15, 14, 16, 20, 19, 21, 22};
constexpr int kLabelOfGroup[14] = {0, -1, 2, 3, 4, 8, 9, 12, 13, 16, 18, 21, 22, -1};
// Short forms followed at most this often (a cycle of links ends here).
constexpr int kMaxShortForms = 16;

}  // namespace

int ui_state_request(UiStateTimer* t, std::int16_t target) {
  if (!t) return 0;
  t->target = target;
  t->step = 0;
  return 1;
}

int ui_state_set_steps(UiStateTimer* t, std::int16_t steps) {
  if (!t) return 0;
  t->steps = steps;
  t->step = 0;
  return 1;
}

int ui_state_step(UiStateTimer* t) {
  if (!t) return 0;
  // The last step lands exactly on the target, and a steps value of 0 or 1 jumps there at once.
  // When this test fails, the divisor below is at least 1.
  if (t->step + 1 >= t->steps) {
    t->current = t->target;
    return t->current;
  }
  // The distance left is divided again by the steps left on each call, so rounding does not pile
  // up. From 0 to 10 with steps at 5, the value goes 2, 4, 7, 10.
  const int d = (t->target - t->current) / (t->steps - t->step - 1);
  int next = t->current + d;
  if ((d < 0 && next < t->target) || (d > 0 && next > t->target)) next = t->target;
  ++t->step;
  t->current = static_cast<std::int16_t>(next);
  return t->current;
}

int ui_state_pending(const UiStateTimer* t) { return t && t->current != t->target ? 1 : 0; }
int ui_state_current(const UiStateTimer* t) { return t ? t->current : 0; }

int set_position_label(Sprite* s, int label) {
  if (!s || label < 0 || label >= kPositionLabelCount) return 0;
  set_sprite_texture(s, find_texture(kPositionLabelTexture));
  // The sheet holds eight labels to a column, spaced one texel apart: label 10 is column 1, row 2,
  // so its corner is at (30, 33).
  set_sprite_uv_rect(s, static_cast<std::int16_t>(1 + 29 * (label / 8)), static_cast<std::int16_t>(1 + 16 * (label % 8)),
                     28, 15);
  set_sprite_rect(s, 0, 0, 28, 15);
  set_sprite_visible(s, 1);
  return 1;
}

int position_label_of_group(int index) { return index >= 0 && index < 14 ? kLabelOfGroup[index] : -1; }

int set_position_label_of_group(Sprite* s, int index) {
  const int label = position_label_of_group(index);
  return label < 0 ? 0 : set_position_label(s, label);
}

int position_label_of_role(std::uint8_t role) {
  const int code = role_position_code(role);
  return code >= 0 && code <= 16 ? kLabelOfCode[code] : 7;
}

int set_text_fitting(TextLabel* label, std::uint32_t text_id) {
  if (!label) return 0;
  const char* text = get_text(text_id);
  set_text_string(label, text ? text : "");
  const TextBank* bank = text_bank_of(text_id);
  std::uint32_t id = text_id;
  // A short form is swapped in only while the text is still too tall, so the first form that fits
  // is kept. If the links run out, the last form set stays and the result is still 1.
  for (int i = 0; i < kMaxShortForms && text_label_height(label) > label->box_height; ++i) {
    TextEntry entry{};
    if (!text_entry(bank, id, &entry) || entry.short_id == 0) break;
    // short_id replaces the low 16 bits and the high half is kept: 0x00050012 with a short_id of
    // 0x34 leads to 0x00050034.
    const std::uint32_t shorter = (id & 0xFFFF0000u) | entry.short_id;
    TextEntry next{};
    if (!text_entry(bank, shorter, &next) || !next.text) break;
    set_text_string(label, next.text);
    id = shorter;
  }
  return 1;
}

int ensure_text_spacing(TextLabel* label) {
  if (!label || (label->style != 1 && label->style != 2)) return 0;
  if (label->char_spacing < 1.0f) {
    const float spacing[2] = {1.0f, label->line_spacing};
    set_text_spacing(label, spacing);
  }
  return 1;
}

int fit_text_width(TextLabel* label, std::uint8_t format) {
  if (!label) return 0;
  const float width = text_width(label->string ? label->string : "", label->font_id);
  const std::uint8_t f = width > label->box_width ? kShrinkToFit : format;
  set_text_format(label, f);
  return f;
}

ObjectPool* object_pool_create(ObjectPool* pool) {
  bool allocated = false;
  if (!pool) {
    pool = static_cast<ObjectPool*>(heap_calloc(1, sizeof(ObjectPool)));
    if (!pool) return nullptr;
    allocated = true;
  }
  *pool = ObjectPool{};
  // Set after the reset and before the lists are made, so that a failed list allocation also frees
  // a record allocated here.
  pool->flags = allocated ? 1u : 0u;
  pool->in_use = alloc_list_head();
  pool->free = alloc_list_head();
  if (!pool->in_use || !pool->free) {
    object_pool_release(pool);
    return nullptr;
  }
  return pool;
}

void object_pool_add(ObjectPool* pool, GameObject* object) {
  if (!pool || !pool->free || !object) return;
  list_append(pool->free, &object->node);
  ++pool->added;
}

GameObject* object_pool_take(ObjectPool* pool) {
  if (!pool || !pool->free || !pool->in_use || !pool->free->first) return nullptr;
  ListNode* node = pool->free->first;
  list_prepend(pool->in_use, node);
  return static_cast<GameObject*>(node->owner);
}

void object_pool_give_back(ObjectPool* pool, GameObject* object) {
  if (!pool || !pool->free || !object) return;
  // Returned objects go to the front, where object_pool_take looks, so the last one given back is
  // reused first; object_pool_add queues at the end instead.
  list_prepend(pool->free, &object->node);
}

ObjectList* object_pool_in_use(const ObjectPool* pool) { return pool ? pool->in_use : nullptr; }

void object_pool_release(ObjectPool* pool) {
  if (!pool) return;
  // Either list may be null, since object_pool_create also calls this for a half-built pool.
  for (ObjectList* list : {pool->in_use, pool->free}) {
    if (!list) continue;
    while (list->first) unlink_list_node(list->first);
    free_list_head(list);
  }
  if (pool->flags & 1u) {
    heap_free(pool);
  } else {
    *pool = ObjectPool{};
  }
}

int team_attribute_of_record(int index) {
  if (index < 0 || index >= kTeamTableRows) return 0;
  return kTeamTable[index].flags & 1;
}

int team_attribute(int number) {
  if (number < 0 || number > kNoNation + 172) return 0;
  for (int i = 0; i < kTeamTableRows; ++i) {
    const TeamTableRow& row = kTeamTable[i];
    // Numbers from kNoNation up are compared with the club index after the offset is removed: 120
    // looks for club index 11. The first matching row decides.
    const bool match = number < kNoNation ? row.national_emblem == number : row.club_emblem_index == number - kNoNation;
    if (match) return row.flags & 1;
  }
  return 0;
}

int show_message_texts_by_id(const std::int32_t ids[6]) {
  static constexpr std::int32_t kKeys[6] = {5, 6, 11, 12, 13, 15};
  MessagePair pairs[6];
  for (int i = 0; i < 6; ++i) {
    const std::int32_t id = ids ? ids[i] : -1;
    pairs[i] = {kKeys[i], id < 0 ? nullptr : get_text(static_cast<std::uint32_t>(id))};
  }
  return show_message_pairs(pairs, 6);
}

std::int32_t return_28() { return 28; }
std::int32_t return_15() { return 15; }
