// The generated data set mounted on the archive file system, and the boot
// data run to its end through the load queue: the state the game has after
// its boot, for the game-data, team and squad tests.
#pragma once

#include <gtest/gtest.h>

#include "filesys/load_queue.h"
#include "filesys/middleware/archive_file.h"
#include "filesys/middleware/server_manager.h"
#include "filesys/middleware/thread_manager.h"
#include "modes/boot_data.h"
#include "modes/game_data.h"
#include "modes/squads.h"
#include "modes/team_database.h"
#include "platform/system.h"
#include "core/memory_area.h"
#include "core/system_values.h"
#include "support/filesys_env.h"
#include "support/test_install.h"
#include "writers/demo_data.h"

namespace kvtest {

class BootedGame : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    switch_current_area(1);
    reset_game_data();
    reset_team_database();
    reset_squads();
    reset_boot_data();
    plat::registry_write("lang_e", "1");
    set_system_value(kSystemTextLanguage, 0);
    ASSERT_TRUE(kvtest::copy_demo_data(env.folder()));
    env.start(false);
    init_load_queue(kArchiveFileSource);
    init_data_archives();
  }

  void frame() {
    run_load_queue();
    adxm_exec_main();
  }

  // Runs the boot data to its end; returns the frames it took.
  int boot() {
    for (int frames = 1; frames < 2000; ++frames) {
      if (init_game_data()) return frames;
      frame();
    }
    ADD_FAILURE() << "the boot data never finished";
    return -1;
  }

  void load_names() {
    load_player_name_file(2);
    for (int i = 0; i < 200 && !loads_idle(); ++i) frame();
  }

  FilesysEnv env;
};

}  // namespace kvtest
