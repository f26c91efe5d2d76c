#include "game/play.h"

#include <algorithm>

#include "game/collision.h"
#include "game/levels.h"
#include "game/motion.h"
#include "game/random.h"
#include "game/score.h"
#include "game/state.h"
#include "gfx/draw.h"
#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "gfx/screen.h"
#include "host/host.h"
#include "keyboard/keyboard.h"

namespace game {

namespace {

// The trail holds entries 0..1000; the loops below never go past it whatever
// WormLength says.
constexpr uint16_t kTrailCapacity = 1000;

// The pause of every frame with RetraceSync off: a fixed 10 ms of logical time
// (a hundred frames a second, about what a fast PC of the day gave).
constexpr uint16_t kFramePauseMilliseconds = 10;

void SetUpLevelPages() {
  gfx::ClearPage(gfx::BackgroundPage, 0);
  gfx::ClearPage(gfx::DrawPage, 0);
  gfx::LoadPcx("zazid2.pcx", gfx::DrawPage);
  gfx::FillBox(0, 0, 319, 14, 0, gfx::DrawPage);
  DrawScoreLabel();
  SetUpLevel();
  gfx::CopyPage(gfx::DrawPage, gfx::BackgroundPage);
}

void Grow() {
  GrowthTick = static_cast<int16_t>(GrowthTick + 1);
  if (CollectMode) return;  // the count goes on, but only pickups make the worm longer
  if (GrowthTick > 2) {
    ++WormLength;
    GrowthTick = 0;
  }
  if (WormLength > 1000) {
    LevelChange = true;
    WormLength = 10;
  }
}

// Point i as a 3x3 square with a tip in the middle of each side; only the tips
// carry a deadly colour.
void DrawTrailBlob(int16_t x, int16_t y) {
  auto at = [](int16_t base, int delta) { return static_cast<int16_t>(base + delta); };
  gfx::PutPixel(x, y, TrailCoreColour, gfx::DrawPage);
  gfx::PutPixel(at(x, 1), y, TrailCoreColour, gfx::DrawPage);
  gfx::PutPixel(at(x, -1), y, TrailCoreColour, gfx::DrawPage);
  gfx::PutPixel(x, at(y, 1), TrailCoreColour, gfx::DrawPage);
  gfx::PutPixel(x, at(y, -1), TrailCoreColour, gfx::DrawPage);
  gfx::PutPixel(at(x, 1), at(y, 1), TrailRimColour, gfx::DrawPage);
  gfx::PutPixel(at(x, 1), at(y, -1), TrailRimColour, gfx::DrawPage);
  gfx::PutPixel(at(x, -1), at(y, 1), TrailRimColour, gfx::DrawPage);
  gfx::PutPixel(at(x, -1), at(y, -1), TrailRimColour, gfx::DrawPage);
  gfx::PutPixel(at(x, 2), y, TrailTipColour, gfx::DrawPage);
  gfx::PutPixel(at(x, -2), y, TrailTipColour, gfx::DrawPage);
  gfx::PutPixel(x, at(y, 2), TrailTipColour, gfx::DrawPage);
  gfx::PutPixel(x, at(y, -2), TrailTipColour, gfx::DrawPage);
}

// The head, then the neck discs at points 1..3; point 4 is left undrawn.
void DrawHead() {
  gfx::FillDisc(TrailX[0], TrailY[0], 2, HeadColour, gfx::DrawPage);
  for (int i = 1; i <= 3; ++i) gfx::FillDisc(TrailX[i], TrailY[i], 2, NeckColour, gfx::DrawPage);
}

// Pixels straight onto the shown screen around the head's last position.
void CrashEffect() {
  for (int pass = 0; pass <= 50; ++pass) {
    const uint16_t r1 = Random(20);
    const uint16_t r2 = Random(20);
    gfx::PutPixel(static_cast<int16_t>(TrailX[0] - 10 + r1), static_cast<int16_t>(TrailY[0] - 10 + r2), 4,
                  gfx::VgaScreen);
    const uint16_t r3 = Random(20);
    const uint16_t r4 = Random(20);
    gfx::PutPixel(static_cast<int16_t>(TrailX[0] - 10 + r3), static_cast<int16_t>(TrailY[0] - 10 + r4), 12,
                  gfx::VgaScreen);
    gfx::WaitRetrace();  // always, whatever RetraceSync says
  }
  gfx::WaitMilliseconds(800);
}

void StartOfPlay() {
  keyboard::ClearKeyTable();
  keyboard::InstallKeyHandler();
  BuildTrigTables();
  WormLength = static_cast<uint16_t>(StartLength);
  HeadX = 30.0;
  HeadY = 180.0;
  gfx::SetVideoMode(19);
  Heading = 0;
  // The iteration count of the empty loop that paced every frame on the PCs
  // of the day. Kept so the state reads as it did; the frame's pause is now a
  // fixed wait in logical time (kFramePauseMilliseconds), since an empty loop
  // would only spin the host's core and its length would depend on the CPU.
  DelayCount = 4000;
  GrowthTick = 0;
  ResetScore();
  LevelChange = true;
  Randomize();
}

void EndOfPlay() {
  CeilingTicks = 0;
  CrashEffect();
  const int last = std::min(WormLength, kTrailCapacity);
  for (int i = last; i >= 0; --i) {
    TrailX[i] = 319;
    TrailY[i] = 199;
  }
  gfx::FadeOut();
  gfx::ClearPage(gfx::VgaScreen, 0);
  keyboard::RestoreKeyHandler();
}

}  // namespace

// Oldest point first, so newer blobs cover older ones; points 0..4 are the
// head and neck, not blobs.
void DrawTrail() {
  // A page not allocated takes nothing, so no blob draws anything.
  uint8_t* const page = gfx::PageMemory(gfx::DrawPage);
  if (page == nullptr) return;
  const int last = std::min(WormLength, kTrailCapacity);
  for (int i = last; i >= 5; --i) {
    const int16_t x = TrailX[i], y = TrailY[i];
    // A blob with all of its pixels on the page, no sum wrapping: its thirteen
    // bytes are distinct, so they go in by rows, which gives the same bytes as
    // the PutPixel order. Any other blob takes the thirteen PutPixel calls.
    if (static_cast<unsigned>(x - 2) > gfx::kScreenWidth - 5u ||
        static_cast<unsigned>(y - 2) > gfx::kScreenHeight - 5u) {
      DrawTrailBlob(x, y);
      continue;
    }
    uint8_t* const p = page + y * gfx::kScreenWidth + x;
    constexpr int w = gfx::kScreenWidth;
    p[-2 * w] = TrailTipColour;
    p[-w - 1] = TrailRimColour, p[-w] = TrailCoreColour, p[-w + 1] = TrailRimColour;
    p[-2] = TrailTipColour, p[-1] = TrailCoreColour, p[0] = TrailCoreColour, p[1] = TrailCoreColour;
    p[2] = TrailTipColour;
    p[w - 1] = TrailRimColour, p[w] = TrailCoreColour, p[w + 1] = TrailRimColour;
    p[2 * w] = TrailTipColour;
  }
}

void PlayFrame() {
  if (LevelChange) SetUpLevelPages();
  if (RetraceSync) gfx::WaitRetrace();
  CheckCollision();
  gfx::CopyPage(gfx::BackgroundPage, gfx::DrawPage);
  if (CollectMode) CheckPickup();
  // With RetraceSync on, the retrace wait above paces the frame and no pause is
  // added.
  if (!RetraceSync) gfx::WaitMilliseconds(kFramePauseMilliseconds);
  Grow();
  DrawTrail();
  DrawHead();
  DrawScore();
  if (CollectMode) DrawPickup();
  gfx::CopyPage(gfx::DrawPage, gfx::VgaScreen);
  if (LevelNumber == 6) {  // level 5 is being played
    if (CeilingTicks < 1) CeilingTicks = 54;
    LowerCeiling();
  }
  ShiftTrail();
  WrapHeading();
  MoveHead();
  SteerWorm();
  TickScore();
  ++PlayFrames;
}

void PlayGame() {
  StartOfPlay();
  ContinuePlay();
}

void ContinuePlay() {
  // Esc is looked at only here, at the end of a frame; a crash found early in
  // a frame still lets that frame be drawn, shown, moved and counted.
  do {
    host::AtResumePoint(host::ResumePoint::PlayFrame);
    PlayFrame();
  } while (keyboard::KeyTable[keyboard::kScanEsc] == 0 && !Crashed);
  EndOfPlay();
}

}  // namespace game
