/*
 * Turns a 7-Zip plug-in library into the compressed bytes and trailer that stand right before a
 * package's image, and reads them back. Packing checks the library by its format, compresses it,
 * hashes the uncompressed bytes and refuses a result in which the image marker can be found.
 * Reading goes the other way: from the image's offset back to the trailer, and from the lengths
 * recorded there to the start of the compressed bytes. The resulting record is what
 * CheckCarriedLibrary unpacks and compares. Writer and reader share the offsets in layout, so a
 * change to the trailer has to be made on both sides.
 */
#include "platform/env.h"
#include "tools/pack/carried_plugin.h"

#include <dlfcn.h>
#include <lzma.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "package/package_layout.h"
#include "package/plugin_search.h"
#include "tools/pack/carried_cabinet.h"
#include "tools/pack/windows_library.h"

namespace tavro::pack {
namespace {

namespace layout = tavro::layout;

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// What 7-Zip's GetModuleProp hands back: a PROPVARIANT whose 32-bit value
// for property 1 packs the version as major << 16 | minor.
struct ModuleProp {
  // The library writes through a pointer to this struct, so its shape is fixed: 2 + 6 bytes put
  // `value` at offset 8, and the whole is 24 bytes, as a PROPVARIANT is on a 64-bit system.
  uint16_t vt;
  uint16_t reserved[3];
  uint64_t value[2];
};
using GetModulePropFunc = int32_t (*)(uint32_t, ModuleProp*);
constexpr uint32_t kModuleVersion = 1;
constexpr uint16_t kVtUi4 = 19;

// Loads the library the way the image will, so that what cannot work
// there is refused here; returns its version text ("" when it gives none).
bool ProbeLibrary(const std::string& path, std::string* version, std::string* error) {
  // RTLD_NOW resolves the library's symbols at once, so a missing one fails here and not at some
  // later call. Loading also runs the library's initialisers in this process, so it must be built
  // for the machine the packer runs on.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    *error = "the plug-in library " + path + " cannot be loaded: " + dlerror();
    return false;
  }
  // Both lookups and the call through `module_prop` have to come before dlclose, after which the
  // addresses may no longer be used; only the yes or no is kept.
  const bool has_entry = dlsym(handle, "CreateObject") != nullptr;
  auto module_prop = reinterpret_cast<GetModulePropFunc>(dlsym(handle, "GetModuleProp"));
  ModuleProp prop{};
  // A missing GetModuleProp, a nonzero result or a value of another type is no failure: `version`
  // simply stays as the caller passed it.
  if (module_prop != nullptr && module_prop(kModuleVersion, &prop) == 0 && prop.vt == kVtUi4) {
    // The 32-bit value fills only the low half of the first slot. 0x001A0002 gives 26 and 2,
    // printed as "26.02"; the longest text, "65535.65535", fits the buffer easily.
    const uint32_t packed = uint32_t(prop.value[0]);
    char text[24];
    std::snprintf(text, sizeof text, "%u.%02u", packed >> 16, packed & 0xFFFF);
    *version = text;
  }
  dlclose(handle);
  // Tested only after dlclose, so that the refusal releases the handle as well.
  if (!has_entry) {
    *error = "the plug-in library " + path + " exports no CreateObject; it is not a 7-Zip plug-in";
    return false;
  }
  return true;
}

// xz with its CRC64 check; the x86 branch filter first for x86 code, which
// it makes markedly smaller; a dictionary no larger than the library.
std::optional<std::string> Compress(const std::string& library, std::string* error) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, 6) != 0) {
    *error = "liblzma has no preset 6";
    return std::nullopt;
  }
  // Doubles from liblzma's minimum of 4 KiB until the library fits or the preset's own size is
  // reached. A library of 1,500,000 bytes gets 2 MiB, since 1 MiB is still too small. Whoever
  // unpacks needs memory for the dictionary, so a small library should not ask for the full size.
  uint32_t dictionary = LZMA_DICT_SIZE_MIN;
  while (dictionary < library.size() && dictionary < options.dict_size) dictionary <<= 1;
  options.dict_size = dictionary;
  // In an ELF header bytes 18 and 19 hold the machine, here read as little-endian: 3 is i386, 62
  // is x86-64. A file too short to have them gets 0, which matches neither.
  const uint16_t machine = library.size() > 20 ? uint16_t(uint8_t(library[18]) | uint8_t(library[19]) << 8) : 0;
  const bool x86 = library.compare(0, 4, "\x7f" "ELF") == 0 && (machine == 3 || machine == 62);
  lzma_filter filters[3];
  int n = 0;
  // The filters run in array order and LZMA2 has to be the last one. The three slots are just
  // enough for the x86 filter, LZMA2 and the end mark that liblzma looks for.
  if (x86) filters[n++] = {LZMA_FILTER_X86, nullptr};
  filters[n++] = {LZMA_FILTER_LZMA2, &options};
  filters[n] = {LZMA_VLI_UNKNOWN, nullptr};

  // Sized for the worst case, so that a library that does not shrink still fits; `out_pos` then
  // tells how much to keep.
  std::string out(lzma_stream_buffer_bound(library.size()), '\0');
  size_t out_pos = 0;
  lzma_ret result = lzma_stream_buffer_encode(filters, LZMA_CHECK_CRC64, nullptr, Bytes(library),
                                              library.size(), reinterpret_cast<uint8_t*>(out.data()),
                                              &out_pos, out.size());
  if (result != LZMA_OK) {
    *error = "liblzma could not compress the plug-in library (error " + std::to_string(int(result)) + ")";
    return std::nullopt;
  }
  out.resize(out_pos);
  return out;
}

