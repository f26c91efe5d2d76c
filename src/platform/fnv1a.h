// fnv1a.h — FNV-1a, 64 bits: the one hash of what the run compares by value
// (the picture, the data set, a timeline's events, the machine's form).
//
// Usage: Fnv1a h; h.Bytes(data, n); h.Word(value, 2); h.value is the hash.
// A hash carried on from an earlier one starts as Fnv1a{earlier}; the picture's
// hash and the data set's start from kLogOffset instead (Fnv1a{Fnv1a::kLogOffset}).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct Fnv1a {
  static constexpr uint64_t kOffset = 14695981039346656037ULL;
  static constexpr uint64_t kPrime = 1099511628211ULL;
  // The start of the picture's hash (every hash log, shot check and state's
  // end) and of the data set's fingerprint: the offset basis one digit short.
  // Kept as it is, since every hash log and state ever written holds hashes
  // made from it.
  static constexpr uint64_t kLogOffset = 1469598103934665603ULL;
  uint64_t value = kOffset;

  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) value = (value ^ p[i]) * kPrime;
  }
  // The low `bytes` bytes of `word`, least significant first, whatever the machine's order.
  void Word(uint64_t word, int bytes = 8) {
    for (int i = 0; i < bytes; ++i) value = (value ^ (word >> (8 * i) & 0xFF)) * kPrime;
  }
};

}  // namespace platform
