// Where a side of the team settings screen reads its input: a pad slot
// 0..7, one of two scripted pad streams (253, 254; the guided help drives
// the screen with them), or nobody (every other value; all words read 0).
// And the small dialog boxes the pages share: the text box and timed
// message, the yes/no box and the team banner.
#pragma once

#include <cstdint>

#include "frontend/team_settings/widgets.h"

constexpr std::uint8_t kScriptStream0 = 253, kScriptStream1 = 254, kNoInput = 255;
constexpr std::uint32_t kButtonBack = 0x1000, kButtonConfirm = 0x4000, kButtonExtra = 0x2000,
                        kButtonFast = 0x8000, kButtonSwitch = 0x0008;
constexpr std::uint32_t kDirUp = 0x10, kDirRight = 0x20, kDirDown = 0x40, kDirLeft = 0x80, kDirections = 0xf0;
constexpr std::uint32_t kPageBack = 0x0400, kPageForward = 0x0800;

// A script: pairs of (duration in 1/60 s, pad word); a word of 0 ends it
// once its duration has passed.
struct PadScriptPair {
  std::uint32_t duration = 0;
  std::uint32_t word = 0;
};

// Lifetime: per session; idle until a script starts.
struct ScriptedInputStream {
  std::uint32_t hold_count = 0;
  std::uint32_t last_frame = 0xffffffff;
  std::uint32_t current_word = 0;
  std::uint32_t state = 0;  // 0 idle, 1 playing, 2 finished
  const PadScriptPair* pair = nullptr;
};
extern ScriptedInputStream g_script_streams[2];
void reset_side_input();

std::uint32_t side_buttons_pressed(std::uint8_t source);
std::uint32_t side_direction_repeat(std::uint8_t source);
std::uint32_t side_direction_repeat_rotated(std::uint8_t source);
bool side_buttons_held(std::uint8_t source, std::uint32_t mask);
// Back (1) and confirm (2), each with its menu sound; 0 when neither is
// pressed.
int back_or_confirm(std::uint32_t pressed);

int script_stream_start(std::uint8_t source, const PadScriptPair* script);
std::uint32_t script_stream_state(std::uint8_t source);
std::uint32_t script_stream_step(std::uint8_t source);

// The plain text box (the timed message counts its frames in `count`).
struct TextBox {
  std::uint8_t count = 0;
  UiNode* root = nullptr;
  UiNode* text = nullptr;
};
struct YesNoBox {
  std::uint8_t answer = 1;  // 0 yes, 1 no
  UiNode* root = nullptr;
  UiNode* captions[2] = {};
  Sprite* bar = nullptr;
  Rect rect;
};

void build_text_box(const Rect& r, TextBox* box, const char* text, int format, int option, float depth);
void free_text_box(TextBox* box);
void show_timed_message(TextBox* box, float x, float y, float depth);
int timed_message_input(TextBox* box, std::uint8_t source);
int message_input(TextBox* box, std::uint8_t source);
void build_yes_no_box(YesNoBox* box, const Rect& r, float depth, std::uint32_t question);
int yes_no_input(YesNoBox* box, std::uint8_t source);
int yes_no_answer(const YesNoBox* box);
void set_yes_no_answer(YesNoBox* box, int answer);
void free_yes_no_box(YesNoBox* box);

// The team banner over a side's half: the team's name, its emblem and an
// optional underline. Flag side 1 draws it 158 units further left, the
// name set to the right and the emblem on the right end.
struct EmblemList;
struct TeamBanner {
  // Its place and the place it slides to (board_banner_slide).
  std::int16_t x = 0, y = 0, target_x = 0, target_y = 0;
  EmblemList* emblems = nullptr;  // one entry: the team shown
  std::int32_t team = -1;
  UiNode* root = nullptr;
  UiNode* name = nullptr;
  Sprite* emblem = nullptr;
};
constexpr float kBannerShift = 158.0f;
// Team -1 (or no team) shows no name and no emblem.
void build_team_banner(TeamBanner* banner, float x, float y, int flag_side, float depth, std::int32_t team,
                       bool underline);
// A team's emblem (emblem list kind 1) at its own size times 0.6875,
// centred on (cx, cy); nothing for team -1 or a missing image.
Sprite* add_emblem_sprite(UiNode* holder, EmblemList* list, std::int32_t team, float cx, float cy);
