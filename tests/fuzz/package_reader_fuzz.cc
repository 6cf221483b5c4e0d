// The stub's package reader on packages around fuzzed bytes.
#include <cstddef>
#include <cstdint>

#include <algorithm>
#include <cstring>
#include <string>

#include "package/package_fault.h"
#include "package/package_reader.h"
#include "package/program_length.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The prefix and the fuzzed bytes as one file, without copying either.
class FuzzedPackage : public tavro::RandomAccessFile {
 public:
  // Keeps a reference and a pointer, so the prefix and the fuzzed bytes must outlive this object;
  // the prefix is a static string and the bytes last for the whole input.
  FuzzedPackage(const std::string& prefix, const uint8_t* tail, size_t tail_size)
      : prefix_(prefix), tail_(tail), tail_size_(tail_size) {}
  uint64_t Size() const { return prefix_.size() + tail_size_; }
  bool Seek(int64_t distance, uint32_t origin, uint64_t* position) override {
    const int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(position_) : int64_t(Size());
    // An origin above 2 got the end as its base above and is turned away here. A refused seek
    // leaves the position as it was, while one past the end is accepted.
    if (origin > 2 || base + distance < 0) return false;
    *position = position_ = uint64_t(base + distance);
    return true;
  }
  bool LastWriteTime(uint64_t*) override { return false; }
  tavro::FileHandle Handle() const override { return tavro::kNoFileHandle; }
  bool Read(void* buffer, uint32_t length, uint32_t* read) override {
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    // Takes at most one pass for each part. With a 100-byte prefix, a read of 5 at position 98
    // copies 2 bytes from the prefix, then 3 from the tail. At or past the end the loop does not
    // run.
    while (done < length && position_ < Size()) {
      const uint8_t* from;
      uint64_t available;
      if (position_ < prefix_.size()) {
        from = reinterpret_cast<const uint8_t*>(prefix_.data()) + position_;
        available = prefix_.size() - position_;
      } else {
        from = tail_ + (position_ - prefix_.size());
        available = Size() - position_;
      }
      // The minimum is taken in 64 bits and is at most length - done, so narrowing it loses
      // nothing.
      const uint32_t n = uint32_t(std::min<uint64_t>(available, length - done));
      std::memcpy(out + done, from, n);
      done += n;
      position_ += n;
    }
    *read = done;
    // Reaching the end is no failure: the caller learns of it from a count below the length asked
    // for.
    return true;
  }

 private:
  const std::string& prefix_;
  const uint8_t* tail_;
  size_t tail_size_;
  uint64_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  // Byte 0 chose the prefix, so the tail starts at byte 1; an empty input gives an empty tail.
  FuzzedPackage source(fuzz::PackagePrefix(data, size), size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
  PackageContents contents;
  const PackageStatus status = ReadPackage(source, &contents);
  if (status == PackageStatus::kOk || status == PackageStatus::kBadMagic) {
    if (contents.image.size() != layout::kPluginImageSize) fuzz::Fail("image of the wrong size");
    if (contents.block_bodies.size() > size_t(layout::kMaxLanguages)) fuzz::Fail("more blocks than languages");
    for (const std::string& body : contents.block_bodies)
      if (body.size() > layout::kMaxBodyLength) fuzz::Fail("a body past its buffer");
  }
  PackageStatusText(status);
  // Whatever broke is said in one line.
  if (status != PackageStatus::kOk) {
    const std::string cause = DiagnosePackage(source, status, contents).cause;
    if (cause.empty() || cause.find('\n') != std::string::npos) fuzz::Fail("a cause that is not one line");
  }
  // The program's own headers, as fuzzed bytes give them.
  MemoryFile raw(std::string(reinterpret_cast<const char*>(data), size));
  // Here the whole input is the file, byte 0 included and without a prefix.
  ProgramLength(raw);
  return 0;
}
