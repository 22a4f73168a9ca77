// Layout files (reader and its refusals), layout instances and their key
// playback, and items that follow their anchors.
#include <gtest/gtest.h>

#include <vector>

#include "platform/byte_order.h"
#include "ui2d/draw_layers.h"
#include "ui2d/layouts.h"
#include "ui2d_fixture.h"
#include "writers/layout_writer.h"

namespace {

using ui2dtest::Ui2dTest;

const std::uint8_t kWhite[4] = {255, 255, 255, 255};

// Builds one frame with a 10 x 10 quad and text part 7. A negative anchor_id leaves the anchor
// out, which is how a test gets a frame where an attached item loses its place.
LayoutFrame frame_with_anchor(int anchor_id, int x) {
  LayoutFrame f;
  // Positions in the file are in sixteenths of a unit, so x = 1 is stored as 16.
  f.origin[0] = static_cast<std::int16_t>(x * 16);
  f.parts.push_back(writers::layout_quad(0, 0, 10, 10, 0, 0, 8, 8, 64, 64, 0, kWhite));
  if (anchor_id >= 0) {
    LayoutAnchor a;
    a.id = static_cast<std::int16_t>(anchor_id);
    // In sixteenths: the anchor sits at (2, 3) and measures 10 x 5 units.
    a.x = 32;
    a.y = 48;
    a.width = 160;
    a.height = 80;
    f.anchors.push_back(a);
  }
  LayoutTextPart t;
  t.id = 7;
  t.text_id = 0x10001;
  t.format = 2;
  f.text_parts.push_back(t);
  return f;
}

// Frames 0..2 (frame 2 without the anchor 5), set 0 of the given durations
// and end mode, set 1 of one key.
LayoutData sample_layout(std::vector<std::uint16_t> durations, std::uint8_t end_mode) {
  LayoutData d;
  d.texture_names.push_back(writers::layout_name("interface_sheet"));
  d.font_names.push_back(writers::layout_name("wkm"));
  // Each frame has a different origin, 0, 1 and 2 units.
  d.frames = {frame_with_anchor(5, 0), frame_with_anchor(5, 1), frame_with_anchor(-1, 2)};
  LayoutSet s;
  s.end_mode = end_mode;
  // Key i shows frame i % 3, so with three durations the key index and the frame index agree.
  for (std::size_t i = 0; i < durations.size(); ++i) s.keys.push_back({static_cast<std::uint16_t>(i % 3), durations[i]});
  s.textures = {0};
  LayoutSet one;
  // A single key on frame 1 for 4 frames. Having fewer keys than set 0 lets a test switch to a set
  // that lacks the current key.
  one.keys = {{1, 4}};
  d.sets = {s, one};
  return d;
}

// The default key suits a test with one file; a test that holds several passes a different key for
// each. The bytes die when this returns, so the LayoutFile must not point into them.
LayoutFile* install(const LayoutData& d, FileId key = 0x10042) {
  const std::vector<std::uint8_t> bytes = writers::write_layout_file(d);
  return add_layout_file(key, bytes.data(), bytes.size());
}

// The key index shown in each of n frames of a playing instance.
std::vector<int> play(LayoutInstance* in, int n) {
  // The index is read after each update, so the first entry is what the first playing frame shows,
  // not the state before it.
  std::vector<int> shown;
  for (int i = 0; i < n; ++i) {
    update_layout_instance_quiet(in);
    shown.push_back(layout_animation_index(in));
  }
  return shown;
}

using LayoutTest = Ui2dTest;

TEST_F(LayoutTest, WrittenFileReadsBackWithEveryField) {
  const LayoutData d = sample_layout({2, 1, 3}, 0);
  const std::vector<std::uint8_t> bytes = writers::write_layout_file(d);
  LayoutData back;
  // Starting from a non-null text proves that a successful parse clears the error.
  const char* error = "unset";
  ASSERT_TRUE(parse_layout_file(bytes.data(), bytes.size(), &back, &error));
  EXPECT_EQ(error, nullptr);
  ASSERT_EQ(back.frames.size(), 3u);
  EXPECT_EQ(back.frames[1].origin[0], 16);
  ASSERT_EQ(back.frames[0].parts.size(), 1u);
  EXPECT_EQ(back.frames[0].parts[0].vertices, d.frames[0].parts[0].vertices);
  EXPECT_EQ(back.frames[0].parts[0].uvs, d.frames[0].parts[0].uvs);
  EXPECT_EQ(back.frames[0].anchors[0].width, 160);
  EXPECT_EQ(back.frames[0].text_parts[0].text_id, 0x10001u);
  ASSERT_EQ(back.sets.size(), 2u);
  EXPECT_EQ(back.sets[0].keys[2].duration, 3);
  EXPECT_STREQ(back.texture_names[0].data(), "interface_sheet");
  EXPECT_STREQ(back.font_names[0].data(), "wkm");
}

TEST_F(LayoutTest, RefusesEveryOffsetCountAndIndexOutsideItsBlock) {
  // All lengths from 0 to one byte short of the whole file are tried, so a cut inside any block
  // has to be noticed.
  const std::vector<std::uint8_t> good = writers::write_layout_file(sample_layout({2, 2, 2}, 0));
  LayoutData out;
  // Every truncation is refused.
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(parse_layout_file(good.data(), n, &out)) << "truncated to " << n;
  // A key naming a missing frame, a part naming a missing texture.
  LayoutData bad_key = sample_layout({2}, 0);
  // The frames are 0 to 2, so 3 is the first index that does not exist.
  bad_key.sets[0].keys[0].frame = 3;
  const std::vector<std::uint8_t> k = writers::write_layout_file(bad_key);
  const char* error = nullptr;
  EXPECT_FALSE(parse_layout_file(k.data(), k.size(), &out, &error));
  // The exact text shows that the intended check refused the file and not an earlier one.
  EXPECT_STREQ(error, "layout key names a missing frame");
  LayoutData bad_texture = sample_layout({2}, 0);
  // One texture name is stored, so index 1 is just past the end.
  bad_texture.frames[0].parts[0].texture = 1;
  const std::vector<std::uint8_t> t = writers::write_layout_file(bad_texture);
  EXPECT_FALSE(parse_layout_file(t.data(), t.size(), &out, &error));
  EXPECT_STREQ(error, "layout part names a missing texture");
  // A huge section count.
  std::vector<std::uint8_t> huge = good;
  // The word at 4 leads to a section that begins with its count. 0x40000000 entries of 4 bytes are
  // 2^32 bytes, which is 0 in 32 bits, so a size check done in 32-bit arithmetic would let this
  // count through.
  plat::store_u32_le(&huge[plat::load_u32_le(&huge[4])], 0x40000000u);
  EXPECT_FALSE(parse_layout_file(huge.data(), huge.size(), &out, &error));
  // A refused file makes no LayoutFile.
  EXPECT_EQ(add_layout_file(0x10043, k.data(), k.size()), nullptr);
  EXPECT_EQ(find_layout_file(0x10043), nullptr);
}

TEST_F(LayoutTest, KeySequencesOfLoopingOnceAndBackwardSets) {
  struct Case {
    std::vector<std::uint16_t> durations;
    std::uint8_t end_mode;
    std::uint8_t direction;
    std::vector<int> shown;
  };
  // End mode 0 loops and 1 plays once; direction 1 runs backward. For durations 2, 1, 3 the keys
  // show as 0 0, 1, 2 2 2 and then 0 again. Backward looping steps from key 0 to key 2, then 1,
  // then 0.
  const Case cases[] = {
      {{2, 2, 2}, 0, 0, {0, 0, 1, 1, 2, 2, 0, 0}},
      {{2, 1, 3}, 0, 0, {0, 0, 1, 2, 2, 2, 0, 0}},
      {{2, 2, 2}, 1, 0, {0, 0, 1, 1, 2, 2, 2, 2}},
      {{0, 0, 1}, 0, 0, {0, 1, 2, 0, 1, 2, 0, 1}},  // duration 0 shows one frame
      {{1, 1, 1}, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0}},  // once, backward: stays on key 0
      {{1, 1, 1}, 0, 1, {0, 2, 1, 0, 2, 1, 0, 2}},
  };
  FileId key = 0x10050;
  for (const Case& c : cases) {
    // The key goes up with each case because the earlier files stay registered during the test.
    LayoutFile* file = install(sample_layout(c.durations, c.end_mode), key++);
    ASSERT_NE(file, nullptr);
    LayoutInstance* in = create_layout_instance_static(file);
    set_layout_visible(in, 1);
    set_layout_option_a(in, c.direction);
    // Mode 2 sets the keys running.
    set_layout_play_mode(in, 2);
    const std::vector<int> shown = play(in, 8);
    EXPECT_EQ(shown, c.shown) << "durations " << c.durations[0] << c.durations[1] << c.durations[2] << " end "
                              << int(c.end_mode) << " dir " << int(c.direction);
    // A set that plays once ends by putting the play mode back to 0 and holds its last key.
    if (c.end_mode == 1) {
      EXPECT_EQ(layout_play_mode(in), 0);
    }
  }
}

