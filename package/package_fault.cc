#include "package/package_fault.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "package/package_layout.h"
#include "package/program_length.h"

namespace tavro {
namespace {

constexpr std::string_view kRecordMagic("\x03PSZ", 4);
constexpr char kDownloadAgain[] = "; download it again";
constexpr char kFileEndsInside[] = "the file ends inside ";

std::string Offset(uint64_t n) {
  std::string digits = std::to_string(n);
  for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
  return digits;
}

// The first place at or after `from` where `text` stands, reading the file
// in pieces that overlap by the text's length.
std::optional<uint64_t> Find(RandomAccessFile& source, uint64_t from, uint64_t size, std::string_view text,
                             uint64_t except = ~uint64_t(0)) {
  constexpr uint32_t kPiece = 64 * 1024;
  std::string piece(kPiece, '\0');
  for (uint64_t at = from; at + text.size() <= size; at += kPiece - text.size() + 1) {
    uint32_t done = 0;
    if (!source.SeekTo(at) || !source.Read(piece.data(), kPiece, &done) || done < text.size()) return std::nullopt;
    for (size_t hit = 0; (hit = std::string_view(piece.data(), done).find(text, hit)) != std::string_view::npos; ++hit)
      if (at + hit != except) return at + hit;
    if (done < kPiece) break;
  }
  return std::nullopt;
}

// Where the walk of the blocks stood when it broke off: the block after the
// last one read (numbered from 1) and its offset.
struct WalkEnd {
  size_t block;
  uint64_t offset;
};

WalkEnd WalkEndOf(const PackageContents& contents) {
  const size_t read = contents.block_bodies.size();
  if (read == 0) return {1, uint64_t(contents.image_start) + layout::kPluginImageSize};
  return {read + 1, contents.block_offsets.back() + layout::kBlockHeaderSize + contents.block_bodies.back().size()};
}

std::string Block(const WalkEnd& end) {
  return "language block " + std::to_string(end.block) + " (at offset " + Offset(end.offset) + ")";
}

// The walk took a wrong turn: where the part before ends, nothing begins.
std::string LostWalk(const WalkEnd& end) {
  const std::string before = end.block == 1 ? "the plug-in image" : "block " + std::to_string(end.block - 1);
  return "the language blocks are damaged: at offset " + Offset(end.offset) + ", where " + before +
         " ends, neither a block nor the settings record begins";
}

// A block or the record found from `from` on (a record magic other than at
// `except`): the parts go on where the walk did not find them.
bool PartsFollow(RandomAccessFile& source, uint64_t from, uint64_t size, uint64_t except) {
  return Find(source, from, size, layout::kBlockMagic).has_value() ||
         Find(source, from, size, kRecordMagic, except).has_value();
}

// Where the last block read begins, or the image's end without one: a
// length that ran too far or too short went wrong from there.
uint64_t LastBlockStart(const PackageContents& contents) {
  return contents.block_offsets.empty() ? uint64_t(contents.image_start) + layout::kPluginImageSize
                                        : contents.block_offsets.back();
}

std::string CutShort(uint64_t size, const std::string& where) {
  return "the package is cut short: the file ends at byte " + Offset(size) + ", " + where + kDownloadAgain;
}

PackageDiagnosis ImageNotFound(RandomAccessFile& source, uint64_t size) {
  const uint64_t own = ProgramLength(source);
  if (own != 0 && size == own)
    return {PackageFault::kNoPackage,
            "no package is appended to this program; tavro-pack makes one from it "
            "(tavro-pack --archive NAME.7z -o SETUP)"};
  if (own != 0 && size < own)
    return {PackageFault::kCutShort, CutShort(size, "inside the program itself (" + Offset(own) + " bytes)")};
  // The blocks (or, without any, the record) follow the image without a
  // gap, so they tell where the image lies even when its marker is gone.
  // None lies closer to the start than an image found by the search allows.
  const uint64_t first_block = std::max<uint64_t>(
      own + layout::kPluginImageSize, layout::kSearchStart + layout::kPluginImageSize - layout::kPluginMarkerOffset);
  std::optional<uint64_t> after = Find(source, first_block, size, layout::kBlockMagic);
  if (!after) after = Find(source, first_block, size, kRecordMagic);
  if (after) {
    const uint64_t image = *after - layout::kPluginImageSize;
    const uint64_t marker = image + layout::kPluginMarkerOffset;
    const std::string head = "the plug-in image (at offset " + Offset(image) + ") ";
    if (marker > layout::kSearchLastMarkerStart)
      return {PackageFault::kDamaged, head + "lies past the searched range: its marker must start by offset " +
                                          Offset(layout::kSearchLastMarkerStart)};
    return {PackageFault::kDamaged, head + "is damaged: its marker is not at offset " + Offset(marker)};
  }
  const uint64_t searched_end = uint64_t(layout::kSearchLastMarkerStart) + layout::kPluginMarkerLength;
  if (own != 0 && size < searched_end) return {PackageFault::kCutShort, CutShort(size, "before its plug-in image")};
  return {PackageFault::kDamaged, "no plug-in image is found (no marker between offsets " +
                                      Offset(layout::kSearchStart) + " and " + Offset(layout::kSearchLastMarkerStart) +
                                      "): the package is missing, damaged or cut short"};
}

// A file that ends inside a part was cut short, unless a damaged length
// made the walk run past the parts that are there.
PackageDiagnosis Malformed(RandomAccessFile& source, uint64_t size, const PackageContents& contents) {
  const std::string problem = contents.problem;
  const WalkEnd end = WalkEndOf(contents);
  if (problem.compare(0, std::strlen(kFileEndsInside), kFileEndsInside) == 0) {
    const std::string part = problem.substr(std::strlen(kFileEndsInside));
    if (part == "the plug-in image")
      return {PackageFault::kCutShort,
              CutShort(size, "inside the plug-in image (at offset " + Offset(contents.image_start) + ")")};
    if (part == "the settings record") {
      if (PartsFollow(source, LastBlockStart(contents) + 1, size, contents.settings_offset))
        return {PackageFault::kDamaged, LostWalk(end)};
      return {PackageFault::kCutShort,
              CutShort(size, "inside the settings record (at offset " + Offset(contents.settings_offset) + ")")};
    }
    if (PartsFollow(source, end.offset + 1, size, ~uint64_t(0)))
      return {PackageFault::kDamaged, Block(end) + " is damaged: its length reaches past the parts that follow it"};
    return {PackageFault::kCutShort, CutShort(size, "inside " + Block(end))};
  }
  if (problem == "the file cannot be read there")
    return {PackageFault::kDamaged, "the package cannot be read at offset " + Offset(end.offset)};
  return {PackageFault::kDamaged, Block(end) + " is damaged: " + problem};
}

// A record magic that is wrong: either the record itself is damaged, or the
// walk lost its way at a damaged block and took what stands there for the
// record. Past that point a block or the record can still be found.
PackageDiagnosis BadMagic(RandomAccessFile& source, uint64_t size, const PackageContents& contents) {
  if (PartsFollow(source, LastBlockStart(contents) + 1, size, contents.settings_offset))
    return {PackageFault::kDamaged, LostWalk(WalkEndOf(contents))};
  return {PackageFault::kDamaged, "the settings record (at offset " + Offset(contents.settings_offset) +
                                      ") is damaged: it does not begin with 3, \"PSZ\""};
}

}  // namespace

PackageDiagnosis DiagnosePackage(RandomAccessFile& source, PackageStatus status, const PackageContents& contents) {
  const uint64_t size = source.Size();
  switch (status) {
    case PackageStatus::kImageNotFound: return ImageNotFound(source, size);
    case PackageStatus::kMalformed: return Malformed(source, size, contents);
    case PackageStatus::kBadMagic: return BadMagic(source, size, contents);
    case PackageStatus::kOk: break;
  }
  return {PackageFault::kDamaged, "the package is sound"};
}

}  // namespace tavro
