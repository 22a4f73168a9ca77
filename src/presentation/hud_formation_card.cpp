// The formation cards (panels 7 and 8): a small pitch with a plate, a name
// tag and a role icon for each listed player of the starting eleven. The
// card fades in, the role icons fade in at their spots, then the plates and
// tags slide up onto them; it holds and fades out.
#include <algorithm>
#include <iterator>

#include "match/ai/tactics/team_positions.h"
#include "match/core/team_data.h"
#include "modes/match_sequence.h"
#include "presentation/hud_elements.h"
#include "presentation/hud_overlay_panels.h"
#include "presentation/ui_text_images.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui_services.h"

// The one card state, shared by both sides: opening either side closes whatever card was open
// before.
FormationCard g_formation_card;

namespace {

constexpr int kLayer = 3;
constexpr int kPitchSet[2] = {6, 7};
constexpr int kIconTemplateSet = 8;
constexpr int kTagTemplateSet = 9;
constexpr int kIconPart = 77, kPlatePart = 78, kTagPart = 79;
constexpr float kTagMaxWidth = 72.0f;
constexpr float kSlideDrop = 20.0f;
constexpr int kStageFrames = 20;
// Art of the card layout's first texture: the name plate and the four role
// icon cells (keeper, defender, midfielder, forward).
constexpr std::int16_t kPlateTexels[4] = {32, 70, 96, 26};
constexpr std::int16_t kRoleIconTexels[4][4] = {{1, 16, 12, 12}, {16, 16, 12, 12}, {31, 16, 12, 12}, {46, 16, 12, 12}};
constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};

// The role icon of a formation role, by its position code.
int role_icon_cell(int role) {
  const int code = role_position_code(static_cast<std::uint8_t>(role));
  return code == 0 ? 0 : code <= 5 ? 1 : code <= 12 ? 2 : 3;
}

int anchor_of(int side) { return side == 0 ? 73 : 75; }
int pitch_part_of(int side) { return side == 0 ? 74 : 76; }

LayoutInstance* pitch_layout(const FormationCard& c) { return ui_element_layout(c.element); }
// Holder sprites are numbered by column: sprite 0 is the emblem, and list entry i owns 1 + 3i
// (plate), 2 + 3i (tag) and 3 + 3i (icon). The start rectangles use the same numbers.
Sprite* holder_sprite(const FormationCard& c, int i) { return group_sprite_at(ui_element_sprite_group(c.element), i); }

// The rectangle of a part, relative to the anchor part (the holder's origin).
void part_rect_from_anchor(const LayoutInstance* in, int key, int anchor, float out[4]) {
  float a[4] = {};
  layout_part_rect(in, out, key);
  layout_part_rect(in, a, anchor);
  out[0] -= a[0];
  out[1] -= a[1];
}

// Takes the extremes of all four corners, so the result does not depend on vertex order. The
// output is left, top, width, height.
void sprite_bounds(const Sprite* s, float out[4]) {
  float v[4][4] = {};
  get_sprite_vertices(s, v);
  float l = v[0][0], t = v[0][1], r = v[0][0], b = v[0][1];
  for (int i = 1; i < 4; ++i) {
    l = std::min(l, v[i][0]);
    r = std::max(r, v[i][0]);
    t = std::min(t, v[i][1]);
    b = std::max(b, v[i][1]);
  }
  out[0] = l;
  out[1] = t;
  out[2] = r - l;
  out[3] = b - t;
}

// Fills one spot per line-up slot, relative to the anchor part, with slot 0 centred on its own end
// of the pitch. The two sides are turned half a circle against each other: side 0 measures x from
// the right edge and y downward, side 1 x from the left edge and y upward.
void compute_spots(FormationCard& c) {
  float r[4] = {};
  part_rect_from_anchor(pitch_layout(c), pitch_part_of(c.side), anchor_of(c.side), r);
  // Spots use 32 units less than the pitch height; side 0 also starts 16 lower, while side 1
  // starts at the top edge.
  const float h = r[3] - 32.0f;
  const float y0 = c.side == 0 ? r[1] + 16.0f : r[1];
  c.spots[0][0] = r[0] + r[2] / 2.0f;
  c.spots[0][1] = c.side == 0 ? y0 : y0 + h;
  const SideMatchSetup& setup = g_team_data.setups[c.side];
  for (int s = 1; s <= 10; ++s) {
    // The first ten places run along the height and the next ten across the width. The factors are
    // 1/104 and 1/48, so a place of 52 lies half way across and one of 24 half way along.
    const float a = setup.places[10 + s - 1] * r[2] * 0.009615385f;
    const float b = setup.places[s - 1] * h * 0.020833334f;
    c.spots[s][0] = c.side == 0 ? r[0] + r[2] - a : r[0] + a;
    c.spots[s][1] = c.side == 0 ? y0 + b : y0 + h - b;
  }
}

