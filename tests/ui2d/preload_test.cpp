// Preload lists: resident tests in order, the job's extra frame, freeing.
#include <gtest/gtest.h>

#include <vector>

#include "ui2d/fonts.h"
#include "ui2d/layouts.h"
#include "ui2d/preload.h"
#include "ui2d_fixture.h"
#include "writers/layout_writer.h"

namespace {

using PreloadTest = ui2dtest::Ui2dTest;

TEST_F(PreloadTest, ResidentListsJobsAndFreeing) {
  ASSERT_TRUE(ui2dtest::install_font(3, ui2dtest::box_font(ui2dtest::ascii_codes())));
  ASSERT_NE(ui2dtest::add_quad_layout(0x10071), nullptr);
  const ResourceRequest list[] = {{0, 3, 1}, {4, 0x10071, 1}, {9, 0, 1}};
  EXPECT_EQ(preload_done(list, 3), 1);  // an unknown type counts as resident
  // A font already loaded is not loaded again: the font stays as it was.
  const FontSlot* slot = font_slot(3);
  start_preload(list, 3);
  EXPECT_EQ(font_slot(3), slot);
  EXPECT_EQ(font_loaded(3), 1);

  // The job answers 0 on the frame that starts the loads, 1 on the next.
  PreloadJob* job = create_preload_job(list, 3);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(step_preload_job(job), 0);
  EXPECT_EQ(step_preload_job(job), 1);  // and freed
  EXPECT_EQ(step_preload_job(nullptr), 1);
  EXPECT_EQ(create_preload_job(nullptr, 3), nullptr);

  // A missing layout stops the test at its entry.
  const ResourceRequest missing[] = {{0, 3, 1}, {4, 0x10072, 1}};
  EXPECT_EQ(preload_list_done(missing, 2), 0);
  EXPECT_EQ(preload_done(missing, 1), 1);

  free_preload_list(list, 3);
  EXPECT_EQ(font_loaded(3), 0);
  EXPECT_EQ(find_layout_file(0x10071), nullptr);
  EXPECT_EQ(preload_done(list, 3), 0);
}

}  // namespace
