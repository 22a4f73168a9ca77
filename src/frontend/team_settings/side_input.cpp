/*
 * Turns a side's input source into pad words and runs the small boxes that react to them. A source
 * is a pad slot or a scripted stream, and one that is neither reads as 0. Reading a script also
 * advances it: the press and direction readers call script_stream_step, which moves on once per
 * value of g_screen_frame_counter, so readers within a frame share one word. The build functions
 * free a box's old nodes before making new ones. The input functions of the boxes return a small
 * code and leave the box standing, so the caller frees it.
 */
#include "frontend/team_settings/side_input.h"

#include "core/system_values.h"
#include "frontend/team_settings/formation_board.h"
#include "modes/emblems.h"
#include "modes/team_database.h"
#include "shell/console/pad_library.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/ui_node.h"

ScriptedInputStream g_script_streams[2];

namespace {

constexpr std::uint8_t kTimedMessageFrames = 20;
constexpr std::uint32_t kTimedMessageText = 0x10c000f;
constexpr Rgba kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};
constexpr float kQuestionLineHeight = 16.0f;

ScriptedInputStream* stream_of(std::uint8_t source) {
  if (source == kScriptStream0) return &g_script_streams[0];
  if (source == kScriptStream1) return &g_script_streams[1];
  return nullptr;
}

// The left stick's newly-moved inputs as direction bits.
std::uint32_t stick_bits(std::uint32_t inputs) {
  std::uint32_t w = 0;
  if (inputs & (1u << kLeftStickLeft)) w |= kDirLeft;
  if (inputs & (1u << kLeftStickRight)) w |= kDirRight;
  if (inputs & (1u << kLeftStickUp)) w |= kDirUp;
  if (inputs & (1u << kLeftStickDown)) w |= kDirDown;
  return w;
}

}  // namespace

// Puts both streams back to idle even in mid-script. Afterwards script_stream_start, which refuses
// a stream in state 1, accepts a new script.
void reset_side_input() {
  for (ScriptedInputStream& s : g_script_streams) s = ScriptedInputStream{};
}

std::uint32_t side_buttons_pressed(std::uint8_t source) {
  if (source < kPadSlots) return pad_pressed(source) | stick_bits(g_pad_library.states[source].input_pressed);
  if (stream_of(source)) return script_stream_step(source);
  return 0;
}

std::uint32_t side_direction_repeat(std::uint8_t source) {
  if (source < kPadSlots)
    return (pad_repeat(source) & kDirections) | stick_bits(g_pad_library.states[source].input_repeat);
  // Scripts have no auto-repeat: a direction comes through only in the frame its word is issued.
  if (stream_of(source)) return script_stream_step(source) & kDirections;
  return 0;
}

// Turns pad directions by half a circle, so up and right (0x30) come out as down and left (0xc0).
// Script words pass unturned.
std::uint32_t side_direction_repeat_rotated(std::uint8_t source) {
  const std::uint32_t w = side_direction_repeat(source);
  if (source >= kPadSlots) return w;
  std::uint32_t r = w & ~kDirections;
  if (w & kDirUp) r |= kDirDown;
  if (w & kDirDown) r |= kDirUp;
  if (w & kDirLeft) r |= kDirRight;
  if (w & kDirRight) r |= kDirLeft;
  return r;
}

bool side_buttons_held(std::uint8_t source, std::uint32_t mask) {
  if (source < kPadSlots) return pad_held_all(source, mask) != 0;
  // Looks at the word of the last step without advancing the stream; one matching bit of the mask
  // is enough here.
  if (ScriptedInputStream* s = stream_of(source)) return (s->current_word & mask) != 0;
  return false;
}

// Returns 0 when the source has no stream or its script is still playing. The script is not
// copied, so its array must stay in place until the end word. A null script leaves the stream idle
// but still returns 1.
int script_stream_start(std::uint8_t source, const PadScriptPair* script) {
  ScriptedInputStream* s = stream_of(source);
  if (!s || s->state == 1) return 0;
  s->pair = script;
  s->hold_count = 0;
  s->current_word = 0;
  s->last_frame = 0xffffffff;
  s->state = script ? 1 : 0;
  return 1;
}

std::uint32_t script_stream_state(std::uint8_t source) {
  const ScriptedInputStream* s = stream_of(source);
  return s ? s->state : 2;
}

