// The archive stream over a set of numbered volumes (name.001, name.002 ...)
// against the file they were cut from: the input decides the file's length,
// the volumes' size, whether one volume is missing or cut short, and a run
// of seeks and reads. Every read must deliver the file's bytes at the
// stream's position, as many as the set holds there; a read that reaches a
// missing volume stops before it, one that reaches the end of a volume cut
// short stops there.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileio/file_streams.h"
#include "platform/utf.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMaxVolumes = 255;
constexpr uint32_t kMaxSpan = 300;
constexpr uint32_t kMaxLength = 24000;
constexpr int kMaxOperations = 64;

enum class Damage { kNone, kMissing, kShort };

// The reference file: every byte depends on its position, so that bytes
// from the wrong volume or offset differ.
uint8_t ReferenceByte(uint64_t position, uint8_t seed) {
  return uint8_t(((position + 1) * 2654435761u) >> 13) ^ seed;
}

// Counts the volumes it hears of; never asks for a stop.
class Events final : public tavro::StreamEvents {
 public:
  bool StreamCancelled() const override { return false; }
  void VolumeReached(uint8_t, const std::u16string&) override {}
  void VolumeMissing(const std::u16string&) override { ++missing; }
  int missing = 0;
};

// The set as the test wrote it: where reads must stop.
struct SetModel {
  uint64_t length = 0;    // of the file cut into volumes
  uint64_t span = 0;
  uint64_t set_size = 0;  // what the stream must find
  // Positions in [hole_start, hole_end) are not on disk.
  uint64_t hole_start = 0, hole_end = 0;
  bool hole_missing = false;  // a missing volume (else one cut short)

  // What a read of n bytes at `position` must deliver, and whether it fails.
  uint64_t Delivered(uint64_t position, uint64_t n, bool* aborted) const {
    const uint64_t end = std::min(set_size, position + n);
    uint64_t at = position;
    while (at < end && !(at >= hole_start && at < hole_end)) ++at;
    *aborted = hole_missing && at == position && position < end;
    return at > position ? at - position : 0;
  }
};

void WriteFile(const std::string& path, uint64_t from, uint64_t length, uint8_t seed) {
  std::string bytes(length, '\0');
  for (uint64_t i = 0; i < length; ++i) bytes[i] = char(ReferenceByte(from + i, seed));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) tavro::fuzz::Fail("cannot write " + path);
}

std::string VolumePath(const std::string& base, int n) {
  return base + tavro::utf::Utf16ToUtf8(tavro::VolumeSuffix(uint8_t(n)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  FuzzedDataProvider input(data, size);
  SetModel set;
  set.span = input.ConsumeIntegralInRange<uint32_t>(1, kMaxSpan);
  set.length = input.ConsumeIntegralInRange<uint64_t>(1, std::min<uint64_t>(kMaxLength, kMaxVolumes * set.span));
  const uint8_t seed = input.ConsumeIntegral<uint8_t>();
  const int volumes = int((set.length + set.span - 1) / set.span);
  const auto damage = Damage(input.ConsumeIntegralInRange<int>(0, 2));
  const int damaged = volumes < 2 ? 0 : input.ConsumeIntegralInRange<int>(2, volumes);
  const uint64_t cut = input.ConsumeIntegralInRange<uint64_t>(1, set.span);

  // A fresh set: volumes left from the last input would join it.
  const std::string base = fuzz::ScratchFolder() + "/set.7z";
  std::error_code ignored;
  for (int n = 1; n <= kMaxVolumes; ++n) fs::remove(VolumePath(base, n), ignored);
  uint64_t last_size = 0;
  int last = 0;
  for (int n = 1; n <= volumes; ++n) {
    const uint64_t from = uint64_t(n - 1) * set.span;
    uint64_t length = std::min(set.span, set.length - from);
    if (damaged == n && damage == Damage::kMissing) continue;
    if (damaged == n && damage == Damage::kShort) length -= std::min(length, cut);
    WriteFile(VolumePath(base, n), from, length, seed);
    last = n;
    last_size = length;
  }
  set.set_size = uint64_t(last - 1) * set.span + last_size;
  if (damaged != 0 && damaged < last && damage != Damage::kNone) {
    const uint64_t from = uint64_t(damaged - 1) * set.span;
    set.hole_missing = damage == Damage::kMissing;
    set.hole_start = set.hole_missing ? from : from + set.span - std::min(set.span, cut);
    set.hole_end = from + set.span;
  }

  Events events;
  auto* stream = new TInFileStream(&events);
  stream->AddRef();
  stream->SpanSize = int64_t(set.span);
  if (!stream->Open(utf::Utf8ToUtf16(VolumePath(base, 1)), 0, u"")) fuzz::Fail("the first volume does not open");
  if (stream->SetSizeFound() != set.set_size)
    fuzz::Fail("the set's size is " + std::to_string(stream->SetSizeFound()) + ", not " +
               std::to_string(set.set_size));

  uint64_t position = 0;
  std::vector<uint8_t> buffer;
  for (int k = 0; k < kMaxOperations && input.remaining_bytes() > 0; ++k) {
    const std::string at = " (at " + std::to_string(position) + ")";
    if (input.ConsumeBool()) {
      const uint32_t origin = input.ConsumeIntegralInRange<uint32_t>(0, 3);
      const int64_t reach = int64_t(set.length + set.span);
      const int64_t offset = input.ConsumeIntegralInRange<int64_t>(-reach, reach);
      uint64_t reported = ~uint64_t(0);
      const HRESULT result = stream->Seek(offset, origin, &reported);
      const int64_t base_position = origin == 0 ? 0 : origin == 1 ? int64_t(position) : int64_t(set.set_size);
      if (origin > 2 || base_position + offset < 0) {
        if (result == S_OK) fuzz::Fail("a seek before the start or from no origin succeeded" + at);
        continue;
      }
      if (result != S_OK) fuzz::Fail("a seek to " + std::to_string(base_position + offset) + " failed" + at);
      position = uint64_t(base_position + offset);
      if (reported != position) fuzz::Fail("a seek reports " + std::to_string(reported) + at);
      continue;
    }
    const uint32_t wanted = input.ConsumeIntegralInRange<uint32_t>(0, uint32_t(4 * set.span + 16));
    buffer.assign(wanted, 0);
    uint32_t got = ~0u;
    const HRESULT result = stream->Read(buffer.data(), wanted, &got);
    bool aborted = false;
    const uint64_t expected = set.Delivered(position, wanted, &aborted);
    if (got != expected || (result == S_OK) == aborted)
      fuzz::Fail("a read of " + std::to_string(wanted) + " gives " + std::to_string(got) + " bytes (result " +
                 std::to_string(result) + "), not " + std::to_string(expected) + at);
    for (uint32_t i = 0; i < got; ++i)
      if (buffer[i] != ReferenceByte(position + i, seed))
        fuzz::Fail("byte " + std::to_string(position + i) + " differs from the file's" + at);
    position += got;
  }
  stream->Release();
  return 0;
}
