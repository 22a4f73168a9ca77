/*
 * Keeps groups of textured or plain sprites and of polylines, and draws them through Direct3D 8.
 * Setters store a value and mark what changed in dirty bits. Once per frame sprite_group_frame
 * lets update_sprite_group recompute the vertices that need it, then submits the group's draw
 * entry with its layer, packet size and depth. The entry calls back draw_sprite_group, which turns
 * the prepared vertices into device primitives. A group owns its members through a linked list,
 * and its draw mode decides whether the sprite list or the polyline list is used.
 */
#include "ui2d/sprites.h"

#include <cstring>

#include "graphics/data/image_buffer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/d3d8.h"
#include "ui2d/list_links.h"
#include "ui2d/textures_2d.h"

namespace {

// Bits of a member's dirty byte. Geometry calls for a new transform; colour does not, since
// colours and texel words are read from the sprite when it is drawn.
constexpr std::uint8_t kDirtyGeometry = 1;
constexpr std::uint8_t kDirtyColour = 2;
// Bits of a group's dirty byte, which is separate from the members', so the equal values do not
// clash. A move recomputes the members, a membership change the packet size.
constexpr std::uint8_t kGroupMoved = 1;
constexpr std::uint8_t kGroupMembers = 2;

void group_update(void* g) { sprite_group_frame(g); }

// Without `updated` the group gets no update entry, and its user has to call sprite_group_frame
// for it to be prepared and submitted. All dirty bits start set, so the first preparation computes
// everything.
SpriteGroup* make_group(bool updated) {
  auto* g = new SpriteGroup{};
  g->draw_entry = create_draw_entry();
  set_draw_entry_callback(g->draw_entry, g, draw_sprite_group);
  if (updated) g->update_entry = add_update_entry(g, group_update);
  g->visible = 1;
  g->dirty = 255;
  return g;
}

Polyline* first_polyline(const SpriteGroup* g) { return g->first_line; }

// Compares bytes rather than values: 0.0 and -0.0 count as different, which costs one extra
// transform, while an unchanged NaN counts as equal.
bool same4(const float a[4], const float b[4]) { return std::memcmp(a, b, 4 * sizeof(float)) == 0; }

void unlink_member(SpriteGroup* g, Sprite* s) {
  unlink_node(g->first, g->last, s);
  --g->count;
  g->dirty |= kGroupMembers;
}

bool is_member(const SpriteGroup* g, const Sprite* s) {
  for (Sprite* m = g->first; m; m = m->next)
    if (m == s) return true;
  return false;
}

}  // namespace

// Packs u into bits 4 to 13 and v into bits 20 to 29, the places draw_sprite_group reads them
// from. Each keeps ten bits, so the range is 0..1023. For u = 16 and v = 2 the word is 0x200100.
std::uint64_t texel_word(int u, int v) {
  return (static_cast<std::uint64_t>(u & 0x3ff) << 4) | (static_cast<std::uint64_t>(v & 0x3ff) << 20);
}

SpriteGroup* create_sprite_group() { return make_group(true); }
SpriteGroup* create_sprite_group_plain() { return make_group(false); }

// The draw mode picks the list to empty, so it must still match the kind of members the group
// holds. The members go first, as removing one updates the group.
void free_sprite_group(SpriteGroup* g) {
  if (!g) return;
  if (g->draw_mode == kDrawPolylines) {
    while (g->first_line) remove_polyline(g, g->first_line);
  } else {
    while (g->first) remove_sprite(g, g->first);
  }
  remove_update_entry(g->update_entry);
  free_draw_entry(g->draw_entry);
  delete g;
}