TEST_F(LayoutTest, SetChangeKeepsTheOldFrameWhenTheKeyIsMissing) {
  LayoutFile* file = install(sample_layout({1, 1, 1}, 0));
  LayoutInstance* in = create_layout_instance(file);
  EXPECT_EQ(layout_key_count(in), 3);
  // Key 2 exists in set 0 but not in set 1, which has key 0 alone.
  set_layout_animation(in, 2);
  const LayoutFrame* before = in->frame;
  // The change succeeds and the key count is that of the new set, yet the frame pointer stays, so
  // the instance still has something to draw.
  EXPECT_EQ(set_layout_set(in, 1), 1);
  EXPECT_EQ(in->frame, before);
  EXPECT_EQ(layout_key_count(in), 1);
  // A set index out of range is refused and leaves set 1 in place.
  EXPECT_EQ(set_layout_set(in, 9), 0);
  EXPECT_EQ(in->set_index, 1);
  // A null instance is allowed here and answers 3.
  EXPECT_EQ(layout_play_mode(nullptr), 3);
}

TEST_F(LayoutTest, AnchorRectsTextPartsAndDrawSize) {
  LayoutFile* file = install(sample_layout({1, 1, 1}, 0));
  LayoutInstance* in = create_layout_instance(file);
  const float pos[4] = {100.0f, 50.0f, 10.0f, 0.0f};
  set_layout_position(in, pos);
  float r[4];
  ASSERT_NE(layout_part_rect(in, r, 5), nullptr);
  // Position plus anchor: 100 + 32 / 16 = 102 and 50 + 48 / 16 = 53. Frame 0 has origin 0 and adds
  // nothing.
  EXPECT_FLOAT_EQ(r[0], 102.0f);
  EXPECT_FLOAT_EQ(r[1], 53.0f);
  EXPECT_FLOAT_EQ(r[2], 10.0f);
  EXPECT_FLOAT_EQ(r[3], 5.0f);
  // An unknown anchor gives null, an unknown text part gives id -1 or format 4, so callers can
  // tell a missing part from a real one.
  EXPECT_EQ(layout_part_rect(in, r, 6), nullptr);
  EXPECT_EQ(layout_part_text_id(in, 7), 0x10001);
  EXPECT_EQ(layout_part_text_id(in, 8), -1);
  EXPECT_EQ(layout_part_format(in, 7), 2);
  EXPECT_EQ(layout_part_format(in, 8), 4);
  // One part of 4 vertices, one set texture.
  EXPECT_EQ(in->draw_size, 96 + 288 + 16 * (12 + 1 + 3));
}

