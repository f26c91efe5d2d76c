#include "machine_hash.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace {

// Appends a field in the form: scalars by value, arrays element by element,
// the structs of the state through their Fields.
struct Writer {
  std::string& out;

  void Integer(uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
  }

  template <class T>
  void operator()(const T& v) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_array_v<U>) {
      using E = std::remove_cv_t<std::remove_extent_t<U>>;
      if constexpr (std::is_same_v<E, uint8_t> && !std::is_volatile_v<std::remove_extent_t<T>>) {
        out.append(reinterpret_cast<const char*>(v), sizeof v);  // bytes are their own form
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
template <class... Parts>
std::string Form(const host::Machine& machine, const Parts&... parts) {
  std::string out(kMachineFormTag);
  out.reserve(320 * 1024);
  Writer w{out};
  w(machine);
  (w(parts), ...);
  return out;
}

uint64_t Fnv1a(std::string_view bytes) {
  uint64_t h = 14695981039346656037ULL;
  for (const char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
  return h;
}

}  // namespace

std::string CanonicalBytes(const host::Machine& machine, const game::ProgramMemory& memory) {
  return Form(machine, memory);
}

uint64_t MachineHash(const host::Machine& machine, const game::ProgramMemory& memory) {
  return Fnv1a(CanonicalBytes(machine, memory));
}

uint64_t MachineHash() { return Fnv1a(Form(host::GetMachine(), game::memory, gfx::memory, keyboard::memory)); }
