// The package appended to the stub, as both the packer writes it and the
// stub reads it: stub bytes, plug-in image, language blocks, settings record.
// Every offset, size and magic text of the format lives here and nowhere else.
#ifndef TAVRO_PACKAGE_PACKAGE_LAYOUT_H_
#define TAVRO_PACKAGE_PACKAGE_LAYOUT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::layout {

// --- Plug-in image -------------------------------------------------------
inline constexpr uint32_t kPluginImageSize = 76800;
inline constexpr uint32_t kPluginMarkerOffset = 76274;  // inside the image
inline constexpr uint32_t kPluginMarkerLength = 40;

// The 40 marker bytes ("7zxa.dll", NUL, "CreateObject", NUL,
// "GetHandlerProperty"). The stub must never hold these bytes literally, or
// its own image would match the search, so they are kept scrambled (each
// byte XOR kMarkerScrambleKey) and rebuilt at run time. The plug-in image,
// which must not hold them either, rebuilds them from the same bytes.
inline constexpr uint8_t kMarkerScrambleKey = 0xA5;
inline constexpr std::array<uint8_t, kPluginMarkerLength> kScrambledMarker = [] {
  constexpr char plain[] = "7zxa.dll\0CreateObject\0GetHandlerProperty";
  static_assert(sizeof(plain) - 1 == kPluginMarkerLength);
  std::array<uint8_t, kPluginMarkerLength> out{};
  for (uint32_t i = 0; i < kPluginMarkerLength; ++i) out[i] = uint8_t(plain[i]) ^ kMarkerScrambleKey;
  return out;
}();
std::string PluginMarker();
// The same text with each NUL replaced by a blank: what the search compares.
std::string PluginMarkerAsSearched();

// --- Image search ----------------------------------------------------------
inline constexpr uint32_t kSearchStart = 850000;
inline constexpr uint32_t kSearchLastWindowStart = 1500000;
inline constexpr uint32_t kSearchWindowSize = 1024;
inline constexpr uint32_t kSearchWindowOverlap = kPluginMarkerLength - 1;
// Windows start every kSearchWindowStep bytes from kSearchStart, so the last
// one read starts at 1,499,115, not at 1,500,000 itself.
inline constexpr uint32_t kSearchWindowStep = kSearchWindowSize - kSearchWindowOverlap;  // 985
inline constexpr uint32_t kSearchFinalWindowStart =
    kSearchStart + (kSearchLastWindowStart - kSearchStart) / kSearchWindowStep * kSearchWindowStep;
// Last offset at which the marker's first byte can be found: 1,500,099.
inline constexpr uint32_t kSearchLastMarkerStart =
    kSearchFinalWindowStart + kSearchWindowSize - kPluginMarkerLength;
static_assert(kSearchLastMarkerStart == 1500099);

// The packer pads a shorter stub to this length, the end of the shipped
// stub's own image, so the marker lands at 954,866.
inline constexpr uint32_t kStandardStubLength = 878592;
// A stub longer than this would push the marker past the search window.
inline constexpr uint32_t kMaxStubLength = kSearchLastMarkerStart - kPluginMarkerOffset;

// --- Carried plug-in library ----------------------------------------------
// A package may carry the 7-Zip plug-in library itself, compressed, in the
// stub's padding: the compressed bytes end where the trailer begins, and the
// trailer ends where the plug-in image begins. The image finds both by
// looking back from its own start. A package without a carried library has
// zero bytes there (its image forwards to the system's plug-in).
inline constexpr uint32_t kCarriedTrailerSize = 128;
inline constexpr char kCarriedMagic[8] = {'T', 'a', 'v', 'r', 'o', 'L', 'i', 'b'};
// The format names the compression, chosen so that the system the package
// runs on can undo it with what it has: Linux packages carry one xz stream
// (liblzma), Windows packages a cabinet holding the one file
// kCarriedCabinetMember, MSZIP-compressed (cabinet.dll's FDI).
inline constexpr uint32_t kCarriedFormatXz = 1;
inline constexpr uint32_t kCarriedFormatCabinet = 2;
inline constexpr char kCarriedCabinetMember[] = "7z.dll";
// Offsets inside the trailer; numbers little-endian.
inline constexpr uint32_t kCarriedMagicAt = 0;             // 8 bytes
inline constexpr uint32_t kCarriedFormatAt = 8;            // 32 bits
inline constexpr uint32_t kCarriedCompressedLengthAt = 12;  // 32 bits
inline constexpr uint32_t kCarriedLibraryLengthAt = 16;     // 32 bits
inline constexpr uint32_t kCarriedSha256At = 24;            // 32 bytes, of the library
inline constexpr uint32_t kCarriedVersionAt = 56;           // 7-Zip's version, text, NUL-padded
inline constexpr uint32_t kCarriedVersionSize = 32;
// The file that a carried image writes the library to, beside itself in the
// work folder: on Linux only where it cannot map it from memory (deleted as
// soon as it is mapped), on Windows always.
inline constexpr char kCarriedCopyName[] = "7z.so";
inline constexpr char kCarriedWindowsCopyName[] = "7z-carried.dll";
// The library may be at most this long once decompressed: far above any
// 7-Zip plug-in, and a bound on what a damaged trailer can make the image
// allocate.
inline constexpr uint32_t kCarriedLibraryLimit = 64u << 20;