// Lists the available line-up slots in ascending order, reversed for side 1: slots 0, 1 and 3
// become 3, 1, 0. The list index picks the holder sprites, while the slot stored in it picks the
// spot, the role and the squad member.
void make_player_list(FormationCard& c) {
  c.listed_count = 0;
  const int limit = std::min(available_squad_count(c.side), kFormationMarkers);
  for (int j = 0; j < kFormationMarkers && c.listed_count < limit; ++j)
    if (squad_player_available(c.side, j)) c.listed[c.listed_count++] = j;
  if (c.side == 1) std::reverse(c.listed, c.listed + c.listed_count);
}

// The template part's rectangle: an offset from a spot and a size.
void template_rect(const LayoutInstance* in, int key, float out[4]) { layout_part_rect(in, out, key); }

// Moves a placed sprite by (dx, dy) and records where its column starts.
void settle(FormationCard& c, int sprite, int player, float dx, float dy) {
  Sprite* s = holder_sprite(c, sprite);
  if (!s) return;
  float b[4];
  sprite_bounds(s, b);
  set_sprite_rect(s, b[0] + dx, b[1] + dy, b[2], b[3]);
  const float* p = c.spots[c.listed[player]];
  float* start = c.start[sprite];
  start[0] = p[0] + b[0] + dx;
  start[1] = p[1] + b[1] + dy + kSlideDrop;
  start[2] = b[2];
  start[3] = b[3];
}

// Gives each listed player a tag, a plate and an icon, sized from the template layouts and then
// handed to settle, which records where the column starts. Needs the list, the spots and both
// templates to be ready.
void place_markers(FormationCard& c) {
  LayoutInstance* in = pitch_layout(c);
  const int anchor = anchor_of(c.side);
  const TeamSheet& sheet = g_team_data.sheets[c.side];
  const SideMatchSetup& setup = g_team_data.setups[c.side];
  float tag[4], plate[4], icon[4];
  template_rect(c.templates[0], kTagPart, tag);
  template_rect(c.templates[0], kPlatePart, plate);
  template_rect(c.templates[1], kIconPart, icon);
  std::uint8_t colour[4] = {255, 255, 255, 255};
  const bool tinted = ui_colour(1, colour) != 0;
  RegisteredTexture* art = in ? layout_texture(in->file, 0) : nullptr;
  for (int i = 0; i < c.listed_count; ++i) {
    const int slot = c.listed[i];
    // The line-up maps the slot to a squad index, which the name image needs; the role further
    // down is looked up by the slot itself.
    const int squad = sheet.line_up[static_cast<std::size_t>(slot)];
    // Name tag.
    const float tag_size[2] = {std::min(tag[2], kTagMaxWidth), tag[3]};
    Sprite* t = holder_sprite(c, 2 + 3 * i);
    place_text_at_node_sized(t, player_name_image(c.side, squad), in, kTagPart, anchor, 1, tag_size);
    if (t && tinted) set_sprite_colour(t, colour);
    // A tag template wider than the limit is narrowed and moved right by half the excess: 90 wide
    // gives a 72 wide tag shifted by 9.
    settle(c, 2 + 3 * i, i, tag[0] + (tag[2] - kTagMaxWidth) / 2.0f, tag[1]);
    // Plate.
    const float plate_size[2] = {plate[2], plate[3]};
    Sprite* p = holder_sprite(c, 1 + 3 * i);
    set_sprite_image_at_part(p, art, kPlateTexels, plate_size, in, kPlatePart, anchor);
    if (p) set_sprite_colour(p, kWhite);
    settle(c, 1 + 3 * i, i, plate[0], plate[1]);
    // Role icon: the badge of the slot's role.
    Sprite* r = holder_sprite(c, 3 + 3 * i);
    const float icon_size[2] = {icon[2], icon[3]};
    set_sprite_image_at_part(r, art, kRoleIconTexels[role_icon_cell(setup.current_roles[slot])], icon_size, in,
                             kIconPart, anchor);
    settle(c, 3 + 3 * i, i, icon[0], icon[1]);
  }
}

