// slot_picture.h — what is kept beside a save state's slot: its picture and
// what it holds (picture/thumbnail.h), in state-NNNN.png beside state-NNNN.txt.
//
// Usage: the run calls KeepSlotPicture(slot) after each save; the loop that
// runs the program tells it what the program holds (SetSlotDescriber), since
// only that loop sees the program. The menu's list reads the file back
// (ReadSlotPicture), and a slot is deleted with DeleteSlot, which takes its
// picture with it. The picture is an extra and never decides whether a slot
// loads: a save whose picture can't be written is still saved (stderr says
// why), and a picture left without its slot is replaced by the next slot of
// that number.
#pragma once

#include <filesystem>
#include <string>

#include "platform/picture/thumbnail.h"
#include "platform/session/state.h"

namespace platform {
using namespace ::host;

// What the program holds now (its screen, level and score); the language is the run's.
using SlotDescriber = SlotHolds (*)();
void SetSlotDescriber(SlotDescriber describe);
// What the run holds now, as a new slot's picture keeps it.
SlotHolds HeldNow();

// The picture of the machine now and what it holds, beside `slot`: "" or why not.
std::string KeepSlotPicture(const SavedSlot& slot);
// The slot's file, then its picture: "" or why the slot could not be deleted
// (a picture that was never there is no failure).
std::string DeleteSlot(const std::filesystem::path& slot);

}  // namespace platform