// Overwrites four bytes in place, so `s` must already reach to `at` + 4.
void PutLE32(std::string& s, uint32_t at, uint32_t v) { WriteLE32(reinterpret_cast<uint8_t*>(&s[at]), v); }

}  // namespace

std::string CarriedPlugin::Bytes() const {
  // Starts at full size and zeroed, because the fields below are written at fixed offsets into it.
  std::string trailer(layout::kCarriedTrailerSize, '\0');
  trailer.replace(layout::kCarriedMagicAt, sizeof layout::kCarriedMagic, layout::kCarriedMagic,
                  sizeof layout::kCarriedMagic);
  PutLE32(trailer, layout::kCarriedFormatAt, format);
  PutLE32(trailer, layout::kCarriedCompressedLengthAt, uint32_t(compressed.size()));
  PutLE32(trailer, layout::kCarriedLibraryLengthAt, library_length);
  std::memcpy(&trailer[layout::kCarriedSha256At], sha256.data(), sha256.size());
  trailer.replace(layout::kCarriedVersionAt, std::min<size_t>(version.size(), layout::kCarriedVersionSize - 1),
                  version);
  return compressed + trailer;
}

std::optional<CarriedPlugin> PrepareCarriedPlugin(const std::string& path, uint32_t format, std::string* error) {
  Env* env = Env::Default();
  std::string library;
  std::string why;
  if (!ReadFileToString(env, FullPath(env, path), &library, &why)) {
    *error = "cannot read the plug-in library " + path + ": " + why;
    return std::nullopt;
  }
  if (library.empty() || library.size() > layout::kCarriedLibraryLimit) {
    *error = "the plug-in library " + path + " is " + std::to_string(library.size()) +
             " bytes; it must hold 1 to " + std::to_string(layout::kCarriedLibraryLimit) + " bytes";
    return std::nullopt;
  }
  CarriedPlugin carried;
  carried.format = format;
  std::optional<std::string> compressed;
  // CheckWindowsPlugin answers with the problem's text, so `error` is emptied when it finds none.
  // Unlike the branch below, this one does not load the library.
  if (format == layout::kCarriedFormatCabinet) {
    *error = CheckWindowsPlugin(library, path, &carried.version);
    if (!error->empty()) return std::nullopt;
    compressed = MakeCabinet(library, error);
  } else {
    if (!ProbeLibrary(path, &carried.version, error)) return std::nullopt;
    compressed = Compress(library, error);
  }
  // Whichever compressor ran has already set `error`.
  if (!compressed) return std::nullopt;
  carried.compressed = std::move(*compressed);
  carried.library_length = uint32_t(library.size());
  // The digest is of the library before compression, so checking it later covers the unpacking
  // too.
  Sha256(Bytes(library), library.size(), carried.sha256.data());

  // Compressed bytes look like noise, but noise can spell the marker, and
  // the search would then take them for the image.
  const std::string bytes = carried.Bytes();
  // Searches the compressed bytes and the trailer as one string, so a marker that begins in one
  // and ends in the other is found as well.
  std::vector<size_t> found = FindAllMarkers(Bytes(bytes), bytes.size());
  if (!found.empty()) {
    *error = "the compressed plug-in library holds the plug-in marker text at offset " +
             std::to_string(found[0]) + "; it cannot be carried";
    return std::nullopt;
  }
  return carried;
}