std::uint32_t script_stream_step(std::uint8_t source) {
  ScriptedInputStream* s = stream_of(source);
  if (!s || s->state != 1 || !s->pair) return 0;
  // A second read in the same frame gets the same word back. Without this, asking for buttons and
  // then directions would count the frame twice.
  if (s->last_frame == g_screen_frame_counter) return s->current_word;
  s->last_frame = g_screen_frame_counter;
  ++s->hold_count;
  // Scales the duration to the frame rate, rounding down: 30 at 50 frames per second gives 25
  // steps. A result of 0 still takes one step, since hold_count is already 1 here.
  const auto hold = static_cast<std::uint32_t>(static_cast<float>(frames_per_second()) *
                                               static_cast<float>(s->pair->duration) * (1.0f / 60.0f));
  if (s->hold_count >= hold) {
    // The duration is the wait before its word, not the time the word is held: the next step
    // normally reads 0 again, so a word looks like a single press.
    s->current_word = s->pair->word;
    s->hold_count = 0;
    if (s->current_word == 0) s->state = 2;
    else ++s->pair;
    return s->current_word;
  }
  s->current_word = 0;
  return 0;
}

void free_text_box(TextBox* box) {
  if (!box) return;
  free_node(box->root);
  *box = TextBox{};
}

void build_text_box(const Rect& r, TextBox* box, const char* text, int format, int option, float depth) {
  if (!box) return;
  free_text_box(box);
  box->root = create_screen_root(r, depth);
  if (!box->root) return;
  const Rect in = inset_rect({0, 0, r.w, r.h});
  add_shaded_frame(box->root, in);
  box->text = add_text(box->root, in, text, kBlack);
  if (box->text) {
    set_text_node_format(box->text, static_cast<std::uint8_t>(format));
    set_text_node_option(box->text, static_cast<std::uint8_t>(option));
  }
}

void show_timed_message(TextBox* box, float x, float y, float depth) {
  if (!box) return;
  build_text_box({x, y, 144, 34}, box, get_text(kTimedMessageText), 1, 1, depth);
  // Set after the build, because build_text_box resets the whole box and the count with it.
  box->count = kTimedMessageFrames;
}

int message_input(TextBox* box, std::uint8_t source) {
  if (!box) return 0;
  // The comparisons below want exactly one button: with back and confirm pressed in the same frame
  // neither matches and the box stays.
  const std::uint32_t w = side_buttons_pressed(source) & (kButtonBack | kButtonConfirm);
  if (w == kButtonBack) {
    SD_call(kSoundMenuBack);
    return 2;
  }
  if (w == kButtonConfirm) {
    SD_call(kSoundMenuDecide);
    return 2;
  }
  return 0;
}

int timed_message_input(TextBox* box, std::uint8_t source) {
  if (!box) return 0;
  // Counts down once per call, so a count of 20 ends on the 20th call with 2, without a sound. A
  // count of 0 means no time limit.
  if (box->count > 0 && --box->count == 0) return 2;
  return message_input(box, source);
}

void set_yes_no_answer(YesNoBox* box, int answer) {
  if (!box) return;
  // Takes the old answer as well as the new one, so it must run before answer is overwritten.
  move_footer_frame(box->bar, box->answer, answer & 1);
  box->answer = static_cast<std::uint8_t>(answer & 1);
  for (int i = 0; i < 2; ++i) {
    if (!box->captions[i]) continue;
    const Rgba c = i == box->answer ? kBlack : kWhite;
    const std::uint8_t rgba[4] = {c.r, c.g, c.b, c.a};
    set_text_node_colour(box->captions[i], rgba);
  }
}

void build_yes_no_box(YesNoBox* box, const Rect& r, float depth, std::uint32_t question) {
  if (!box) return;
  free_yes_no_box(box);
  box->rect = r;
  box->root = create_screen_root(r, depth);
  if (!box->root) return;
  add_shaded_frame(box->root, inset_rect({0, 0, r.w, r.h}));
  UiNode* holder = create_sprite_holder(box->root, 2, nullptr);
  box->bar = create_footer_frame(holder, {0, 0, r.w, r.h});
  box->answer = 0;  // the bar stands on the first answer's row
  for (int i = 0; i < 2; ++i) box->captions[i] = create_side_caption(box->root, inset_rect({0, 0, r.w, r.h}), i == 0);
  create_wrapped_text_nodes(box->root, kSettingsFont, get_text(question), inset_rect({0, 0, r.w, r.h - 44}), kBlack,
                            kQuestionLineHeight);
  // Opens on "no". With answer at 0 the bar is told to move from row 0 to row 1; the default of 1
  // would have asked for a move from 1 to 1.
  set_yes_no_answer(box, 1);
}