TEST_F(LayoutTest, NestedInstanceFollowsItsAnchorAndDiesWithIt) {
  LayoutFile* file = install(sample_layout({1, 1, 1}, 0));
  // The inner file needs its own key, since the outer one holds the default.
  LayoutFile* inner = install(sample_layout({1}, 0), 0x10044);
  LayoutInstance* in = create_layout_instance_static(file);
  // No frame has anchor 9, so nothing is attached.
  EXPECT_EQ(attach_layout_instance(in, inner, 9), nullptr);
  LayoutItem* item = attach_layout_instance(in, inner, 5);
  ASSERT_NE(item, nullptr);
  auto* nested = static_cast<LayoutInstance*>(item->object);
  set_layout_visible(in, 1);
  // Each key lasts one frame, so each update below moves on by one key.
  set_layout_play_mode(in, 2);
  const float pos[4] = {100.0f, 50.0f, 0.0f, 0.0f};
  set_layout_position(in, pos);
  update_layout_instance_quiet(in);  // key 0 shown, item placed
  float p[3];
  get_layout_position(nested, p);
  EXPECT_FLOAT_EQ(p[0], 102.0f);
  EXPECT_FLOAT_EQ(p[1], 53.0f);
  update_layout_instance_quiet(in);  // key 1: anchor still there
  EXPECT_EQ(in->item_count, 1);
  EXPECT_EQ(inner->instance_count, 1);
  update_layout_instance_quiet(in);  // key 2: frame without the anchor
  EXPECT_EQ(layout_animation_index(in), 2);
  EXPECT_EQ(in->item_count, 0);
  // Losing the anchor removes the item and frees the nested instance with it; the pointer taken
  // above must not be used after this.
  EXPECT_EQ(inner->instance_count, 0);
}

