/*
 * Keeps a tree of 2D nodes that is placed from the top down and drawn afterwards. The root's
 * update entry runs root_update, which calls each child's place callback with the parent's
 * placement; positions and dirty bits travel down, and draw sizes are summed on the way up. A
 * visible group directly under the root then submits its draw entry, and when that entry is drawn
 * the group calls the draw callbacks of its children in order. Each kind of node embeds a UiNode
 * in a larger struct, so a node has to be freed through its own destroy callback.
 */
#include "ui2d/ui_node.h"

#include <cfloat>

#include "ui2d/layouts.h"
#include "ui2d/sprites.h"
#include "ui2d/state_nodes.h"

// Shared by the whole layer: the vertical scale used in projection, the state word, and the record
// of submitted nodes that submit_node keeps.
Layer2dNodes g_layer_2d_nodes;

// Puts the shared values back to their defaults. Nodes themselves are neither freed nor changed.
void reset_2d_layer_nodes() { g_layer_2d_nodes = Layer2dNodes{}; }

std::uint32_t get_2d_layer_state() { return g_layer_2d_nodes.state_word; }

// Adds the origin to all four components, then scales y alone. The scale comes after the origin,
// so it applies to both: y 100 with origin 20 and scale 0.5 gives 60. A null origin counts as
// zero, and the result is the count passed in.
int project_2d_points(float (*out)[4], const float (*points)[4], const float* origin, int count) {
  for (int i = 0; i < count; ++i) {
    for (int c = 0; c < 4; ++c) out[i][c] = points[i][c] + (origin ? origin[c] : 0.0f);
    out[i][1] *= g_layer_2d_nodes.vertical_scale;
  }
  return count;
}

namespace {

// While the placement switch is off, sprite and layout nodes return before clearing their dirty
// bits, so a pending move is applied once it is on again.
bool placing() { return (switch_word_2d() & kSwitchPlacement) != 0; }

// The draw entry of a submitted node calls its draw callback.
void node_entry_draw(void* owner) {
  // The owner is the UiNode that init_node registered with the draw entry.
  auto* node = static_cast<UiNode*>(owner);
  if (node && node->draw) node->draw(node);
}

template <typename T>
T* make_node(std::uint8_t kind) {
  // T must have a UiNode member called node. Its address is registered with the draw entry, so the
  // struct must not be moved or copied to another place afterwards.
  auto* k = new T{};
  init_node(&k->node, kind);
  return k;
}


void place_children(UiNode* node, const float placement[4], std::int32_t* size) {
  for (UiNode* c = node->first_child; c; c = c->next_sibling) {
    // Passed on before the child is placed, so moving a parent makes its whole subtree take new
    // positions. The parent clears its own bits only after this walk.
    c->dirty |= node->dirty;
    // A child without a place callback is skipped and adds nothing to the size.
    if (c->place) *size += c->place(c, placement);
  }
}

}  // namespace

// ------------------------------------------------------------ common part

UiNode* adopt_node(UiNode* parent, UiNode* node) {
  // A null parent leaves the node detached, and the caller still gets it back and owns it.
  if (parent && node) {
    add_child_node(parent, node);
    // Stays 0 for direct children of the root. submit_node relies on this: those nodes are
    // submitted on their own, deeper ones are drawn by their parent.
    node->has_parent = parent->kind != kNodeRoot ? 1 : 0;
  }
  return node;
}

// The shared part of tearing down a typed node: children, tree links and draw entry. It doesn't
// release the node's memory, which the caller does afterwards.
void finish_node(UiNode* node) {
  if (!node) return;
  free_node_children(node);
  remove_child_node(node);
  free_draw_entry(node->draw_entry);
  node->draw_entry = nullptr;
}

void init_node(UiNode* node, std::uint8_t kind) {
  if (!node) return;
  node->kind = kind;
  // All bits set, so the first update places the node whatever its position. The node also starts
  // hidden and needs set_node_visible before it shows.
  node->dirty = 255;
  node->visible = 0;
  node->layer = 0;
  node->draw_entry = create_draw_entry();
  set_draw_entry_callback(node->draw_entry, node, node_entry_draw);
}