// --- Language blocks -------------------------------------------------------
inline constexpr std::string_view kBlockMagic = "{SLF}";
inline constexpr uint32_t kBlockHeaderSize = 9;  // magic + 32-bit BlockLength
inline constexpr uint32_t kBodyBufferSize = kPluginImageSize;
inline constexpr uint32_t kMaxBodyLength = kBodyBufferSize - 1;  // room for the ending zero
inline constexpr int kMaxLanguages = 32;
inline constexpr int kMaxStringIds = 100;
inline constexpr int kCatalogueStringIds = 67;  // ids every shipped block holds
inline constexpr uint32_t kBodyPrefixLength = 4;  // leading bytes of string 1

// A block body: `prefix` (kBodyPrefixLength non-NUL bytes), then the strings
// joined by single NUL bytes, so N strings hold N - 1 NUL bytes and the
// reader's split gives back exactly those N strings.
std::string LanguageBlockBody(std::string_view prefix, const std::vector<std::string>& strings);
// The whole block: "{SLF}", BlockLength (header included, LE32), the body.
std::string LanguageBlock(std::string_view body);

// --- Settings record (SfxSettings) ----------------------------------------
inline constexpr uint32_t kSettingsSize = 832;

// A short string: one length byte, then `capacity` bytes of text.
struct ShortStringField {
  uint32_t offset;
  uint32_t capacity;
};

inline constexpr ShortStringField kMagic{0, 3};
inline constexpr ShortStringField kArchiveName{4, 255};
inline constexpr uint32_t kDestinationMode = 260;  // byte
inline constexpr ShortStringField kDestinationFolder{261, 255};
inline constexpr uint32_t kOverwriteMode = 517;  // byte
inline constexpr ShortStringField kProductName{518, 100};
inline constexpr ShortStringField kRunCommand{619, 100};
inline constexpr uint32_t kHideOverwriteChoice = 720;  // byte
inline constexpr uint32_t kReserved1 = 721;            // 102 bytes
inline constexpr uint32_t kAutoExtract = 823;          // byte
inline constexpr uint32_t kShowFinishView = 824;       // 32-bit signed
inline constexpr uint32_t kReserved2 = 828;            // 4 bytes

inline constexpr std::string_view kMagicText = "PSZ";

inline constexpr uint8_t kOverwriteAll = 0;
inline constexpr uint8_t kOverwriteSkip = 1;
inline constexpr uint8_t kOverwriteConfirm = 2;
inline constexpr uint8_t kDefaultDestinationMode = 255;  // the stored folder as it is

}  // namespace tavro::layout

namespace tavro {

// The 832-byte settings record, changed in place by start-up and read by the
// window. Text fields are 8-bit, length-counted, NUL bytes included.
class TSfxSettings {
 public:
  TSfxSettings() { bytes_.fill(0); }

  std::array<uint8_t, layout::kSettingsSize>& Bytes() { return bytes_; }
  const std::array<uint8_t, layout::kSettingsSize>& Bytes() const { return bytes_; }

  // Length-counted text of a short-string field (capacity bytes at most).
  std::string GetText(layout::ShortStringField field) const;
  // Stores text cut to the field's capacity; bytes past it are zeroed.
  void SetText(layout::ShortStringField field, std::string_view text);

  uint8_t GetByte(uint32_t offset) const { return bytes_[offset]; }
  void SetByte(uint32_t offset, uint8_t value) { bytes_[offset] = value; }
  int32_t GetInt32(uint32_t offset) const;
  void SetInt32(uint32_t offset, int32_t value);

  // First length byte plus one bytes compared with 3, "P", "S", "Z".
  bool HasValidMagic() const;
  void SetValidMagic() { SetText(layout::kMagic, layout::kMagicText); }

  std::string ArchiveName() const { return GetText(layout::kArchiveName); }
  uint8_t DestinationMode() const { return GetByte(layout::kDestinationMode); }
  std::string DestinationFolder() const { return GetText(layout::kDestinationFolder); }
  uint8_t OverwriteMode() const { return GetByte(layout::kOverwriteMode); }
  std::string ProductName() const { return GetText(layout::kProductName); }
  std::string RunCommand() const { return GetText(layout::kRunCommand); }
  uint8_t HideOverwriteChoice() const { return GetByte(layout::kHideOverwriteChoice); }
  uint8_t AutoExtract() const { return GetByte(layout::kAutoExtract); }
  int32_t ShowFinishView() const { return GetInt32(layout::kShowFinishView); }

 private:
  std::array<uint8_t, layout::kSettingsSize> bytes_;
};

// Little-endian 32-bit helpers shared by reader and writer.
inline uint32_t ReadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void WriteLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

}  // namespace tavro

#endif  // TAVRO_PACKAGE_PACKAGE_LAYOUT_H_
