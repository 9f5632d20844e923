// The x87 unit as a host leaves it when it calls the library: its control word and its exception flags.
//
//     zvtest::HostFpuWord host(zvtest::kUnmaskedHostWord);   // the host's word until the end of the scope
//     ... call the library ...
//     EXPECT_EQ(zvtest::FpuControlWord(), host.Word());
//     EXPECT_EQ(zvtest::FpuFlags(), 0);                // nothing pending for the host's next instruction
//
// Many hosts' run times cut the precision to 53 bits or unmask exceptions; the library must compute the
// same under each and hand the unit back as it found it. x86 only: elsewhere the words read 0 and setting
// them does nothing.
#pragma once

#include <cstdint>

namespace zvtest {

// The unit's word after initialisation: 64-bit precision, rounding to nearest, every exception masked.
constexpr uint16_t kDefaultWord = 0x037F;
// 53-bit precision, as many C and .NET run times set it.
constexpr uint16_t kDoubleWord = 0x027F;
// A common host run time's default: invalid operation, division by zero and overflow unmasked.
constexpr uint16_t kUnmaskedHostWord = 0x1332;

#if defined(__i386__) || defined(__x86_64__)
inline uint16_t FpuControlWord() {
  uint16_t word = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(word) : : "memory");
  return word;
}
inline void SetFpuControlWord(uint16_t word) {
  __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(word) : "memory");
}
// The six exception flags of the status word.
inline uint16_t FpuFlags() {
  uint16_t status = 0;
  __asm__ __volatile__("fnstsw %0" : "=m"(status) : : "memory");
  return static_cast<uint16_t>(status & 0x3F);
}
inline void ClearFpuFlags() { __asm__ __volatile__("fnclex" : : : "memory"); }
#else
inline uint16_t FpuControlWord() { return 0; }
inline void SetFpuControlWord(uint16_t) {}
inline uint16_t FpuFlags() { return 0; }
inline void ClearFpuFlags() {}
#endif

// Sets the host's word (with no flag pending) for its lifetime and puts the previous word back. Word()
// is the word as the unit reads it back (its reserved bit 6 always reads 1: $1332 reads $1372).
class HostFpuWord {
 public:
  explicit HostFpuWord(uint16_t Word) : Saved_(FpuControlWord()) {
    SetFpuControlWord(Word);
    Word_ = FpuControlWord();
  }
  ~HostFpuWord() { SetFpuControlWord(Saved_); }
  uint16_t Word() const { return Word_; }
  HostFpuWord(const HostFpuWord&) = delete;
  HostFpuWord& operator=(const HostFpuWord&) = delete;

 private:
  uint16_t Saved_;
  uint16_t Word_ = 0;
};

}  // namespace zvtest