void set_group_visible(SpriteGroup* g, std::uint8_t v) {
  if (g) g->visible = v;
}
void set_group_layer(SpriteGroup* g, int layer) {
  if (g) g->layer = static_cast<std::uint8_t>(layer);
}
// A null group reports layer 4.
int group_layer(const SpriteGroup* g) { return g ? g->layer : 4; }
void set_group_draw_mode(SpriteGroup* g, std::uint32_t mode) {
  if (g) g->draw_mode = mode;
}
// Depth is the third component of the position. An unchanged value returns early, because a moved
// group has each member transformed again.
void set_group_depth(SpriteGroup* g, float depth) {
  if (!g || g->position[2] == depth) return;
  g->position[2] = depth;
  g->dirty |= kGroupMoved;
}
float group_depth(const SpriteGroup* g) { return g ? g->position[2] : 0.0f; }
void set_group_position(SpriteGroup* g, const float p[4]) {
  if (!g || !p || same4(g->position, p)) return;
  std::memcpy(g->position, p, sizeof g->position);
  g->dirty |= kGroupMoved;
}
void get_group_position(const SpriteGroup* g, float out[4]) {
  if (g && out) std::memcpy(out, g->position, sizeof g->position);
}

void set_group_colour(SpriteGroup* g, const std::uint8_t rgba[4]) {
  if (!g || !rgba) return;
  if (g->draw_mode == kDrawPolylines) {
    for (Polyline* p = first_polyline(g); p; p = p->next) set_polyline_colour(p, rgba);
  } else {
    for (Sprite* s = g->first; s; s = s->next) set_sprite_colour(s, rgba);
  }
}

void set_group_alpha(SpriteGroup* g, std::uint8_t alpha) {
  if (!g) return;
  if (g->draw_mode == kDrawPolylines) {
    for (Polyline* p = first_polyline(g); p; p = p->next) set_polyline_alpha(p, alpha);
  } else {
    for (Sprite* s = g->first; s; s = s->next) set_sprite_alpha(s, alpha);
  }
}

int group_sprite_count(const SpriteGroup* g) { return g ? g->count : 0; }

// n counts from 0 in the order the sprites were added; the list is walked on each call.
Sprite* group_sprite_at(const SpriteGroup* g, int n) {
  if (!g || !g->first || n < 0 || n > g->count) return nullptr;
  Sprite* s = g->first;
  for (int i = 0; i < n && s; ++i) s = s->next;
  return s;
}

// Starts visible, opaque white and fully dirty, but in no group; add_sprite does the linking.
Sprite* create_sprite() {
  auto* s = new Sprite{};
  std::memset(s->colours, 255, sizeof s->colours);
  s->visible = 1;
  s->dirty = 255;
  return s;
}

Sprite* add_sprite(SpriteGroup* g) {
  if (!g) return nullptr;
  Sprite* s = create_sprite();
  s->group = g;
  link_last(g->first, g->last, s);
  ++g->count;
  g->dirty |= kGroupMembers;
  return s;
}

// `s` is only compared with the members until it has been found, and a sprite of another group is
// refused. The result is the following sprite, so a caller can remove while walking; null means
// the end or a refusal.
Sprite* remove_sprite(SpriteGroup* g, Sprite* s) {
  if (!g || !s || !is_member(g, s)) return nullptr;
  Sprite* next = s->next;
  unlink_member(g, s);
  delete s;
  return next;
}

// The upper limit matters to draw_sprite_group, whose vertex array on the stack has
// kPolylineMaxPoints entries. Each buffer has room for one point more than asked, so a polyline of
// 0 points still gets valid arrays.
Polyline* add_polyline(SpriteGroup* g, int points) {
  if (!g || points < 0 || points > kPolylineMaxPoints) return nullptr;
  auto* p = new Polyline{};
  p->group = g;
  p->count = points;
  p->points = new float[static_cast<std::size_t>(points) * 4 + 4]();
  p->projected = new ConsoleVertex[static_cast<std::size_t>(points) + 1];
  p->colours = new std::uint8_t[static_cast<std::size_t>(points) * 4 + 4];
  std::memset(p->colours, 255, static_cast<std::size_t>(points) * 4 + 4);
  link_last(g->first_line, g->last_line, p);
  ++g->count;
  g->dirty |= kGroupMembers;
  return p;
}