// Stage value v of the columns: tags and plates slide from their start
// rectangles to their spots, icons stand at their spots; all at v x 255.
void set_columns(FormationCard& c, float v, bool tags, bool icons) {
  for (int i = 0; i < c.listed_count; ++i) {
    const float* p = c.spots[c.listed[i]];
    for (int k = 1; k <= 3; ++k) {
      const bool icon = k == 3;
      if (icon ? !icons : !tags) continue;
      const int n = k + 3 * i;
      Sprite* s = holder_sprite(c, n);
      if (!s) continue;
      const float* st = c.start[n];
      // The end is centred on the spot in x and lies kSlideDrop above the start in y. With a spot
      // at (200, 100), a width of 72 and a start y of 130, the end is (164, 110), and v = 0.5
      // gives y 120.
      const float end[4] = {p[0] - st[2] / 2.0f, p[1] + (st[1] - p[1] - kSlideDrop), st[2], st[3]};
      if (icon) {
        set_sprite_rect(s, end[0], end[1], end[2], end[3]);
      } else {
        set_sprite_rect(s, st[0] + v * (end[0] - st[0]), st[1] + v * (end[1] - st[1]), st[2], st[3]);
      }
      set_sprite_alpha(s, static_cast<std::uint8_t>(v * 255.0f));
    }
  }
}

// Applies one alpha to every part of the card: pitch layout, templates, holder group and texts.
// Values outside 0..255 are clamped before the cast, which would otherwise wrap them.
void card_alpha(FormationCard& c, int alpha) {
  const auto a = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
  set_layout_alpha(pitch_layout(c), a);
  for (LayoutInstance* t : c.templates) set_layout_alpha(t, a);
  set_group_alpha(ui_element_sprite_group(c.element), a);
  set_texts_alpha(ui_element_array(c.element, 1), a);
}

void card_visible(FormationCard& c, int on) {
  set_layout_visible(pitch_layout(c), on);
  for (LayoutInstance* t : c.templates) set_layout_visible(t, on);
  set_group_visible(ui_element_sprite_group(c.element), static_cast<std::uint8_t>(on));
  set_texts_visible(ui_element_array(c.element, 1), on);
}

// Puts the card in its fully open state whatever the stages before left behind; used at the start
// of the hold and again just before the fade out.
void finished_state(FormationCard& c) {
  card_visible(c, 1);
  card_alpha(c, 255);
  set_layout_animation(pitch_layout(c), 0);
  set_columns(c, 1.0f, true, true);
}

// Called back while the texts are filled, so it reads the side from the global card; open_side
// therefore sets the side before fill_node_texts. Without a team name the text passed in is kept.
const char* side_name(const char* own) {
  const char* n = match_team_name(g_formation_card.side);
  return n ? n : own;
}
constexpr NodeTextEntry kTexts[2][1] = {{{1, side_name, 13}}, {{1, side_name, 14}}};

void formation_emblem(FormationCard& c) {
  Sprite* s = holder_sprite(c, 0);
  set_sprite_team_emblem(s, c.side, 0, pitch_layout(c), anchor_of(c.side), anchor_of(c.side));
  // An emblem that found no texture is hidden rather than drawn as a bare sprite.
  if (s && !s->texture) set_sprite_visible(s, 0);
}

void open_side(std::int32_t argument, int side) {
  // The old card must be freed before the state is overwritten, since the reset drops the only
  // pointers kept here to its element and templates.
  formation_card_close();
  FormationCard& c = g_formation_card;
  c = FormationCard{};
  c.side = side;
  c.style = g_panel_resources ? g_panel_resources->style : 0;
  make_player_list(c);
  const FileId file = panel_layout_key(0);
  // Without a layout file or an element the card stays empty, and formation_card_update reports it
  // finished at its first call.
  if (!file) return;
  c.element = ui_element_create(file, kPitchSet[side]);
  if (!c.element || !c.element->instance) {
    ui_element_free(c.element);
    c.element = nullptr;
    return;
  }
  LayoutInstance* in = c.element->instance;
  set_layout_layer(in, kLayer);
  set_layout_play_mode(in, 1);
  c.templates[0] = create_layout_sprite(file, kTagTemplateSet);
  c.templates[1] = create_layout_sprite(file, kIconTemplateSet);
  for (LayoutInstance* t : c.templates) set_layout_layer(t, kLayer);
  PtrArray* parts = ptr_array_create(1);
  ptr_array_add(parts, 0, attach_sprite_holder_shaded(in, anchor_of(side), kFormationSprites));
  ui_element_set_array(c.element, parts, 0);
  PtrArray* texts = ptr_array_create(2);
  ui_element_set_array(c.element, texts, 1);
  fill_node_texts(texts, in, kTexts[side], 1);
  ui_element_set_layer(c.element, kLayer);
  c.flags = 3;
  // Spots come before place_markers, which adds them into the start rectangles.
  compute_spots(c);
  card_alpha(c, 255);
  set_layout_visible(in, 1);
  set_texts_visible(texts, 1);
  SpriteGroup* g = ui_element_sprite_group(c.element);
  for (int i = 0; i < kFormationSprites; ++i) set_sprite_visible(group_sprite_at(g, i), 0);
  formation_emblem(c);
  place_markers(c);
  // Leaves the columns at the start of their slide with alpha 0, ready for the stages in
  // formation_card_update.
  set_columns(c, 0.0f, true, true);
  c.hold_value = panel_hold_value(argument);
}