UiNode* create_node(std::uint8_t kind) {
  auto* node = new UiNode{};
  init_node(node, kind);
  // This node is allocated as a bare UiNode, so the core function can delete it directly.
  node->destroy = free_node_core;
  return node;
}

// Appends the child at the end of the list, which also makes it the last one its parent draws.
// Refuses null, a node as its own child, and a root as a child, returning 0. Leaves has_parent as
// it was; adopt_node sets that.
int add_child_node(UiNode* parent, UiNode* child) {
  if (!parent || !child || parent == child || child->kind == kNodeRoot) return 0;
  // The old links must go first, since the lines below overwrite them and the former siblings
  // would still point here.
  if (child->parent) remove_child_node(child);
  child->parent = parent;
  child->previous_sibling = parent->last_child;
  child->next_sibling = nullptr;
  if (parent->last_child) parent->last_child->next_sibling = child;
  else parent->first_child = child;
  parent->last_child = child;
  // Taken from the parent's depth at this moment and set for this child only, not for nodes
  // already below it.
  child->tree_depth = static_cast<std::uint8_t>(parent->tree_depth + 1);
  child->dirty |= 1;
  return 1;
}

// Unlinks without freeing. At either end of the list the parent's first or last pointer is moved
// instead of a sibling's.
void remove_child_node(UiNode* node) {
  if (!node || !node->parent) return;
  UiNode* p = node->parent;
  if (node->previous_sibling) node->previous_sibling->next_sibling = node->next_sibling;
  else p->first_child = node->next_sibling;
  if (node->next_sibling) node->next_sibling->previous_sibling = node->previous_sibling;
  else p->last_child = node->previous_sibling;
  // With the parent cleared, a second call returns at once; the destroy callbacks count on this
  // after free_node_children has already unlinked them.
  node->parent = node->previous_sibling = node->next_sibling = nullptr;
}

// Returns 1 only when the stored rectangle changed, so setting the same one each frame causes no
// new placement. The comparison uses the clamped size: with a minimum width of 10, widths 4 and 7
// both store 10.
int set_node_rect(UiNode* node, const float rect[4], const float* minimum) {
  if (!node || !rect) return 0;
  float w = rect[2], h = rect[3];
  const float min_w = minimum ? minimum[0] : 0.0f, min_h = minimum ? minimum[1] : 0.0f;
  if (w > FLT_MAX) w = FLT_MAX;
  if (h > FLT_MAX) h = FLT_MAX;
  // Written as a negated test so that a NaN size also becomes the minimum.
  if (!(w >= min_w)) w = min_w;
  if (!(h >= min_h)) h = min_h;
  if (node->x == rect[0] && node->y == rect[1] && node->w == w && node->h == h) return 0;
  node->x = rect[0];
  node->y = rect[1];
  node->w = w;
  node->h = h;
  node->dirty |= 1;
  return 1;
}

void get_node_rect(const UiNode* node, float out[4]) {
  if (!node || !out) return;
  out[0] = node->x;
  out[1] = node->y;
  out[2] = node->w;
  out[3] = node->h;
}

// Does not mark the node dirty, because the update and draw callbacks read the visible field
// directly.
int set_node_visible(UiNode* node, std::uint8_t visible) {
  if (!node) return 0;
  node->visible = visible;
  return 1;
}

void set_node_depth(UiNode* node, float depth) {
  if (!node) return;
  node->depth = depth;
  // Set even when the depth is the same; clip_node_update depends on that.
  node->dirty |= 1;
}

float node_depth(const UiNode* node) { return node ? node->depth : 0.0f; }

void set_node_layer(UiNode* node, int layer) {
  if (node) node->layer = static_cast<std::uint8_t>(layer);
}

void set_node_base_size(UiNode* node, std::int32_t size) {
  if (node) node->base_value = size;
}

void set_node_draw_callback(UiNode* node, UiNodePaint callback) {
  if (node) node->draw = callback;
}

void free_node_children(UiNode* node) {
  if (!node) return;
  while (UiNode* c = node->first_child) {
    // Unlinking first moves first_child on to the next node, so the loop ends whatever the destroy
    // callback does with the links.
    remove_child_node(c);
    if (c->destroy) c->destroy(c);
    else free_node_core(c);
  }
}