Polyline* remove_polyline(SpriteGroup* g, Polyline* p) {
  if (!g || !p) return nullptr;
  bool member = false;
  for (Polyline* m = first_polyline(g); m; m = m->next) member = member || m == p;
  if (!member) return nullptr;
  Polyline* next = p->next;
  unlink_node(g->first_line, g->last_line, p);
  --g->count;
  g->dirty |= kGroupMembers;
  free_polyline_points(p);
  return next;
}

void set_polyline_point(Polyline* p, int i, const float point[4]) {
  if (!p || !point || i < 0 || i >= p->count) return;
  std::memcpy(p->points + 4 * i, point, 4 * sizeof(float));
  p->dirty |= kDirtyGeometry;
}

// No dirty bit is needed, since the colours are read when the line is drawn.
void set_polyline_colour(Polyline* p, const std::uint8_t rgba[4]) {
  if (!p || !rgba) return;
  for (int i = 0; i < p->count; ++i) std::memcpy(p->colours + 4 * i, rgba, 4);
}

void set_polyline_alpha(Polyline* p, std::uint8_t alpha) {
  if (!p) return;
  for (int i = 0; i < p->count; ++i) p->colours[4 * i + 3] = alpha;
}

// Frees the polyline itself as well as its arrays, and does not unlink it; remove_polyline takes
// it out of its group first.
void free_polyline_points(Polyline* p) {
  if (!p) return;
  delete[] p->points;
  delete[] p->projected;
  delete[] p->colours;
  delete p;
}

// ---------------------------------------------------------------------------
// Sprite setters

void set_sprite_position(Sprite* s, const float p[4]) {
  if (!s || !p || same4(s->position, p)) return;
  std::memcpy(s->position, p, sizeof s->position);
  s->dirty |= kDirtyGeometry;
}

// Returns the index unchanged in each case, whether or not the corner was stored.
int set_sprite_corner(Sprite* s, int i, const float c[4]) {
  if (i < 0 || i > 3) return i;
  if (!s || !c || same4(s->corners[i], c)) return i;
  std::memcpy(s->corners[i], c, 4 * sizeof(float));
  s->dirty |= kDirtyGeometry;
  return i;
}

void set_sprite_vertices(Sprite* s, const float c[4][4]) {
  if (!s || !c) return;
  for (int i = 0; i < 4; ++i) set_sprite_corner(s, i, c[i]);
}

// The corner order is the one a triangle strip needs, and the pivot code relies on corner 3 lying
// opposite corner 0. For 10, 20, 100, 50 the corners are (10,20), (110,20), (10,70) and (110,70).
void set_sprite_rect(Sprite* s, float x, float y, float w, float h) {
  const float c[4][4] = {{x, y, 0, 0}, {x + w, y, 0, 0}, {x, y + h, 0, 0}, {x + w, y + h, 0, 0}};
  set_sprite_vertices(s, c);
}

void set_sprite_colour(Sprite* s, const std::uint8_t rgba[4]) {
  if (!s || !rgba || std::memcmp(s->colours[0], rgba, 4) == 0) return;
  for (auto& c : s->colours) std::memcpy(c, rgba, 4);
  s->dirty |= kDirtyColour;
}

void set_sprite_colours(Sprite* s, const std::uint8_t colours[16]) {
  if (!s || !colours || std::memcmp(s->colours, colours, 16) == 0) return;
  std::memcpy(s->colours, colours, 16);
  s->dirty |= kDirtyColour;
}

void set_sprite_vertex_colour(Sprite* s, int i, const std::uint8_t rgba[4]) {
  if (!s || !rgba || i < 0 || i > 3 || std::memcmp(s->colours[i], rgba, 4) == 0) return;
  std::memcpy(s->colours[i], rgba, 4);
  s->dirty |= kDirtyColour;
}