TEST_F(LayoutTest, PackKeysAndFreeingAFileFreesItsInstances) {
  std::vector<std::vector<std::uint8_t>> files;
  for (int i = 0; i < 3; ++i) files.push_back(writers::write_layout_file(sample_layout({1}, 0)));
  const std::vector<std::uint8_t> pack = writers::write_layout_pack(files);
  ASSERT_NE(add_layout_pack(0x1002a, pack.data(), pack.size(), 1), nullptr);
  // File i of a pack is found under the pack key with i in the top byte: 0x1002a, 0x101002a,
  // 0x201002a.
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_NE(find_layout_file(0x1002a + (i << 24)), nullptr) << i;
  free_layout_file(0x1002a);  // locked: stays
  EXPECT_NE(find_layout_file(0x1002a), nullptr);
  // The lock holds against freeing a single file; freeing the pack removes its files all the same.
  free_layout_pack(0x1002a);
  EXPECT_EQ(find_layout_file(0x1002a), nullptr);
  // A pack with one bad file adds nothing.
  files[1].resize(10);
  const std::vector<std::uint8_t> bad = writers::write_layout_pack(files);
  EXPECT_EQ(add_layout_pack(0x1002b, bad.data(), bad.size(), 1), nullptr);
  // This is the key of the first file, which is good in itself: a refused pack leaves none of its
  // earlier files behind.
  EXPECT_EQ(find_layout_file(0x1002b), nullptr);

  LayoutFile* file = install(sample_layout({1}, 0));
  create_layout_instance(file);
  create_layout_instance_static(file);
  // Instances from both create functions are counted by the file and are freed with it, so callers
  // must drop their pointers before freeing a file.
  EXPECT_EQ(file->instance_count, 2);
  free_layout_file(0x10042);
  EXPECT_EQ(find_layout_file(0x10042), nullptr);
  EXPECT_EQ(first_layout_instance(), nullptr);
}

}  // namespace

namespace {

using LayoutDrawTest = ui2dtest::Ui2dDrawTest;

// One untextured red square of 100 x 100 around the centre, drawn through
// the instance's draw entry; an alpha factor of 0 hides it.
TEST_F(LayoutDrawTest, InstanceDrawsItsPartsAndAlphaFactorZeroHidesThem) {
  // In these colours 128 is full strength: the drawn pixel is expected above 200 of 255.
  const std::uint8_t red[4] = {128, 0, 0, 128};
  LayoutData d;
  // The name matches no registered texture, so the quad is drawn in its plain vertex colour.
  d.texture_names.push_back(writers::layout_name("no_such_texture"));
  LayoutFrame f;
  // Layout coordinates have their origin at the screen centre, so -50 to 50 surrounds pixel (320,
  // 240).
  f.parts.push_back(writers::layout_quad(-50, -50, 100, 100, 0, 0, 8, 8, 64, 64, 0, red));
  d.frames.push_back(f);
  LayoutSet s;
  s.keys = {{0, 1}};
  d.sets.push_back(s);
  const std::vector<std::uint8_t> bytes = writers::write_layout_file(d);
  LayoutFile* file = add_layout_file(0x10060, bytes.data(), bytes.size());
  ASSERT_NE(file, nullptr);
  LayoutInstance* in = create_layout_instance(file);
  set_layout_visible(in, 1);
  draw_frame();
  // Red is in bits 16 to 23 and green in bits 8 to 15.
  const std::uint32_t centre = pixel(320, 240);
  EXPECT_GT((centre >> 16) & 0xff, 200u) << std::hex << centre;
  EXPECT_LT((centre >> 8) & 0xff, 40u) << std::hex << centre;
  EXPECT_EQ(pixel(10, 10) & 0xffffff, 0u);
  // Without this the red square of the first draw would remain and hide the effect of the alpha
  // factor.
  clear();
  set_layout_alpha(in, 0);
  draw_frame();
  EXPECT_EQ(pixel(320, 240) & 0xffffff, 0u);
  // Also frees the instance made from the file.
  free_layout_file(0x10060);
}

}  // namespace
