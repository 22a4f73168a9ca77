// Small pieces the panels and screens share: UiStateTimer (a value that
// slides to a target in a number of steps), the position-label sheet,
// text fitting for labels, object pools and the private-area sizes of game
// objects.
#pragma once

#include <cstdint>

struct Sprite;
struct TextLabel;

struct UiStateTimer {
  std::int16_t current = 0;
  std::int16_t target = 0;
  std::int16_t step = 0;
  std::int16_t steps = 0;
};

int ui_state_request(UiStateTimer* timer, std::int16_t target);
int ui_state_set_steps(UiStateTimer* timer, std::int16_t steps);
int ui_state_step(UiStateTimer* timer);
int ui_state_pending(const UiStateTimer* timer);
int ui_state_current(const UiStateTimer* timer);

// Position labels: texture 20001, 23 labels of 28 x 15 texels.
constexpr std::uint32_t kPositionLabelTexture = 20001;
constexpr int kPositionLabelCount = 23;
int set_position_label(Sprite* sprite, int label);
int position_label_of_group(int index);
int set_position_label_of_group(Sprite* sprite, int index);
// The label of a formation role's position code (codes above 16 give
// label 7).
int position_label_of_role(std::uint8_t role);

// Text fitting.
int set_text_fitting(TextLabel* label, std::uint32_t text_id);
int ensure_text_spacing(TextLabel* label);
int fit_text_width(TextLabel* label, std::uint8_t format);

// Object pools: game objects kept on a free list and taken into an in-use
// list. The record is the caller's, or allocated by object_pool_create.
struct ObjectList;
struct GameObject;
struct ObjectPool {
  ObjectList* in_use = nullptr;
  ObjectList* free = nullptr;
  std::int32_t added = 0;
  std::uint32_t flags = 0;  // bit 0: allocated by object_pool_create
};
// Null when the record or either list cannot be made.
ObjectPool* object_pool_create(ObjectPool* pool);
void object_pool_add(ObjectPool* pool, GameObject* object);
GameObject* object_pool_take(ObjectPool* pool);
void object_pool_give_back(ObjectPool* pool, GameObject* object);
ObjectList* object_pool_in_use(const ObjectPool* pool);
// Unlinks the objects still on either list (they are not freed), frees both
// lists, and the record when object_pool_create allocated it.
void object_pool_release(ObjectPool* pool);

// Lookups. The team attribute flag is bit 0 of a built-in team's flag word
// (index 0..243; 0 outside); by number, 0..108 names the team whose national
// index is that number and 109..281 the team whose club index is number -
// 109 (0 when none matches).
int team_attribute_of_record(int index);
int team_attribute(int number);
// Six text ids (a negative id gives no text) to the message bar under the
// keys 5, 6, 11, 12, 13 and 15.
int show_message_texts_by_id(const std::int32_t ids[6]);

std::int32_t return_28();
std::int32_t return_15();
