/*
 * Lets the 2D layer change device render state at a chosen point of its depth sort. Setters store
 * a state word in a node and raise its mask bit; the device sees it when the node's draw entry is
 * drawn and apply_state_node replays the masked words. Nodes made with an update entry submit
 * themselves while enabled; the others rely on their owner to call submit_state_node. A state
 * stays in force until something drawn later changes it, which is why a StatePair closes its depth
 * band with a node that restores the defaults.
 */
#include "ui2d/state_nodes.h"

#include "graphics/device/graphics_device.h"
#include "graphics/renderer/console_words.h"
#include "platform/d3d8.h"

namespace {

// Copies the words g_screen_2d holds at this moment, so later changes there do not reach the node.
// The mask is left alone.
void load_defaults(RenderStateNode* n) {
  const Screen2D& s = g_screen_2d;
  n->alpha_blend = s.alpha_blend;
  n->texture_clamp = s.texture_clamp;
  n->test = s.test;
  n->depth_write = s.depth_write;
  n->texture_filter = s.texture_filter;
  n->scissor = s.scissor;
}

// The mask starts at 0, so a fresh node changes nothing when drawn until a setter raises a bit.
RenderStateNode* make_node(bool updated) {
  auto* n = new RenderStateNode{};
  load_defaults(n);
  n->enabled = 1;
  n->draw_entry = create_draw_entry();
  set_draw_entry_callback(n->draw_entry, n, apply_state_node);
  set_draw_entry_size(n->draw_entry, kStateNodeDrawSize);
  if (updated) n->update_entry = add_update_entry(n, submit_state_node);
  return n;
}

std::uint32_t clamp_u16(int v) { return static_cast<std::uint32_t>(v) & 0xffff; }

}  // namespace

RenderStateNode* create_state_node() { return make_node(false); }
RenderStateNode* create_state_node_updated() { return make_node(true); }

// Both entries were given the node's address, so they go before the node itself is deleted.
void free_state_node(RenderStateNode* node) {
  if (!node) return;
  remove_update_entry(node->update_entry);
  free_draw_entry(node->draw_entry);
  delete node;
}

void reset_state_node(RenderStateNode* node) {
  if (!node) return;
  load_defaults(node);
  // All bits set: the next draw applies the six words together. Depth, layer and the enabled flag
  // stay as they were.
  node->mask = 255;
}

void set_state_test_word(RenderStateNode* node, std::uint32_t low, std::uint32_t high) {
  if (!node) return;
  node->test = {low, high};
  node->mask |= kStateTest;
}

void set_state_test_default(RenderStateNode* node) {
  if (!node) return;
  node->test = g_screen_2d.test;
  node->mask |= kStateTest;
}

void set_state_filter_word(RenderStateNode* node, std::uint32_t low, std::uint32_t high) {
  if (!node) return;
  node->texture_filter = {low, high};
  node->mask |= kStateFilter;
}

void set_state_scissor_full(RenderStateNode* node) {
  if (!node) return;
  node->scissor = g_screen_2d.scissor;
  node->mask |= kStateScissor;
}

void set_state_scissor_corners(RenderStateNode* node, const ScissorCorners& c) {
  if (!node) return;
  const int hw = static_cast<int>(g_screen_2d.half_width), hh = static_cast<int>(g_screen_2d.half_height);
  // Coordinates count from the screen centre, hence the half sizes. With a half width of 320, x0 =
  // -100 and x1 = 99 pack as 220 in the low 16 bits and 419 in the high 16.
  node->scissor.low = clamp_u16(c.x0 + hw) | (clamp_u16(c.x1 + hw) << 16);
  node->scissor.high = clamp_u16(c.y0 + hh) | (clamp_u16(c.y1 + hh) << 16);
  node->mask |= kStateScissor;
}

void set_state_scissor_rect(RenderStateNode* node, const float rect[4]) {
  if (!node || !rect) return;
  const float hw = g_screen_2d.half_width, hh = g_screen_2d.half_height;
  const int x0 = static_cast<int>(rect[0] + hw);
  // The - 1 makes the far edge the last column inside the rectangle: x 0, width 100 and half width
  // 320 give 320 to 419.
  const int x1 = static_cast<int>(rect[0] + rect[2] + hw - 1.0f);
  const int y0 = static_cast<int>(rect[1] + hh);
  const int y1 = static_cast<int>(rect[1] + rect[3] + hh - 1.0f);
  node->scissor.low = clamp_u16(x0) | (clamp_u16(x1) << 16);
  node->scissor.high = clamp_u16(y0) | (clamp_u16(y1) << 16);
  node->mask |= kStateScissor;
}

