// The picture beside a save state's slot.
#include "platform/session/slot_picture.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "host/host.h"
#include "host/machine.h"
#include "platform/files.h"
#include "platform/replace_file.h"

namespace platform {
using namespace ::host;
namespace {

// Null until SetSlotDescriber is called; HeldNow checks for that before calling it.
SlotDescriber describer = nullptr;

}  // namespace

void SetSlotDescriber(SlotDescriber describe) { describer = describe; }

SlotHolds HeldNow() {
  // With no describer set, the fields keep their defaults. The language is filled in afterwards,
  // so it replaces whatever the describer put there.
  SlotHolds h = describer ? describer() : SlotHolds{};
  h.language = MenuLanguage();
  return h;
}

std::string KeepSlotPicture(const SavedSlot& slot) {
  const std::vector<uint8_t> png = EncodeSlotPicture(MakeThumbnail(GetMachine()), HeldNow());
  if (png.empty()) return std::strerror(ENOMEM);
  // Made whole beside it and renamed into place: a list read meanwhile sees
  // the old picture or the new, never half of one.
  Replacement r;
  std::string problem;
  if (const int error = CreateReplacement(SlotPictureFile(PathText(slot.file)), nullptr, r, &problem); error != 0)
    return problem;
  size_t done = 0;
  // One write may take only part of the picture: if 4096 of 5000 bytes go out, the next pass
  // starts at 4096 with 904 left.
  while (done < png.size()) {
    const ssize_t n = ::write(r.fd, png.data() + done, png.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done != png.size()) {
    // The reason is copied before the discard, whose own system calls could change errno.
    const std::string why = std::strerror(errno);
    DiscardReplacement(r);
    return why;
  }
  if (const int error = CommitReplacement(r); error != 0) {
    DiscardReplacement(r);
    return std::strerror(error);
  }
  ::close(r.fd);
  return "";
}

std::string DeleteSlot(const std::filesystem::path& slot) {
  std::error_code ec;
  // A slot file already gone sets no error, so its picture is still removed; a real failure
  // returns before the picture is touched.
  std::filesystem::remove(slot, ec);
  if (ec) return ec.message();
  std::filesystem::remove(PathOf(SlotPictureFile(PathText(slot))), ec);
  return ec ? "its picture: " + ec.message() : "";
}

}  // namespace platform
