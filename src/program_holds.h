// program_holds.h — what the program holds, read from its memory as the
// player sees it: the screen it shows, the level and the score on its band.
// For a slot's picture (platform/session/slot_picture.h) and --verify.
#pragma once

#include <cstdint>

#include "platform/picture/thumbnail.h"

// The score the band shows: the frame count and its fixed trailing zero.
uint64_t ShownScore();
// The screen, the level (of an intro or of play) and the score; the language is the run's.
platform::SlotHolds ProgramHolds();
