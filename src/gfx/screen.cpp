#include "gfx/screen.h"

#include <cstring>

#include "gfx/text.h"
#include "host/host.h"

namespace gfx {

uint16_t RowOffset[200];

namespace detail {
uint8_t* OffscreenPages[3];
}

namespace {
uint8_t*& drawPage = detail::OffscreenPages[DrawPage];
uint8_t*& backgroundPage = detail::OffscreenPages[BackgroundPage];

uint8_t* AllocatePage(PageHandle page) {
  auto* block = static_cast<uint8_t*>(host::AllocateBlock(kPageBytes));
  if (block == nullptr) host::RuntimeError(203, "out of memory for a screen page");
  return block;
}
}  // namespace

void InitGraphics() {
  SetTextPos(0, 0);
  for (uint8_t i = 0; i < 4; ++i) SetTextStyle(i, 0);
  for (int y = 0; y < 200; ++y) RowOffset[y] = static_cast<uint16_t>(y * 320);
}

void AllocateDrawPage() {
  drawPage = AllocatePage(DrawPage);
  ClearPage(DrawPage, 0);
}

void AllocateBackgroundPage() {
  backgroundPage = AllocatePage(BackgroundPage);
  ClearPage(BackgroundPage, 0);
}

void ReleaseDrawPage() {
  host::FreeBlock(drawPage);
  drawPage = nullptr;
}

void ReleaseBackgroundPage() {
  host::FreeBlock(backgroundPage);
  backgroundPage = nullptr;
}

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
