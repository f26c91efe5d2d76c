#include "machine_hash.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/fnv1a.h"

namespace {

// The form's bytes kept as they are.
struct Keep {
  std::string& out;
  void Put(const uint8_t* bytes, size_t n) { out.append(reinterpret_cast<const char*>(bytes), n); }
};

// The form's bytes hashed as they come, eight at a time: each run of eight
// bytes, as a little-endian 64-bit word, goes into one of eight FNV-1a streams
// in turn (word i into stream i mod 8), so that no multiplication waits for
// another; the bytes after the last whole word go in as one word, zero above
// them; the hash is FNV-1a of the form's length and the eight results, as
// little-endian bytes. Byte by byte in one stream, the whole state took a
// third of a millisecond, which every load pays.
struct Hash {
  static constexpr uint64_t kOffset = platform::Fnv1a::kOffset, kPrime = platform::Fnv1a::kPrime;
  uint64_t lanes[8] = {kOffset, kOffset, kOffset, kOffset, kOffset, kOffset, kOffset, kOffset};
  uint64_t words = 0;  // words taken so far
  uint8_t partial[8] = {};
  size_t held = 0;  // bytes in `partial`
  uint64_t length = 0;

  void Word(const uint8_t* p) {
    uint64_t w = 0;
    for (int k = 0; k < 8; ++k) w |= static_cast<uint64_t>(p[k]) << (8 * k);
    uint64_t& lane = lanes[words++ % 8];
    lane = (lane ^ w) * kPrime;
  }

  void Put(const uint8_t* bytes, size_t n) {
    length += n;
    while (n > 0 && held != 0) {
      partial[held++] = *bytes++, --n;
      if (held == 8) Word(partial), held = 0;
    }
    for (; n >= 8; bytes += 8, n -= 8) Word(bytes);
    while (n > 0) partial[held++] = *bytes++, --n;
  }

  uint64_t Result() {
    if (held != 0) {
      std::memset(partial + held, 0, 8 - held);
      Word(partial);
      held = 0;
    }
    platform::Fnv1a h;
    h.Word(length);
    for (const uint64_t lane : lanes) h.Word(lane);
    return h.value;
  }
};

// Gives `sink` a field in the form: scalars by value, arrays element by
// element, the structs of the state through their Fields.
template <class Sink>
struct Writer {
  Sink& sink;

  void Integer(uint64_t value, size_t bytes) {
    uint8_t le[8];
    for (size_t i = 0; i < bytes; ++i) le[i] = static_cast<uint8_t>(value >> (8 * i) & 0xFF);
    sink.Put(le, bytes);
  }

  template <class T>
  void operator()(const T& v) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_array_v<U>) {
      using E = std::remove_cv_t<std::remove_extent_t<U>>;
      if constexpr (std::is_same_v<E, uint8_t> && !std::is_volatile_v<std::remove_extent_t<T>>) {
        sink.Put(v, sizeof v);  // bytes are their own form
      } else {
        for (const auto& e : v) (*this)(e);
      }
    } else if constexpr (std::is_same_v<U, bool>) {
      Integer(v ? 1 : 0, 1);
    } else if constexpr (std::is_enum_v<U>) {
      Integer(static_cast<uint64_t>(static_cast<std::underlying_type_t<U>>(v)), sizeof(U));
    } else if constexpr (std::is_same_v<U, size_t> && sizeof(size_t) != sizeof(uint64_t)) {
      // 32 bits in the page: the same figure as on the desktop, "no limit" too.
      Integer(v == SIZE_MAX ? UINT64_MAX : static_cast<uint64_t>(v), 8);
    } else if constexpr (std::is_integral_v<U>) {
      Integer(static_cast<uint64_t>(static_cast<std::make_unsigned_t<U>>(v)), sizeof(U));
    } else if constexpr (std::is_floating_point_v<U>) {
      static_assert(sizeof(U) == sizeof(uint64_t));
      uint64_t bits;
      std::memcpy(&bits, &v, sizeof bits);  // the page's library has no std::bit_cast
      Integer(bits, 8);
    } else if constexpr (std::is_pointer_v<U>) {
      // A ROM font or the game's key handler: the same one wherever it is set,
      // at an address that differs from process to process.
      Integer(v != nullptr ? 1 : 0, 1);
    } else {
      Fields(v, *this);
    }
  }
};

// The form of the machine and the program's memory given by its three parts
// (ProgramMemory's fields), so that the live ones need no copy.
template <class Sink, class... Parts>
void Form(Sink& sink, const host::Machine& machine, const Parts&... parts) {
  sink.Put(reinterpret_cast<const uint8_t*>(kMachineFormTag.data()), kMachineFormTag.size());
  Writer<Sink> w{sink};
  w(machine);
  (w(parts), ...);
}

}  // namespace

std::string CanonicalBytes(const host::Machine& machine, const game::ProgramMemory& memory) {
  std::string out;
  out.reserve(320 * 1024);
  Keep keep{out};
  Form(keep, machine, memory);
  return out;
}

uint64_t MachineHash(const host::Machine& machine, const game::ProgramMemory& memory) {
  Hash hash;
  Form(hash, machine, memory);
  return hash.Result();
}

uint64_t MachineHash() {
  Hash hash;
  Form(hash, host::GetMachine(), game::memory, gfx::memory, keyboard::memory);
  return hash.Result();
}