// Nodes drawn by their parent are left out, otherwise they would be drawn twice. total_value must
// be up to date before the call, as it is handed to the draw entry.
void submit_node(UiNode* node) {
  if (!node || node->has_parent) return;
  ++g_layer_2d_nodes.queued;
  g_layer_2d_nodes.last_queued = node;
  submit_draw_entry(node->draw_entry, node->layer, static_cast<std::uint32_t>(node->total_value), node->depth);
}

// Deletes the node as a bare UiNode, so it must not be used on a node embedded in a typed struct.
// It doesn't free children; they have to go first.
void free_node_core(UiNode* node) {
  if (!node) return;
  free_draw_entry(node->draw_entry);
  node->draw_entry = nullptr;
  remove_child_node(node);
  delete node;
}

void destroy_node(UiNode* node) {
  if (!node) return;
  // The callback knows the struct that holds the node and deletes that.
  if (node->destroy) node->destroy(node);
  else free_node_core(node);
}

// ------------------------------------------------------------------ root

UiNode* create_root_node() {
  // The root has an update entry instead of a place callback, which is what starts the placement
  // of the whole tree.
  auto* r = make_node<RootNode>(kNodeRoot);
  r->node.destroy = free_root_node;
  r->update_entry = add_update_entry(&r->node, root_update);
  return &r->node;
}

void root_update(void* owner) {
  auto* node = static_cast<UiNode*>(owner);
  // A hidden root places nothing and keeps its dirty bit for later.
  if (!node || !node->visible) return;
  // The place callbacks below read the first three values: x, y and a depth of 0.
  const float placement[8] = {node->x, node->y, 0.0f, node->x, node->y, node->w, node->h, 0.0f};
  std::int32_t size = 0;
  place_children(node, placement, &size);
  node->total_value = size;
  node->dirty = 0;
}

void free_root_node(UiNode* node) {
  auto* r = node_as<RootNode>(node, kNodeRoot);
  if (!r) return;
  // Removed first, so that root_update can't be called for a freed root. No unlinking is needed,
  // since add_child_node never accepts a root as a child.
  remove_update_entry(r->update_entry);
  free_node_children(node);
  free_draw_entry(node->draw_entry);
  delete r;
}

// ----------------------------------------------------------------- group

UiNode* create_group_node(UiNode* parent) {
  auto* g = make_node<GroupNode>(kNodeGroup);
  g->node.place = group_update;
  g->node.draw = group_draw;
  g->node.destroy = destroy_group_node;
  return adopt_node(parent, &g->node);
}

// Adds the group's position to the parent's: a root at x 100, a group at 20 and a sprite at 5 put
// the sprite at 125. A hidden group returns 0 without placing its children or submitting itself,
// and its dirty bits stay.
std::int32_t group_update(UiNode* node, const float placement[4]) {
  auto* g = node_as<GroupNode>(node, kNodeGroup);
  if (!g || !node->visible) return 0;
  if ((node->dirty & 1) && placing()) {
    g->placement[0] = node->x + placement[0];
    g->placement[1] = node->y + placement[1];
    // Depth is not accumulated: children get the group's own depth, and the parent's is ignored.
    g->placement[2] = node->depth;
    g->placement[3] = 0.0f;
  }
  // The group's own share of the draw size; children of 40 and 24 bring the total to 80.
  std::int32_t size = 16;
  place_children(node, g->placement, &size);
  node->total_value = size;
  node->dirty = 0;
  // Has no effect for a group nested in another group.
  submit_node(node);
  return size;
}

// Children draw in the order they were added and test their own visibility. This is also the path
// by which nested groups are drawn.
void group_draw(UiNode* node) {
  if (!node || !node->visible) return;
  for (UiNode* c = node->first_child; c; c = c->next_sibling)
    if (c->draw) c->draw(c);
}

void destroy_group_node(UiNode* node) { destroy_plain_node<GroupNode, kNodeGroup>(node); }

// -------------------------------------------------------- sprite holder

