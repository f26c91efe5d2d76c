// What a save keeps beside its slot: the picture of the refresh it was saved
// at and what the program showed and held there; a picture that can't be
// kept, or one that is damaged, never costs the slot; a slot deleted takes its
// picture with it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/play.h"
#include "game/state.h"
#include "host/machine.h"
#include "platform/backend.h"
#include "platform/picture/thumbnail.h"
#include "platform/session/slot_picture.h"
#include "platform/session/state.h"
#include "program.h"
#include "program_holds.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

struct Moment {
  std::function<bool()> due;
  bool taken = false;
  platform::SlotHolds holds;
  platform::Thumbnail picture;
};
struct Seen {
  std::vector<Moment> moments;
  std::vector<std::string> notices;
};

// Saves where each moment's `due` says, once each, keeping what the program
// showed and held there; quits once all are taken. What it sees outlives it
// (the run's end deletes its backend).
class Saver final : public platform::Backend {
 public:
  explicit Saver(Seen& seen) : seen_(seen) {}
  bool Live() const override { return false; }
  void Poll() override {
    bool all = true;
    for (Moment& m : seen_.moments) {
      if (!m.taken && m.due()) {
        m.taken = true;
        m.holds = ProgramHolds();
        m.holds.language = host::MenuLanguage();
        m.picture = platform::MakeThumbnail(host::GetMachine());
        platform::QuickSave();
        return;
      }
      all = all && m.taken;
    }
    if (all) platform::RequestQuit();
  }
  void Notice(std::string_view line) override { seen_.notices.emplace_back(line); }

 private:
  Seen& seen_;
};

// Loads slot `slot` at the first refresh, and quits once the load is told.
class Loader final : public platform::Backend {
 public:
  Loader(int slot, std::vector<std::string>& notices) : slot_(slot), notices_(notices) {}
  bool Live() const override { return false; }
  void Poll() override {
    if (!asked_) {
      asked_ = true;
      platform::LoadStateSlot({slot_, platform::StatesDirectory() / ("state-000" + std::to_string(slot_) + ".txt")});
    } else if (!notices_.empty()) {
      platform::RequestQuit();
    }
  }
  void Notice(std::string_view line) override { notices_.emplace_back(line); }

 private:
  int slot_;
  bool asked_ = false;
  std::vector<std::string>& notices_;
};

class DataHome {
 public:
  explicit DataHome(const fs::path& home) {
    if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
    setenv("XDG_DATA_HOME", home.c_str(), 1);
  }
  ~DataHome() { setenv("XDG_DATA_HOME", old_.c_str(), 1); }

 private:
  std::string old_;
};

platform::Config DemoConfig(const support::TempDir& dir) {
  platform::Config c;
  c.script = platform::ParseScript(support::ReadFile(support::SourceDir() / "data" / "demo.txt"), "demo.txt");
  c.dataDir = support::DataSetDir().string();
  c.startDir = dir.path.string();
  c.clock = c.script.clock;
  c.language = 1;
  return c;
}

TEST(SlotPictures, ASaveKeepsItsPictureAndWhatItHoldsAndNeitherCanCostTheSlot) {
  support::TempDir dir;
  const DataHome home(dir.path / "xdg");
  const fs::path states = dir.path / "xdg" / "quorvane" / "states";
  // Slot 3's picture has a folder in its place: it can't be written.
  fs::create_directories(states / "state-0003.png");
  Seen s;
  s.moments.push_back(Moment{[] { return game::Showing == game::Screen::Title && host::Tick() > 20; }, false, {}, {}});
  s.moments.push_back(
      Moment{[] { return game::Showing == game::Screen::Play && game::PlayFrames >= 300; }, false, {}, {}});
  s.moments.push_back(
      Moment{[] { return game::Showing == game::Screen::Play && game::PlayFrames >= 400; }, false, {}, {}});
  testing::internal::CaptureStderr();
  RunFromPowerOn(DemoConfig(dir), std::make_unique<Saver>(s));
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(s.moments[2].taken) << "the demo never played 400 frames";
  EXPECT_EQ(s.notices, (std::vector<std::string>{"State 1 saved", "State 2 saved", "State 3 saved"}));

  EXPECT_EQ(s.moments[0].holds, (platform::SlotHolds{"title", 0, -1, 1}));
  EXPECT_EQ(s.moments[1].holds.screen, "play");
  EXPECT_GE(s.moments[1].holds.level, 1);
  EXPECT_GT(s.moments[1].holds.score, 0);
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    const platform::SlotPicture kept =
        platform::ReadSlotPicture((states / ("state-000" + std::to_string(n) + ".png")).string());
    ASSERT_NE(kept.picture, nullptr);
    EXPECT_TRUE(kept.picture->rgb == s.moments[n - 1].picture.rgb) << "the picture of the refresh saved";
    EXPECT_EQ(kept.holds, s.moments[n - 1].holds);
  }
  EXPECT_NE(err.find("quorvane: can't keep the picture of state 3: "), std::string::npos) << err;
  EXPECT_TRUE(fs::is_directory(states / "state-0003.png")) << "what stood there is left alone";

  // Slot 2 with its picture spoiled, and slot 3 without one, load as ever.
  std::ofstream(states / "state-0002.png", std::ios::binary) << "\x89PNG\r\n\x1a\n junk";
  for (int n : {2, 3}) {
    SCOPED_TRACE(n);
    std::vector<std::string> notices;
    platform::Config config;
    config.dataDir = support::DataSetDir().string();
    config.startDir = dir.path.string();
    config.language = 1;
    RunFromPowerOn(config, std::make_unique<Loader>(n, notices));
    EXPECT_EQ(notices, (std::vector<std::string>{"State " + std::to_string(n) + " loaded"}));
  }

  // Deleting takes the picture along, and a slot without one goes alone.
  fs::remove(states / "state-0003.png");
  EXPECT_EQ(platform::DeleteSlot(states / "state-0001.txt"), "");
  EXPECT_EQ(platform::DeleteSlot(states / "state-0003.txt"), "");
  EXPECT_FALSE(fs::exists(states / "state-0001.txt"));
  EXPECT_FALSE(fs::exists(states / "state-0001.png"));
  EXPECT_FALSE(fs::exists(states / "state-0003.txt"));
  EXPECT_TRUE(fs::exists(states / "state-0002.txt"));
  EXPECT_TRUE(fs::exists(states / "state-0002.png"));
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(states)) ++files;
  EXPECT_EQ(files, 2u) << "nothing else is written there";
}

}  // namespace
