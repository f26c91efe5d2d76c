// screen.h — screen pages, video modes, page copies, the retrace and the key helpers.
//
// Usage: InitGraphics() once before anything else (main does it), then
// AllocateDrawPage() and AllocateBackgroundPage(). Every page call names its page
// with a PageHandle: VgaScreen is the shown display memory, DrawPage and
// BackgroundPage are the two off-screen pages. PageMemory(page) gives the bytes
// (64000 of them are pixels, 320 per row) for the drawing code of this library.
//
//   gfx::SetVideoMode(19);
//   gfx::ClearPage(gfx::DrawPage, 0);
//   ... draw on DrawPage ...
//   gfx::WaitRetrace();
//   gfx::CopyPage(gfx::DrawPage, gfx::VgaScreen);
//
// Busy-waits of the program must call a host wait in each pass; the helpers here
// (WaitRetrace, the key reads) already do.
#pragma once

#include <cstdint>

#include "gfx/memory.h"
#include "host/host.h"

namespace gfx {

enum PageHandle : uint8_t { VgaScreen, DrawPage, BackgroundPage };

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;

inline uint16_t (&RowOffset)[200] = memory.RowOffset;

void InitGraphics();  // text cursor (0, 0), text styles off, RowOffset filled
// The page's bytes; nullptr for an off-screen page not allocated. Inline: the
// pixel primitives ask for it at every pixel.
inline uint8_t* PageMemory(PageHandle page) {
  if (page == VgaScreen) return host::DisplayMemory();
  return page <= BackgroundPage ? memory.OffscreenPages[page - DrawPage].get() : nullptr;
}

void AllocateDrawPage();  // 64000 bytes, cleared to 0; runtime error 203 when none can be had
void AllocateBackgroundPage();
void ReleaseDrawPage();
void ReleaseBackgroundPage();

void SetVideoMode(uint8_t mode);                           // 19: 320x200x256, display cleared, default palette; 3: text
void ClearPage(PageHandle page, uint8_t colour);           // all 64000 bytes := colour
void ClearVideoMemory(PageHandle page);                    // all 65536 bytes of VgaScreen := 0
void CopyPage(PageHandle source, PageHandle destination);  // 64000 bytes, lowest offset first

void WaitRetrace();                 // returns at the start of the next retrace (a call during one waits for the next)
void WaitRetraceUnmasked();         // the same wait; the palette routines use it
void WaitMilliseconds(uint16_t n);  // n * 1000 microseconds of logical time

bool KeyAvailable();         // the BIOS buffer holds a key; removes nothing
uint8_t ReadKeyRaw();        // one DOS console byte: a character, or 0 then the scan code of an extended key
uint16_t ReadKeyExtended();  // scan code * 256 + character, e.g. Up = 48E0h, Enter = 1C0Dh

}  // namespace gfx