UiNode* node_create_sprites(UiNode* parent) {
  auto* s = make_node<SpriteNode>(kNodeSprites);
  // The node owns this sprite group, and destroy_sprite_node frees it.
  s->group = create_sprite_group_plain();
  s->node.place = sprite_node_update;
  s->node.draw = sprite_node_draw;
  s->node.destroy = destroy_sprite_node;
  return adopt_node(parent, &s->node);
}

Sprite* node_add_sprite(UiNode* node) {
  auto* s = node_as<SpriteNode>(node, kNodeSprites);
  return s ? add_sprite(s->group) : nullptr;
}

Sprite* node_remove_sprite(UiNode* node, Sprite* sprite) {
  auto* s = node_as<SpriteNode>(node, kNodeSprites);
  return s ? remove_sprite(s->group, sprite) : nullptr;
}

void node_set_draw_mode(UiNode* node, std::uint32_t mode) {
  if (auto* s = node_as<SpriteNode>(node, kNodeSprites)) s->draw_mode = mode;
}

SpriteGroup* node_sprite_group(UiNode* node) {
  auto* s = node_as<SpriteNode>(node, kNodeSprites);
  return s ? s->group : nullptr;
}

// Visibility, draw mode and depth are passed to the sprite group at each update, the position only
// when dirty. The depth is the parent's, not the node's own. A hidden node still updates its group
// but reports a size of 0.
std::int32_t sprite_node_update(UiNode* node, const float placement[4]) {
  auto* s = node_as<SpriteNode>(node, kNodeSprites);
  if (!s || !placing()) return 0;
  SpriteGroup* g = s->group;
  set_group_visible(g, node->visible);
  set_group_draw_mode(g, s->draw_mode);
  set_group_depth(g, placement[2]);
  if (node->dirty & 1) {
    const float position[4] = {node->x + placement[0], node->y + placement[1], placement[2], 0.0f};
    set_group_position(g, position);
  }
  update_sprite_group(g);
  node->dirty = 0;
  return node->visible ? static_cast<std::int32_t>(g->size) : 0;
}

void sprite_node_draw(UiNode* node) {
  auto* s = node_as<SpriteNode>(node, kNodeSprites);
  if (s && node->visible && s->group->count) draw_sprite_group(s->group);
}

void destroy_sprite_node(UiNode* node) {
  auto* s = node_as<SpriteNode>(node, kNodeSprites);
  if (!s) return;
  free_node_children(node);
  free_sprite_group(s->group);
  // The node lies inside s, so finish_node has to run before the delete.
  finish_node(node);
  delete s;
}

// ------------------------------------------------------------------ clip

UiNode* node_create_clip(UiNode* parent) {
  auto* c = make_node<ClipNode>(kNodeClip);
  c->state = create_state_node();
  c->node.place = clip_node_update;
  c->node.draw = clip_node_draw;
  c->node.destroy = destroy_clip_node;
  return adopt_node(parent, &c->node);
}

// Offsets identical to the stored ones return early and leave the node clean.
void set_clip_offsets(UiNode* node, const std::int16_t offsets[4]) {
  auto* c = node_as<ClipNode>(node, kNodeClip);
  if (!c || !offsets) return;
  bool differs = false;
  for (int i = 0; i < 4; ++i)
    if (c->offsets[i] != offsets[i]) differs = true;
  if (!differs) return;
  for (int i = 0; i < 4; ++i) c->offsets[i] = offsets[i];
  // Bit 1 records that a scissor was asked for; until then clip_node_update leaves the scissor
  // alone.
  c->flags |= 1;
  c->full_screen = 0;
  node->dirty |= 1;
}

void set_clip_full(UiNode* node) {
  auto* c = node_as<ClipNode>(node, kNodeClip);
  if (!c) return;
  c->flags |= 1;
  c->full_screen = 1;
  node->dirty |= 1;
}

// Goes to the state node at once, whereas the scissor waits for the next update.
void set_clip_test_word(UiNode* node, std::uint32_t low, std::uint32_t high) {
  auto* c = node_as<ClipNode>(node, kNodeClip);
  if (!c) return;
  set_state_test_word(c->state, low, high);
  c->flags |= 2;
}

