// A run's stop request as the output stream sees it: the writes after it
// are refused, an item it cut short is never placed, an existing file at
// its name stays as it was and nothing is left beside it; none of it counts
// as a failed write. Written straight and behind, stopped amid the item,
// before its last write and after it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "fileio/destination.h"
#include "fileio/file_streams.h"
#include "platform/utf.h"
#include "tests/support/process.h"

namespace tavro {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

std::u16string U16(const std::string& text) { return utf::Utf8ToUtf16(text); }

constexpr uint32_t kPiece = 64 * 1024;
constexpr uint32_t kPieces = 64;  // 4 MiB: eight chunks written behind
constexpr uint32_t kNoStop = ~0u;

// stopAfter pieces are written, then the stop comes, and the writes after
// it are refused. An item whose every byte was written before the stop is
// placed; one that the stop cut short is not.
TEST(OutStreamStopTest, AStopRefusesTheWritesAndKeepsTheOldFile) {
  const struct {
    bool behind;
    uint32_t stopAfter;  // pieces written before the stop
  } cases[] = {{false, 1},      {false, kPieces / 2}, {false, kPieces - 1}, {false, kPieces}, {false, kNoStop},
               {true, 1},       {true, kPieces / 2},  {true, kPieces - 1},  {true, kPieces},  {true, kNoStop}};
  for (const auto& c : cases) {
    const std::string name =
        std::string(c.behind ? "behind" : "straight") +
        (c.stopAfter == kNoStop ? ", no stop" : ", stopped after " + std::to_string(c.stopAfter) + " pieces");
    TempFolder folder;
    const std::string old = "the old file's own bytes\n";
    WriteFileBytes(folder / "item.bin", old);
    TDestination destination;
    ASSERT_TRUE(destination.Open(U16(folder.path()), false)) << name;
    std::atomic<bool> stop{false};
    auto* stream = new TOutFileStream();
    stream->AddRef();
    stream->StopOn(&stop);
    TOutFileStream::Place place;
    ASSERT_TRUE(destination.Folder(u"", false, &place.Folder)) << name;
    place.Name = u"item.bin";
    place.Path = U16(folder / "item.bin");
    place.Replace = true;
    place.Attributes = kFileAttributeNormal;
    place.Size = uint64_t(kPiece) * kPieces;
    place.Behind = c.behind;
    ASSERT_TRUE(stream->OpenIn(place)) << name;

    const std::string piece(kPiece, 'x');
    for (uint32_t i = 0; i < kPieces; ++i) {
      if (i == c.stopAfter) stop = true;
      uint32_t written = 1;
      const HRESULT result = stream->Write(piece.data(), kPiece, &written);
      if (i < c.stopAfter) {
        ASSERT_EQ(result, S_OK) << name << ", piece " << i;
        ASSERT_EQ(written, kPiece) << name << ", piece " << i;
      } else {
        EXPECT_EQ(result, E_ABORT) << name << ", piece " << i;
        EXPECT_EQ(written, 0u) << name << ", piece " << i;
      }
    }
    if (c.stopAfter == kPieces) stop = true;
    const bool whole = c.stopAfter >= kPieces;
    EXPECT_EQ(stream->Commit(nullptr, kFileAttributeNormal), whole) << name;
    EXPECT_EQ(stream->CutByStop(), !whole) << name;
    // Whatever the stop did, it was no failed write.
    EXPECT_FALSE(stream->WriteFailed) << name;
    EXPECT_EQ(stream->Error.fault, FileFault::kNone) << name;
    EXPECT_FALSE(stream->Pending()) << name;
    stream->Release();
    destination.Close();

    EXPECT_TRUE(ReadFileBytes(folder / "item.bin") == (whole ? std::string(place.Size, 'x') : old)) << name;
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"item.bin"}) << name;
  }
}

}  // namespace
}  // namespace tavro