// The cap keeps the stage value at 1 should the counter run for more updates than kStageFrames; 10
// updates give 10 x 0.05 = 0.5.
int stage_value_frames(const FormationCard& c) { return std::min(c.stage_updates, kStageFrames); }

}  // namespace

void formation_card_open_side0(std::int32_t argument) { open_side(argument, 0); }
void formation_card_open_side1(std::int32_t argument) { open_side(argument, 1); }

// Advances the card by one step per call and returns 1 once it is over or when there is none,
// otherwise 0. Steps 0 to 2 fade the card in, 3 to 5 wait, 6 and 7 bring the icons, 8 and 9 the
// plates and tags, 20 and 21 hold, 22 to 25 fade out and hide. Finishing frees nothing; that is
// left to formation_card_close.
int formation_card_update() {
  FormationCard& c = g_formation_card;
  if (!c.element) return 1;
  switch (c.step) {
    case 0:
      card_visible(c, 1);
      card_alpha(c, 0);
      c.opening.current = 0;
      ui_state_request(&c.opening, 255);
      ui_state_set_steps(&c.opening, kPanelFadeSteps);
      c.step = 2;
      break;
    case 2:
      if (ui_state_pending(&c.opening)) {
        card_alpha(c, ui_state_step(&c.opening));
        // Follows card_alpha so that the column sprites end the frame at alpha 0 whatever the
        // card-wide fade wrote.
        set_columns(c, 0.0f, true, true);
      } else {
        c.step = 3;
      }
      break;
    case 3:
      card_visible(c, 1);
      card_alpha(c, 255);
      set_columns(c, 0.0f, true, true);
      c.step = 4;
      break;
    case 4:
      init_counter_pair(&c.stage, 10);
      c.step = 5;
      break;
    case 5:
      if (counter_pair_next(&c.stage)) c.step = 6;
      break;
    case 6:
      set_layout_play_mode(pitch_layout(c), 2);
      init_counter_pair(&c.stage, kStageFrames);
      c.stage_updates = 0;
      c.step = 7;
      break;
    case 7:
      ++c.stage_updates;
      set_columns(c, stage_value_frames(c) * 0.05f, false, true);
      if (counter_pair_next(&c.stage)) c.step = 8;
      break;
    case 8:
      init_counter_pair(&c.stage, kStageFrames);
      c.stage_updates = 0;
      c.step = 9;
      break;
    case 9:
      ++c.stage_updates;
      set_columns(c, stage_value_frames(c) * 0.05f, true, false);
      if (counter_pair_next(&c.stage)) c.step = 10;
      break;
    case 10: c.step = 20; break;
    case 20:
      init_counter_pair(&c.stage, c.hold_value);
      finished_state(c);
      // Sets the closing state to fully opaque, so that the fade requested in step 22 begins at
      // 255.
      c.closing.current = 255;
      ui_state_request(&c.closing, 255);
      ui_state_set_steps(&c.closing, 0);
      c.step = 21;
      break;
    case 21:
      if (counter_pair_next(&c.stage)) c.step = 22;
      break;
    case 22:
      finished_state(c);
      ui_state_request(&c.closing, 0);
      ui_state_set_steps(&c.closing, kPanelFadeSteps);
      c.step = 23;
      break;
    case 23:
      if (!ui_state_pending(&c.closing)) c.step = 24;
      break;
    case 24:
      card_visible(c, 0);
      c.step = 25;
      break;
    default: return 1;
  }
  // Runs after the switch, so a closing fade requested in this call can take its first step in the
  // same frame.
  if (c.step >= 20 && ui_state_pending(&c.closing)) card_alpha(c, ui_state_step(&c.closing));
  return 0;
}

// The templates are not part of the element and are freed on their own. Clearing the pointers
// makes a later update return 1 and a later alpha change do nothing.
void formation_card_close() {
  FormationCard& c = g_formation_card;
  ui_element_free(c.element);
  c.element = nullptr;
  for (LayoutInstance*& t : c.templates) {
    free_layout_instance(t);
    t = nullptr;
  }
  c.flags = 0;
}

// The value lasts only until a running fade or finished_state writes its own alpha.
void formation_card_set_alpha(int alpha) {
  if (g_formation_card.element) card_alpha(g_formation_card, alpha);
}

void formation_card_to_loading_layer() {
  FormationCard& c = g_formation_card;
  if (!c.element) return;
  set_layout_layer(pitch_layout(c), 1);
  set_layout_depth(pitch_layout(c), -65536.0f);
  // Takes the holder sprites and texts along to layer 1; the depth above is set on the pitch
  // layout alone.
  ui_element_set_layer(c.element, 1);
}