void set_clip_test_default(UiNode* node) {
  auto* c = node_as<ClipNode>(node, kNodeClip);
  if (!c) return;
  set_state_test_default(c->state);
  c->flags |= 2;
}

std::int32_t clip_node_update(UiNode* node, const float placement[4]) {
  auto* c = node_as<ClipNode>(node, kNodeClip);
  if (!c) return 0;
  if ((c->flags & 1) && (node->dirty & 1)) {
    if (c->full_screen) {
      set_state_scissor_full(c->state);
    } else {
      // The offsets are relative to the parent's placement, cut to whole pixels; the node's own x
      // and y are not added. Placement (100.7, 40) with offsets 0, 0, 200, 80 gives corners 100,
      // 40, 300, 120.
      const auto px = static_cast<int>(placement[0]), py = static_cast<int>(placement[1]);
      const ScissorCorners corners{static_cast<std::int16_t>(px + c->offsets[0]), static_cast<std::int16_t>(py + c->offsets[1]),
                                   static_cast<std::int16_t>(px + c->offsets[2]), static_cast<std::int16_t>(py + c->offsets[3])};
      set_state_scissor_corners(c->state, corners);
    }
  }
  node->dirty = 0;
  // Marks the node dirty again, so the scissor follows the parent every frame.
  set_node_depth(node, placement[2]);
  set_state_depth(c->state, placement[2]);
  // A fixed size, reported whether or not the node is visible.
  return static_cast<std::int32_t>(kStateNodeDrawSize);
}

void clip_node_draw(UiNode* node) {
  // Applied in sibling order, so a clip node should be added before the nodes it is meant to
  // affect. Visibility is not tested.
  if (auto* c = node_as<ClipNode>(node, kNodeClip)) apply_state_node(c->state);
}

void destroy_clip_node(UiNode* node) {
  auto* c = node_as<ClipNode>(node, kNodeClip);
  if (!c) return;
  free_node_children(node);
  free_state_node(c->state);
  finish_node(node);
  delete c;
}

// --------------------------------------------------------- layout holder

UiNode* create_layout_node(UiNode* parent, LayoutFile* file) {
  auto* l = make_node<LayoutNode>(kNodeLayout);
  // The node owns the instance, not the layout file; destroy_layout_node frees the instance.
  l->instance = create_layout_instance_static(file);
  l->node.place = layout_holder_update;
  l->node.draw = layout_holder_draw;
  l->node.destroy = destroy_layout_node;
  return adopt_node(parent, &l->node);
}

LayoutInstance* layout_node_instance(UiNode* node) {
  auto* l = node_as<LayoutNode>(node, kNodeLayout);
  return l ? l->instance : nullptr;
}

std::int32_t layout_holder_update(UiNode* node, const float placement[4]) {
  auto* l = node_as<LayoutNode>(node, kNodeLayout);
  if (!l || !placing() || !l->instance) return 0;
  set_layout_visible(l->instance, node->visible);
  // Returns with the dirty bits intact, so a move made while hidden takes effect when the layout
  // is shown again.
  if (!node->visible) return 0;
  set_layout_depth(l->instance, placement[2]);
  if (node->dirty & 1) {
    const float position[4] = {node->x + placement[0], node->y + placement[1], placement[2], 0.0f};
    set_layout_position(l->instance, position);
  }
  update_layout_instance_quiet(l->instance);
  node->dirty = 0;
  // Read after the update.
  return l->instance->draw_size;
}

void layout_holder_draw(UiNode* node) {
  auto* l = node_as<LayoutNode>(node, kNodeLayout);
  if (l && node->visible) draw_layout_parts(l->instance);
}

void destroy_layout_node(UiNode* node) {
  auto* l = node_as<LayoutNode>(node, kNodeLayout);
  if (!l) return;
  free_node_children(node);
  free_layout_instance(l->instance);
  finish_node(node);
  delete l;
}

// ----------------------------------------------------------- layout items

void part_attachment_set_flags(LayoutItem* item, std::uint8_t bits) {
  // Only adds bits; those already set stay set.
  if (item) item->flags |= bits;
}

// A null item reports kind 3.
int part_attachment_kind(const LayoutItem* item) { return item ? item->kind : 3; }
