// The stub's package reader on packages around fuzzed bytes.
#include <cstddef>
#include <cstdint>

#include <algorithm>
#include <cstring>
#include <string>

#include "startup/package_reader.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The prefix and the fuzzed bytes as one file, without copying either.
class FuzzedPackage : public tavro::PackageSource {
 public:
  FuzzedPackage(const std::string& prefix, const uint8_t* tail, size_t tail_size)
      : prefix_(prefix), tail_(tail), tail_size_(tail_size) {}
  uint64_t Size() override { return prefix_.size() + tail_size_; }
  bool Seek(uint64_t offset) override {
    position_ = offset;
    return true;
  }
  uint32_t Read(uint8_t* out, uint32_t length) override {
    uint32_t done = 0;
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
      const uint32_t n = uint32_t(std::min<uint64_t>(available, length - done));
      std::memcpy(out + done, from, n);
      done += n;
      position_ += n;
    }
    return done;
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
  return 0;
}
