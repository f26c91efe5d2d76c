// The text input line: the page bytes under the line are saved once and put
// back before every redraw, so the line can shrink without leaving traces.
#include "gfx/textinput.h"

#include <algorithm>
#include <cstring>

#include "gfx/text.h"
#include "host/host.h"

namespace gfx {

namespace {

constexpr size_t kSaveBytes = 5120;  // 16 rows of 320, whatever the font

// The save area: the 5120 page bytes from the cursor's offset on, cut at the
// end of the page's 64000 bytes so that a line placed too low never reads or
// writes beyond them. Released however the call ends (the headless machine
// stops a run by unwinding from the key read).
struct SaveArea {
  uint8_t* buffer = nullptr;
  uint8_t* pageBytes = nullptr;
  size_t length = 0;

  SaveArea(PageHandle page, size_t offset) {
    buffer = static_cast<uint8_t*>(host::AllocateBlock(kSaveBytes));
    if (buffer == nullptr) host::RuntimeError(203, "out of memory for the text input line");
    uint8_t* pixels = PageMemory(page);
    if (pixels == nullptr || offset >= static_cast<size_t>(kPageBytes)) return;
    pageBytes = pixels + offset;
    length = std::min(kSaveBytes, static_cast<size_t>(kPageBytes) - offset);
    std::memcpy(buffer, pageBytes, length);
  }
  ~SaveArea() { host::FreeBlock(buffer); }
  SaveArea(const SaveArea&) = delete;
  SaveArea& operator=(const SaveArea&) = delete;

  void Restore() const {
    if (length != 0) std::memcpy(pageBytes, buffer, length);
  }
};

}  // namespace

std::string ReadTextLine(uint8_t kind, PageHandle page, int16_t maxLength) {
  const uint16_t x0 = TextCursorX, y0 = TextCursorY;
  const SaveArea saved(page, static_cast<size_t>(y0) * kScreenWidth + x0);
  std::string text;
  uint8_t key;
  do {
    // Taken before the key is read, from the text as it is drawn below.
    const bool full = static_cast<int>(text.size()) == maxLength;
    saved.Restore();
    SetTextPos(x0, y0);
    OutText(text + "_", kind, page);
    // Every byte counts as one key: the 0 before an extended key's scan code
    // does nothing, and the scan code itself is appended when it is 32 or more
    // (Up adds 'H'), as the DOS console read delivered them.
    key = ReadKeyRaw();
    if (key == 8 && !text.empty()) text.pop_back();
    if (!full && key >= 32 && text.size() < 40) text.push_back(static_cast<char>(key));
  } while (key != 13);
  saved.Restore();
  SetTextPos(x0, y0);
  OutText(text, kind, page);
  return text;
}

}  // namespace gfx
