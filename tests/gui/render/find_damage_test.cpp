/*
 * Checks how two frame summaries are compared to find the pixels that must be redrawn, and how the
 * resulting rectangles are gathered. Small builders make summaries by hand from triangle hashes
 * and bounds, so no GPU or window is needed. find_damage then compares the earlier summary with
 * the later one: it returns true with the region filled, or false when the two cannot be compared.
 * The last test drives DamageRegion directly, for its merging and its limit on rectangles.
 */
#include "gui/render/find_damage.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace ondalink::render {
namespace {

// Only its address is used, as the identity of a draw list; frames built with the default
// therefore count as showing the same list.
const int kMainWindow = 0;

// Triangles given as (hash, pixels), in one draw list.
FrameSummary frame(std::initializer_list<TriangleSummary> triangles, const void* list = &kMainWindow) {
  FrameSummary summary;
  summary.framebuffer = {0, 0, 200, 100};
  summary.drawable = true;
  DrawListSummary& only = summary.lists.emplace_back();
  only.identity = list;
  only.triangles = triangles;
  return summary;
}

// A box of 5 by 5 pixels with its left edge at x. The right and bottom edges are exclusive, so it
// covers 25 pixels.
TriangleSummary tri(std::uint64_t hash, int x) { return {hash, {x, 10, x + 5, 15}}; }

// For frames that must be comparable: a refusal fails the test here, so an empty region cannot be
// mistaken for "nothing changed".
DamageRegion damage_between(const FrameSummary& before, const FrameSummary& after) {
  DamageRegion damage;
  EXPECT_TRUE(find_damage(before, after, damage));
  return damage;
}

TEST(FindDamage, SameTrianglesNeedNothing) {
  const FrameSummary a = frame({tri(1, 0), tri(2, 20), tri(3, 40)});
  EXPECT_TRUE(damage_between(a, a).empty());
}

// Each case gives one rectangle around the old and new places. Moving from x 100 to 110 joins
// 100-105 and 110-115 into 100-115, gap included. An inserted or removed triangle damages just its
// own box, although the triangles after it shift by one in the list.
TEST(FindDamage, ChangedTrianglesDamageWhereTheyWereAndAreOnly) {
  struct Case {
    const char* what;
    FrameSummary before, after;
    PixelRect expected;
  };
  const Case cases[] = {
      {"one changed in place", frame({tri(1, 0), tri(2, 100), tri(3, 180)}),
       frame({tri(1, 0), tri(9, 100), tri(3, 180)}), {100, 10, 105, 15}},
      {"one moved", frame({tri(1, 0), tri(2, 100), tri(3, 180)}), frame({tri(1, 0), tri(8, 110), tri(3, 180)}),
       {100, 10, 115, 15}},
      {"one more (longer text)", frame({tri(1, 0), tri(2, 100), tri(3, 180)}),
       frame({tri(1, 0), tri(2, 100), tri(7, 106), tri(3, 180)}), {106, 10, 111, 15}},
      {"one fewer", frame({tri(1, 0), tri(2, 100), tri(7, 106), tri(3, 180)}),
       frame({tri(1, 0), tri(2, 100), tri(3, 180)}), {106, 10, 111, 15}},
  };
  for (const Case& c : cases) {
    const DamageRegion damage = damage_between(c.before, c.after);
    ASSERT_EQ(damage.rects().size(), 1u) << c.what;
    EXPECT_EQ(damage.rects()[0], c.expected) << c.what;
  }
}

TEST(FindDamage, DistantChangesInOneListStayApart) {
  // A blinking digit at the left and a meter at the right of the same window.
  FrameSummary before = frame({});
  FrameSummary after = frame({});
  // The triangles stand 300 pixels apart. Number 2 changes its hash from 1 to 2 at x 600, and
  // number 27 from 127 to 3 at x 8100; the others keep theirs.
  for (int i = 0; i < 30; ++i) {
    const std::uint64_t hash = 100 + static_cast<std::uint64_t>(i);
    before.lists[0].triangles.push_back(tri(i == 2 ? 1 : hash, i * 300));
    after.lists[0].triangles.push_back(tri(i == 2 ? 2 : i == 27 ? 3 : hash, i * 300));
  }
  const DamageRegion damage = damage_between(before, after);
  ASSERT_EQ(damage.rects().size(), 2u);
  // Two boxes of 25 pixels: the unchanged triangles between the two changes add nothing to the
  // area.
  EXPECT_EQ(damage.area(), 2 * 25);
}

TEST(FindDamage, OtherWindowsOrAnotherFramebufferCannotBeCompared) {
  int first = 0, second = 0;
  FrameSummary two_lists = frame({tri(1, 0)}, &first);
  DrawListSummary& other = two_lists.lists.emplace_back();
  other.identity = &second;
  other.triangles = {tri(2, 50)};
  FrameSummary swapped = two_lists;
  // The same lists in another order. Order decides what covers what, so equal content is not
  // enough for a comparison.
  std::swap(swapped.lists[0], swapped.lists[1]);
  FrameSummary one_list = frame({tri(1, 0)}, &first);
  FrameSummary resized = two_lists;
  resized.framebuffer.x1 = 300;
  FrameSummary scaled = two_lists;
  scaled.framebuffer_scale[0] = 2;

  for (const FrameSummary* after : {&swapped, &one_list, &resized, &scaled}) {
    DamageRegion damage;
    // Only the refusal is checked; nothing is expected of the region when the result is false.
    EXPECT_FALSE(find_damage(two_lists, *after, damage));
  }
}

TEST(DamageRegion, MergesNeighboursAndKeepsFewRects) {
  DamageRegion region;
  region.add({0, 0, 10, 10});
  region.add({10, 0, 20, 10});  // touching: one rectangle
  EXPECT_EQ(region.rects().size(), 1u);
  EXPECT_EQ(region.rects()[0], (PixelRect{0, 0, 20, 10}));
  region.add({500, 500, 510, 510});  // far: its own
  EXPECT_EQ(region.rects().size(), 2u);
  // Twenty more rectangles, 300 pixels apart, push the region to its limit, so that even distant
  // ones have to be merged.
  for (int i = 0; i < 20; ++i) region.add({i * 300, 2000, i * 300 + 4, 2004});
  EXPECT_LE(region.rects().size(), DamageRegion::kMaxRects);
  // Merging never loses a pixel.
  for (int i = 0; i < 20; ++i) {
    const PixelRect added{i * 300, 2000, i * 300 + 4, 2004};
    bool inside = false;
    for (const PixelRect& rect : region.rects())
      inside = inside || (rect.x0 <= added.x0 && rect.y0 <= added.y0 && rect.x1 >= added.x1 && rect.y1 >= added.y1);
    // Each added rectangle must lie within a single kept one, which is stricter than being covered
    // by several together.
    EXPECT_TRUE(inside) << i;
  }
}

}  // namespace
}  // namespace ondalink::render
