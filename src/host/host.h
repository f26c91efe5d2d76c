// host.h — the PC the program runs on.
//
// Usage: the program (gfx, keyboard, game) talks to the machine only through the
// services below. All of the machine's state is one value (host/machine.h); the
// run around it (platform/run.h: headless, the window or the page) is started
// once by main(). Every service is a plain function with a one-line contract.
//
// Logical time. The program's clock moves only inside the waits of this header
// (WaitNextRefresh, WaitRetraceEnd, WaitMicroseconds and the blocking key reads).
// Headless runs it as fast as the CPU allows; a live backend sleeps until the real
// clock catches up and never skips logical time ahead when it is late. Key events
// are delivered as a refresh begins, before the program runs on in it (those of
// tick 0 at the first host call), and belong to that refresh's tick. A run is therefore a pure function of the data
// files, the start time of day and the key events with their ticks.
//
// Time is counted in units of 1/25 175 000 000 s (a thousandth of the VGA's
// 25.175 MHz dot clock), so that both a microsecond (25 175 units) and a refresh of
// 800 x 449 dot clocks (359 200 000 units, 70.086 Hz) are whole numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace host {

// ---- Logical time and the vertical retrace -------------------------------------

inline constexpr uint64_t kUnitsPerSecond = 25'175'000'000ULL;
inline constexpr uint64_t kUnitsPerMicrosecond = 25'175ULL;
inline constexpr uint64_t kUnitsPerRefresh = 800ULL * 449ULL * 1000ULL;
// The same refresh in seconds for the real clock (pacing, the rewind's reach,
// a video's frame rate): 70.086 refreshes a second.
inline constexpr double kRefreshSeconds = static_cast<double>(kUnitsPerRefresh) / static_cast<double>(kUnitsPerSecond);
inline constexpr double kRefreshesPerSecond =
    static_cast<double>(kUnitsPerSecond) / static_cast<double>(kUnitsPerRefresh);
// The vertical sync pulse lasts two scan lines at the start of every refresh.
inline constexpr uint64_t kRetraceUnits = 2ULL * 800ULL * 1000ULL;

uint64_t Now();          // logical time in units since the machine started
uint64_t Tick();         // the current refresh: Now() / kUnitsPerRefresh
bool InRetrace();        // the retrace status bit: true during the first kRetraceUnits of a refresh
void WaitNextRefresh();  // time moves to the start of the next refresh (always forward)
void WaitRetraceEnd();   // time moves to the end of the current retrace; no-op outside one
void WaitMicroseconds(uint32_t microseconds);  // time moves forward by the given amount

struct TimeOfDay {
  uint8_t hours, minutes, seconds, hundredths;
};
TimeOfDay GetTimeOfDay();  // the start time of day plus logical time, wrapping at midnight

// ---- Display memory, the DAC and video modes -----------------------------------

inline constexpr size_t kDisplayMemorySize = 65536;  // the window at segment A000h
inline constexpr size_t kScreenBytes = 64000;        // its first 320 x 200 bytes are shown

uint8_t* DisplayMemory();  // the 65536-byte display window; byte 320*y + x is pixel (x, y)
void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);     // components masked to 6 bits
void GetDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);  // 6-bit components
void SetVideoMode(uint8_t mode);  // 19: clear display memory, BIOS default palette; 3: clear the text screen
uint8_t VideoMode();              // the mode last set (3 when the machine starts)

// ---- The video BIOS's fonts -------------------------------------------------------

// The ROM's character table of `rows` (8 or 16) rows a glyph, as INT 10h AX=1130h
// gives its address: 256 glyphs of code page 437, one byte a row, bit 7 leftmost
// (host/romfont.h). Null for any other height.
const uint8_t* RomFontTable(int rows);

// ---- The BIOS keyboard buffer and DOS console input ----------------------------

bool BiosKeyAvailable();  // a key word is waiting in the 16-word buffer; removes nothing
uint16_t BiosReadKey();   // the extended read: waits for a key word (scan << 8 | char) and removes it
uint8_t DosReadChar();    // direct console input: one byte; an extended key gives 0, then its scan code

// ---- The keyboard interrupt line -----------------------------------------------

// A handler receives every byte of scan-code set 1 as it arrives (make = code,
// break = code | 80h, E0 before the grey keys, E1 for Pause). While a handler is
// installed nothing reaches the BIOS buffer, as on the PC.
using KeyInterruptHandler = void (*)(uint8_t byte);
KeyInterruptHandler GetKeyVector();              // the handler now installed; nullptr is the BIOS's own
void SetKeyVector(KeyInterruptHandler handler);  // install a handler; nullptr gives the line back to the BIOS

// ---- The text console of mode 3 ------------------------------------------------

// 80 x 25 cells. Everything written also goes to standard output as UTF-8; a
// clear of the screen ends the current stdout line so lines never run together.
void TextClear();                        // blank the screen, cursor to the top left
void TextSetColor(uint8_t attribute);    // attribute of later text (11 = light cyan on black)
void TextWrite(std::string_view cp437);  // write text at the cursor, wrapping and scrolling
void TextNewLine();                      // carriage return and line feed, scrolling at the bottom

// ---- Working memory -------------------------------------------------------------

void* AllocateBlock(size_t bytes);  // a block from the heap, or nullptr when none can be had
void FreeBlock(void* block);        // gives a block back; nullptr is ignored
// The heap's accounting alone, for a block whose bytes the program keeps in its
// own memory: false when the heap can't give `bytes` (nothing is taken then).
bool ReserveBlock(size_t bytes);
void ReleaseBlock(size_t bytes);  // gives back what ReserveBlock took

// ---- Data files -----------------------------------------------------------------

// The UTF-8 path of a game file in the data directory (case-insensitive match):
// the version in the run's language where the data set has one (host/datafile.h).
std::string DataFile(std::string_view name);
// The game file opened for reading in binary mode, or nullptr when it can't be
// read: missing, refused, or a directory, which DOS will not open as a file.
std::FILE* OpenDataFile(std::string_view name);
// The end of the program for a data file it can't read, once the program's own
// message is on the text console: a line on stderr naming the file and the data
// directory and pointing at --data-dir, then the exit with kExitNoInput. A
// missing file is a failure, so it doesn't share the orderly end's 0.
inline constexpr int kExitNoInput = 66;  // EX_NOINPUT of sysexits.h
[[noreturn]] void ExitMissingDataFile(std::string_view name);

// ---- The run's language ---------------------------------------------------------

uint8_t MenuLanguage();  // 0 Finnish (the original), 1 English: chosen before the machine starts

// ---- Resume points -------------------------------------------------------------

// Places in the program where its whole position is in its globals and its
// blocks (no locals live on its stack), so that it can be entered there again.
enum class ResumePoint : uint8_t {
  MainMenu = 1,   // the top of the main menu's loop, before its picture is loaded
  PlayFrame = 2,  // the top of a frame of play, before PlayFrame
};
void AtResumePoint(ResumePoint where);  // the program is at `where`; changes nothing the program sees

// ---- Process exit -----------------------------------------------------------------

// Thrown by Exit and caught by main(): unwinding leaves the machine in order.
struct ProcessExit {
  int code;
};
[[noreturn]] void Exit(int code);  // key line back to the BIOS, output flushed, window closed, exit with code
// Writes "Runtime error N: reason" to the text console (switching to mode 3 when
// needed) and to stderr, then exits with N. The runtime's own stops: 100 read error,
// 106 invalid numeric format, 203 out of memory, 215 arithmetic overflow.
[[noreturn]] void RuntimeError(int code, std::string_view reason);

}  // namespace host
