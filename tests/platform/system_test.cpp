#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/system.h"

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { std::remove(plat::registry_file_path().c_str()); }
  void TearDown() override { std::remove(plat::registry_file_path().c_str()); }
};

TEST_F(RegistryTest, MissingFileOrValueReadsAsMissing) {
  EXPECT_FALSE(plat::registry_read("installdir").has_value());
  ASSERT_TRUE(plat::registry_write("lang_e", "1"));
  EXPECT_FALSE(plat::registry_read("installdir").has_value());
  EXPECT_EQ(plat::registry_read("lang_e").value_or(""), "1");
}

TEST_F(RegistryTest, WritesReplaceAValueAndKeepTheOthers) {
  ASSERT_TRUE(plat::registry_write("installdir", "/games/a/"));
  ASSERT_TRUE(plat::registry_write("lang_f", "0"));
  ASSERT_TRUE(plat::registry_write("installdir", "/games/b c/"));
  EXPECT_EQ(plat::registry_read("installdir").value_or(""), "/games/b c/");
  EXPECT_EQ(plat::registry_read("lang_f").value_or(""), "0");
}

TEST_F(RegistryTest, DwordValuesParseDecimalAndHexOnly) {
  struct Case {
    const char* text;
    bool present;
    std::uint32_t value;
  };
  const Case cases[] = {{"1", true, 1},        {"0", true, 0},     {"0x10", true, 16},
                        {"4294967295", true, 0xFFFFFFFFu},         {"4294967296", false, 0},
                        {"", false, 0},        {"yes", false, 0},  {"12abc", false, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(plat::registry_write("lang_g", c.text));
    auto v = plat::registry_read_dword("lang_g");
    EXPECT_EQ(v.has_value(), c.present) << c.text;
    if (v) {
      EXPECT_EQ(*v, c.value) << c.text;
    }
  }
}

TEST_F(RegistryTest, LinesWithoutAnEqualsSignAreIgnored) {
  std::string path = plat::registry_file_path();
  plat::registry_write("lang_i", "1");
  {
    std::ofstream out(path, std::ios::app);
    out << "garbage line\n  installdir = /x/  \n";
  }
  EXPECT_EQ(plat::registry_read("installdir").value_or(""), "/x/");
  EXPECT_EQ(plat::registry_read("lang_i").value_or(""), "1");
}

TEST(Clock, OverrideDrivesTheMillisecondClock) {
  std::uint64_t now = 5'000'000'000ull;
  plat::set_clock_override([&] { return now; });
  EXPECT_EQ(plat::time_get_time(), 5000u);
  now += 16'700'000;
  EXPECT_EQ(plat::time_get_time(), 5016u);
  plat::set_clock_override(nullptr);
  EXPECT_GT(plat::now_ns(), 0u);
}

TEST(DriveType, OrdinaryFoldersAreFixedAndMissingOnesUnknown) {
  EXPECT_EQ(plat::drive_type("/"), plat::DriveType::Fixed);
  EXPECT_EQ(plat::drive_type("/no/such/folder"), plat::DriveType::Unknown);
}

}  // namespace