void set_state_depth(RenderStateNode* node, float depth) {
  if (node) node->depth = depth;
}
void set_state_layer(RenderStateNode* node, int layer) {
  if (node) node->layer = static_cast<std::uint8_t>(layer);
}
void set_state_enabled(RenderStateNode* node, std::uint8_t enabled) {
  if (node) node->enabled = enabled;
}

void apply_blend_word(std::uint32_t word) {
  apply_blend_char(word == kBlendWordOff ? '*' : word == kBlendWordAdditive ? 'H' : 'D');
}

// Bit 0x20 selects linear magnification; the default word 97 (0x61) has it set.
void apply_filter_word(std::uint32_t word) {
  if (plat::Direct3DDevice8* d = get_d3d_device())
    d->SetTextureStageState(0, plat::D3DTSS_MAGFILTER, (word & 0x20) ? plat::D3DTEXF_LINEAR : plat::D3DTEXF_POINT);
}

void apply_depth_write_word(std::uint32_t) {
  // The default word leaves depth writes as the test word set them.
}

void apply_scissor_word(const StateWord& w) {
  // The words pair x0 with x1 and y0 with y1, while the clip call takes both near edges first.
  set_clip_rect(static_cast<int>(w.low & 0xffff), static_cast<int>(w.high & 0xffff), static_cast<int>(w.low >> 16),
                static_cast<int>(w.high >> 16));
}

void apply_state_node(void* p) {
  auto* n = static_cast<RenderStateNode*>(p);
  if (!n) return;
  if (n->mask & kStateBlend) apply_blend_word(n->alpha_blend.low);
  if (n->mask & kStateClamp) apply_clamp_word(n->texture_clamp.low);
  if (n->mask & kStateTest) apply_test_word(n->test.low);
  if (n->mask & kStateFilter) apply_filter_word(n->texture_filter.low);
  // Must follow the test word, which also settles depth writes. The mask bit alone decides; the
  // stored depth_write word is not read.
  if (n->mask & kStateDepthWrite) disable_depth_write();
  if (n->mask & kStateScissor) apply_scissor_word(n->scissor);
}

void submit_state_node(void* p) {
  auto* n = static_cast<RenderStateNode*>(p);
  if (n && n->enabled) submit_draw_entry(n->draw_entry, n->layer, kStateNodeDrawSize, n->depth);
}

StatePair* create_state_pair(float depth_a, float depth_b) {
  auto* pair = new StatePair{};
  pair->first = create_state_node_updated();
  pair->second = create_state_node_updated();
  // Depth comparison "always": bit 18 cleared, bit 17 set.
  std::uint32_t test = g_screen_2d.test.low;
  // The default 0x5000d becomes 0x3000d; the other bits are kept.
  test = (test & ~(1u << 18)) | (1u << 17);
  set_state_test_word(pair->first, test, g_screen_2d.test.high);
  pair->first->depth = depth_a;
  // The closing node restores all words, not just the test that the first one changed.
  reset_state_node(pair->second);
  pair->second->depth = depth_b;
  pair->first->enabled = pair->second->enabled = 1;
  pair->active = 1;
  return pair;
}

void free_state_pair(StatePair* pair) {
  if (!pair) return;
  free_state_node(pair->first);
  free_state_node(pair->second);
  delete pair;
}

void set_state_pair_layer(StatePair* pair, int layer) {
  if (!pair) return;
  set_state_layer(pair->first, layer);
  set_state_layer(pair->second, layer);
}

void set_state_pair_depths(StatePair* pair, float depth_a, float depth_b) {
  if (!pair) return;
  pair->first->depth = depth_a;
  pair->second->depth = depth_b;
  pair->first->enabled = pair->second->enabled = 1;
  pair->active = 1;
}

void prepare_filter_node(RenderStateNode* node, float depth) {
  if (!node) return;
  node->depth = depth;
  set_state_filter_word(node, kFilterWordDefault, 0);
  node->enabled = 1;
}