std::optional<CarriedRecord> ReadCarriedRecord(const std::string& package, uint32_t image_start) {
  // The first test keeps the subtraction below from wrapping around, the second keeps the trailer
  // inside the package.
  if (image_start < layout::kCarriedTrailerSize || image_start > package.size()) return std::nullopt;
  const uint32_t at = image_start - layout::kCarriedTrailerSize;
  const uint8_t* trailer = Bytes(package) + at;
  if (std::memcmp(trailer + layout::kCarriedMagicAt, layout::kCarriedMagic, sizeof layout::kCarriedMagic) != 0)
    return std::nullopt;
  CarriedRecord record;
  record.format = ReadLE32(trailer + layout::kCarriedFormatAt);
  record.compressed_length = ReadLE32(trailer + layout::kCarriedCompressedLengthAt);
  record.library_length = ReadLE32(trailer + layout::kCarriedLibraryLengthAt);
  // The compressed bytes end where the trailer begins: with the trailer at 1000 and a length of
  // 300 they start at 700. A length greater than `at` would wrap around, so the start is 0 then,
  // while the recorded length stays as read.
  record.compressed_start = record.compressed_length <= at ? at - record.compressed_length : 0;
  std::memcpy(record.sha256.data(), trailer + layout::kCarriedSha256At, record.sha256.size());
  const char* version = reinterpret_cast<const char*>(trailer + layout::kCarriedVersionAt);
  // The bound ends the text at the field's edge when no zero byte does.
  record.version.assign(version, strnlen(version, layout::kCarriedVersionSize));
  return record;
}

namespace {

std::string UnpackXz(const uint8_t* packed, const CarriedRecord& record, std::string* library) {
  // The buffer has exactly the recorded length, so a stream that unpacks to more runs out of room
  // and fails, and one that unpacks to less leaves `out_pos` short. The caller must have bounded
  // that length first, since it is allocated here.
  library->assign(record.library_length, '\0');
  uint64_t memory_limit = UINT64_MAX;
  size_t in_pos = 0;
  size_t out_pos = 0;
  lzma_ret result = lzma_stream_buffer_decode(&memory_limit, 0, nullptr, packed, &in_pos, record.compressed_length,
                                              reinterpret_cast<uint8_t*>(library->data()), &out_pos,
                                              library->size());
  if (result != LZMA_OK) return "it does not unpack (liblzma error " + std::to_string(int(result)) + ")";
  // The input position is compared too, which catches bytes left over after the end of the stream.
  if (in_pos != record.compressed_length || out_pos != library->size()) return "it unpacks to another length";
  return "";
}

std::string UnpackCabinetRecord(const uint8_t* packed, const CarriedRecord& record, std::string* library) {
  std::string error;
  auto member = UnpackCabinet(std::string(reinterpret_cast<const char*>(packed), record.compressed_length), &error);
  if (!member) return error;
  if (member->size() != record.library_length) return "it unpacks to another length";
  *library = std::move(*member);
  return "";
}

}  // namespace

std::string CheckCarriedLibrary(const std::string& package, const CarriedRecord& record) {
  if (record.format != layout::kCarriedFormatXz && record.format != layout::kCarriedFormatCabinet)
    return "unknown format " + std::to_string(record.format);
  // This 32-bit sum can wrap around, and then comes out smaller than the length: start 16 and
  // length 0xFFFFFFF8 give 8. The test of the length against `trailer_start` below is there for
  // that case.
  const uint32_t trailer_start = record.compressed_start + record.compressed_length;
  if (record.compressed_length == 0 || trailer_start + layout::kCarriedTrailerSize > package.size() ||
      record.compressed_length > trailer_start || record.library_length == 0 ||
      record.library_length > layout::kCarriedLibraryLimit) {
    return "its record does not fit the package";
  }
  std::string library;
  const uint8_t* packed = Bytes(package) + record.compressed_start;
  // The format test at the top leaves only two values, so whatever is not a cabinet is xz here.
  const std::string problem = record.format == layout::kCarriedFormatCabinet
                                  ? UnpackCabinetRecord(packed, record, &library)
                                  : UnpackXz(packed, record, &library);
  if (!problem.empty()) return problem;
  Digest digest;
  Sha256(Bytes(library), library.size(), digest.data());
  if (digest != record.sha256) return "its SHA-256 differs from the one recorded";
  return "";
}

std::string HexDigest(const Digest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : digest) {
    // The high half comes first and each byte gives two digits, so 0x0A becomes "0a".
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

}  // namespace tavro::pack
