#include "gfx/screen.h"

#include <cstring>

#include "gfx/text.h"
#include "host/host.h"

namespace gfx {

namespace {

Block<kPageBytes>& OffscreenPage(PageHandle page) { return memory.OffscreenPages[page - DrawPage]; }

// A page taken again while held keeps its first block reserved, as the
// pointer it overwrote once did.
void AllocatePage(PageHandle page) {
  if (!host::ReserveBlock(kPageBytes)) host::RuntimeError(203, "out of memory for a screen page");
  OffscreenPage(page).held = true;
}

void ReleasePage(PageHandle page) {
  Block<kPageBytes>& block = OffscreenPage(page);
  if (!block.held) return;
  host::ReleaseBlock(kPageBytes);
  block.Clear();
}

}  // namespace

void InitGraphics() {
  SetTextPos(0, 0);
  for (uint8_t i = 0; i < 4; ++i) SetTextStyle(i, 0);
  for (int y = 0; y < 200; ++y) RowOffset[y] = static_cast<uint16_t>(y * 320);
}

void AllocateDrawPage() {
  AllocatePage(DrawPage);
  ClearPage(DrawPage, 0);
}

void AllocateBackgroundPage() {
  AllocatePage(BackgroundPage);
  ClearPage(BackgroundPage, 0);
}

void ReleaseDrawPage() { ReleasePage(DrawPage); }

void ReleaseBackgroundPage() { ReleasePage(BackgroundPage); }

void SetVideoMode(uint8_t mode) { host::SetVideoMode(mode); }

void ClearPage(PageHandle page, uint8_t colour) {
  if (uint8_t* p = PageMemory(page)) std::memset(p, colour, kPageBytes);
}

void ClearVideoMemory(PageHandle page) {
  // Only the display window is 65536 bytes long; on an off-screen page this
  // clears its 64000 bytes and nothing beyond them.
  if (page == VgaScreen) {
    std::memset(host::DisplayMemory(), 0, host::kDisplayMemorySize);
  } else {
    ClearPage(page, 0);
  }
}

void CopyPage(PageHandle source, PageHandle destination) {
  const uint8_t* from = PageMemory(source);
  uint8_t* to = PageMemory(destination);
  if (from == nullptr || to == nullptr || from == to) return;
  std::memcpy(to, from, kPageBytes);
}

void WaitRetrace() {
  // A call made during a retrace first lets that retrace end, then waits for
  // the next one to begin, exactly as the status-port loops did.
  while (host::InRetrace()) host::WaitRetraceEnd();
  while (!host::InRetrace()) host::WaitNextRefresh();
}

void WaitRetraceUnmasked() { WaitRetrace(); }

void WaitMilliseconds(uint16_t n) { host::WaitMicroseconds(static_cast<uint32_t>(n) * 1000u); }

bool KeyAvailable() { return host::BiosKeyAvailable(); }

uint8_t ReadKeyRaw() { return host::DosReadChar(); }

uint16_t ReadKeyExtended() { return host::BiosReadKey(); }

}  // namespace gfx