void set_sprite_alpha(Sprite* s, std::uint8_t alpha) {
  if (!s || s->colours[0][3] == alpha) return;
  for (auto& c : s->colours) c[3] = alpha;
  s->dirty |= kDirtyColour;
}

void set_sprite_vertex_alpha(Sprite* s, int i, std::uint8_t alpha) {
  if (!s || i < 0 || i > 3 || s->colours[i][3] == alpha) return;
  s->colours[i][3] = alpha;
  s->dirty |= kDirtyColour;
}

namespace {
// Texel words take no part in the transform, so a change is marked as colour and not as geometry.
void store_uvs(Sprite* s, const std::uint64_t w[4]) {
  if (std::memcmp(s->uvs, w, sizeof s->uvs) == 0) return;
  std::memcpy(s->uvs, w, sizeof s->uvs);
  s->dirty |= kDirtyColour;
}
}  // namespace

// Takes texels, in the corner order of set_sprite_rect: 32, 0, 64, 16 gives (32,0), (96,0),
// (32,16) and (96,16).
void set_sprite_uv_rect(Sprite* s, std::int16_t u, std::int16_t v, std::int16_t w, std::int16_t h) {
  if (!s) return;
  const std::uint64_t words[4] = {texel_word(u, v), texel_word(u + w, v), texel_word(u, v + h),
                                  texel_word(u + w, v + h)};
  store_uvs(s, words);
}

void set_sprite_uv_words(Sprite* s, const std::int16_t uv[8]) {
  if (!s || !uv) return;
  std::uint64_t words[4];
  for (int i = 0; i < 4; ++i) words[i] = texel_word(uv[2 * i], uv[2 * i + 1]);
  store_uvs(s, words);
}

// Reads three floats per corner and uses the first two, as fractions of the texture's size; the
// product is cut to a whole texel, so 0.5 of a width of 256 is 128. Without a texture there is no
// size to scale by, and the words stay as they were.
void set_sprite_uv_fraction(Sprite* s, const float uvq[12]) {
  if (!s || !uvq || !s->texture) return;
  const float w = static_cast<float>(texture_width(s->texture));
  const float h = static_cast<float>(texture_height(s->texture));
  std::uint64_t words[4];
  for (int i = 0; i < 4; ++i)
    words[i] = texel_word(static_cast<int>(uvq[3 * i] * w), static_cast<int>(uvq[3 * i + 1] * h));
  store_uvs(s, words);
}

// Resets the texel words to the whole texture, so a part of it has to be chosen after this call. A
// null texture leaves the old words in place.
void set_sprite_texture(Sprite* s, RegisteredTexture* t) {
  if (!s) return;
  s->texture = t;
  static const float kWhole[12] = {0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1};
  set_sprite_uv_fraction(s, kWhole);
}

void set_sprite_scale(Sprite* s, const float scale[4]) {
  if (!s || !scale || (s->scale[0] == scale[0] && s->scale[1] == scale[1])) return;
  std::memcpy(s->scale, scale, sizeof s->scale);
  // A scale of 1 by 1 clears the flag, and update_sprite_group then passes no scale to the
  // transform. The rotation flag works the same way for three zero angles.
  s->scaled = !(scale[0] == 1.0f && scale[1] == 1.0f);
  s->dirty |= kDirtyGeometry;
}

void set_sprite_rotation(Sprite* s, const float r[3]) {
  if (!s || !r || (s->rotation[0] == r[0] && s->rotation[1] == r[1] && s->rotation[2] == r[2])) return;
  std::memcpy(s->rotation, r, sizeof s->rotation);
  s->rotated = !(r[0] == 0.0f && r[1] == 0.0f && r[2] == 0.0f);
  s->dirty |= kDirtyGeometry;
}