int yes_no_input(YesNoBox* box, std::uint8_t source) {
  if (!box) return 0;
  const std::uint32_t w = side_buttons_pressed(source) & (kButtonBack | kButtonConfirm);
  if (w == kButtonBack) {
    SD_call(kSoundMenuBack);
    return 1;
  }
  // The 2 says only that a choice was made; the caller reads which one from yes_no_answer.
  if (w == kButtonConfirm) {
    SD_call(kSoundMenuDecide);
    return 2;
  }
  if (side_direction_repeat(source) & (kDirUp | kDirDown)) {
    set_yes_no_answer(box, box->answer ^ 1);
    SD_call(kSoundMenuCursor);
    return 3;
  }
  return 0;
}

int yes_no_answer(const YesNoBox* box) { return box ? box->answer : 1; }

// The reset also puts the answer back to 1, so read yes_no_answer before freeing the box.
void free_yes_no_box(YesNoBox* box) {
  if (!box) return;
  free_node(box->root);
  *box = YesNoBox{};
}

// Tests single bits, unlike message_input, so back wins when both buttons are pressed.
int back_or_confirm(std::uint32_t pressed) {
  if (pressed & kButtonBack) {
    SD_call(kSoundMenuBack);
    return 1;
  }
  if (pressed & kButtonConfirm) {
    SD_call(kSoundMenuDecide);
    return 2;
  }
  return 0;
}

namespace {

constexpr float kBannerWidth = 158.0f, kBannerHeight = 26.0f, kEmblemScale = 0.6875f;
// Emblem centres by flag side; 147 is the banner width of 158 less 11, the mirror of the left one.
constexpr float kBannerEmblemX[2] = {11.0f, 147.0f};
constexpr int kBannerEmblemKind = 1;

bool names_a_team(std::int32_t team) { return team >= 0 && team != kNoTeam; }

}  // namespace

Sprite* add_emblem_sprite(UiNode* holder, EmblemList* list, std::int32_t team, float cx, float cy) {
  if (!holder || !list || !names_a_team(team)) return nullptr;
  const auto id = static_cast<TeamId>(team);
  std::int16_t cell[4] = {};
  RegisteredTexture* t = get_team_emblem(list, kBannerEmblemKind, id, nullptr, cell);
  if (!t || cell[2] <= 0 || cell[3] <= 0) return nullptr;
  // A 32 by 32 cell becomes 22 by 22, so around a centre of 11 it spans 0 to 22.
  const float w = cell[2] * kEmblemScale, h = cell[3] * kEmblemScale;
  Sprite* s = add_colour_sprite(holder, {cx - w / 2, cy - h / 2, w, h}, Rgba{255, 255, 255, 255});
  if (!s) return nullptr;
  set_sprite_texture(s, t);
  return s;
}

void build_team_banner(TeamBanner* b, float x, float y, int flag_side, float depth, std::int32_t team, bool underline) {
  if (!b) return;
  board_banner_free(b);
  const int f = flag_side == 1 ? 1 : 0;
  b->emblems = create_emblem_list(1);
  b->team = team;
  b->root = create_screen_root({f ? x - kBannerShift : x, y, kBannerWidth, kBannerHeight}, depth);
  if (!b->root) return;
  board_banner_place(b, x, y, f);
  UiNode* holder = create_sprite_holder(b->root, 2, nullptr);
  if (names_a_team(team)) {
    const auto id = static_cast<TeamId>(team);
    const char* name = team_name(id, 0, 1);
    // The name keeps clear of the emblem's end of the banner.
    b->name = add_text(b->root, {f ? 4.0f : 36.0f, 0, kBannerWidth - 40, 20}, name ? name : "",
                       Rgba{255, 255, 255, 255});
    if (b->name) {
      set_text_node_format(b->name, static_cast<std::uint8_t>(f ? 2 : 0));
      set_text_node_fit(b->name);
    }
    if (b->emblems) {
      emblem_list_add_team(b->emblems, kBannerEmblemKind, id);
      UiNode* picture = create_sprite_holder(b->root, static_cast<int>(kDrawTextured), nullptr);
      b->emblem = add_emblem_sprite(picture, b->emblems, team, kBannerEmblemX[f], 10);
    }
  }
  if (underline) {
    add_colour_sprite(holder, {0, 20, 136, 3}, Rgba{0, 0, 0, 192});
    add_colour_sprite(holder, {0, 20, 138, 5}, Rgba{255, 255, 255, 255});
  }
}