void set_sprite_pivot(Sprite* s, std::uint32_t pivot) {
  if (s && s->pivot != pivot) {
    s->pivot = pivot;
    s->dirty |= kDirtyGeometry;
  }
}
// Visibility is tested at drawing time and hidden sprites are still transformed, so showing one
// again needs no dirty bit.
void set_sprite_visible(Sprite* s, std::uint8_t v) {
  if (s) s->visible = v;
}
void get_sprite_position(const Sprite* s, float out[4]) {
  if (s && out) std::memcpy(out, s->position, sizeof s->position);
}
void get_sprite_vertices(const Sprite* s, float out[4][4]) {
  if (s && out) std::memcpy(out, s->corners, sizeof s->corners);
}
void get_sprite_alpha(const Sprite* s, std::uint8_t* out) {
  if (s && out) *out = s->colours[0][3];
}

// ---------------------------------------------------------------------------
// Per-frame preparation

void update_sprite_group(SpriteGroup* g) {
  if (!g) return;
  if (g->draw_mode == kDrawPolylines) {
    int points = 0;
    for (Polyline* p = first_polyline(g); p; p = p->next) {
      // Counted before the skip below, because the packet size covers the unchanged lines too.
      points += p->count;
      if (!((p->dirty & kDirtyGeometry) || (g->dirty & kGroupMoved))) continue;
      const float offset[4] = {p->position[0] + g->position[0], p->position[1] + g->position[1],
                               p->position[2] + g->position[2], 1.0f};
      project_points(p->projected, p->points, offset, p->count);
      p->dirty = 0;
    }
    if (g->dirty & kGroupMembers) g->size = packet_size(4, points, 0);
    g->dirty = 0;
    return;
  }
  for (Sprite* s = g->first; s; s = s->next) {
    // A sprite with only its colour changed ends here: the bit is cleared and the old transformed
    // corners stay in use.
    if (!((s->dirty & kDirtyGeometry) || (g->dirty & kGroupMoved))) {
      s->dirty = 0;
      continue;
    }
    float offset[4] = {g->position[0] + s->position[0], g->position[1] + s->position[1],
                       g->position[2] + s->position[2], 1.0f};
    float corners[4][4];
    std::memcpy(corners, s->corners, sizeof corners);
    // Pivot 1 scales and rotates about the middle. For corners from (0,0) to (100,50) the halves
    // are 50 and 25: the corners become -50..50 and -25..25, and the offset grows by the same
    // halves, so an unrotated, unscaled sprite stays where it was.
    if (s->pivot == 1) {
      const float hx = (s->corners[3][0] - s->corners[0][0]) / 2.0f;
      const float hy = (s->corners[3][1] - s->corners[0][1]) / 2.0f;
      offset[0] += hx;
      offset[1] += hy;
      for (auto& c : corners) {
        c[0] -= hx;
        c[1] -= hy;
      }
    }
    transform_points(s->transformed, &corners[0][0], offset, s->scaled ? s->scale : nullptr,
                     s->rotated ? s->rotation : nullptr, 4);
    s->dirty = 0;
  }
  if (g->dirty & kGroupMembers) {
    const int mode = static_cast<int>(g->draw_mode & 3);
    const int t = (mode == 1 || mode == 3) ? g->count : 0;
    g->size = packet_size(mode, g->count, t);
  }
  // Cleared only after the loop, which tests the moved bit for each sprite.
  g->dirty = 0;
}

void sprite_group_frame(void* p) {
  auto* g = static_cast<SpriteGroup*>(p);
  // A hidden or empty group is neither prepared nor submitted; its dirty bits stay set until it is
  // shown again.
  if (!g || !g->visible || g->count == 0) return;
  // With placement switched off the group is still submitted, using the vertices and the size from
  // its last preparation.
  if (switch_word_2d() & kSwitchPlacement) update_sprite_group(g);
  submit_draw_entry(g->draw_entry, g->layer, g->size, g->position[2]);
}

void draw_sprite_group(void* p) {
  auto* g = static_cast<SpriteGroup*>(p);
  if (!g || (!g->first && !g->first_line)) return;
  plat::Direct3DDevice8* d = get_d3d_device();
  if (!d) return;
  if (g->draw_mode == kDrawPolylines) {
    d->SetVertexShader(kFvfColour2D);
    set_2d_render_preset(0);
    set_2d_render_preset(5);
    for (Polyline* l = first_polyline(g); l; l = l->next) {
      // A strip of n points has n - 1 segments, so 5 points make 4; fewer than 2 points leave
      // nothing to draw.
      if (!l->visible || l->count < 2) continue;
      VertexColour2D v[kPolylineMaxPoints];
      for (int i = 0; i < l->count; ++i) {
        float pos[4];
        console_vertex_position(l->projected[i], pos);
        v[i] = {pos[0], pos[1], pos[2], pos[3], d3d_colour(l->colours + 4 * i)};
      }
      d->DrawPrimitiveUP(plat::D3DPT_LINESTRIP, static_cast<std::uint32_t>(l->count - 1), v, sizeof(VertexColour2D));
    }
    return;
  }
  const bool textured = (g->draw_mode & kDrawTextured) != 0;
  d->SetRenderState(plat::D3DRS_ZWRITEENABLE, 1);
  // The magnification filter in force is read before the presets and set again after them, so they
  // cannot change it. Linear is the value used if the query leaves the variable untouched.
  std::uint32_t mag = plat::D3DTEXF_LINEAR;
  d->GetTextureStageState(0, plat::D3DTSS_MAGFILTER, &mag);
  d->SetVertexShader(kFvfColourTex2D);
  set_2d_render_preset(0);
  set_2d_render_preset(textured ? 6 : 5);
  d->SetTextureStageState(0, plat::D3DTSS_MAGFILTER, mag);
  const RegisteredTexture* bound = nullptr;
  // Needed because `bound` starts as null: a first sprite without a texture would otherwise seem
  // bound already, and would be drawn with whatever texture the previous drawing left on the
  // device.
  bool first = true;
  for (Sprite* s = g->first; s; s = s->next) {
    if (!s->visible) continue;
    float tw = 1.0f, th = 1.0f;
    if (textured) {
      if (first || s->texture != bound) {
        if (s->texture) {
          // The number is looked up again from the image at each change of texture, so the stored
          // handle is refreshed before it is bound.
          s->texture->handle = image_texture_number(s->texture->image);
          const auto n = static_cast<std::uint32_t>(s->texture->handle);
          bind_texture(n, n);
        } else {
          d->SetTexture(0, nullptr);
        }
        bound = s->texture;
        first = false;
      }
      if (s->texture) {
        // The size comes from the image's power-of-two exponents, so an exponent of 8 means 256
        // texels; the texel coordinates are converted against this size.
        tw = static_cast<float>(1u << image_width_exp(s->texture->image));
        th = static_cast<float>(1u << image_height_exp(s->texture->image));
      }
    }
    Vertex2D v[4];
    for (int i = 0; i < 4; ++i) {
      float pos[4];
      console_vertex_position(s->transformed[i], pos);
      // Without the corner colour mode, the colour of corner 0 serves for the whole sprite.
      const std::uint8_t* c = (g->draw_mode & kDrawCornerColours) ? s->colours[i] : s->colours[0];
      const auto word = static_cast<std::uint32_t>(s->uvs[i]);
      v[i] = {pos[0], pos[1], pos[2], pos[3], d3d_colour(c),
              console_texel_to_coordinate((word >> 4) & 0x3ff, static_cast<std::uint32_t>(tw)),
              console_texel_to_coordinate((word >> 20) & 0x3ff, static_cast<std::uint32_t>(th))};
    }
    // Four corners make two triangles that share the edge between corners 1 and 2.
    d->DrawPrimitiveUP(plat::D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex2D));
  }
}
