// The image search on files that put the marker at the edges of its range.

#include "package/plugin_search.h"

#include <gtest/gtest.h>

#include <cstring>

#include "package/package_layout.h"

namespace tavro {
namespace {

struct SearchCase {
  const char* name;
  uint32_t file_size;
  // Offset in the file of the marker itself, while image_start is where the image around it
  // begins, kPluginMarkerOffset bytes earlier.
  uint32_t marker_at;  // 0: no marker
  bool blanks_for_nuls;
  std::optional<uint32_t> image_start;
};

class ImageSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ImageSearch, FindsTheFirstMarkerInsideTheWindows) {
  const SearchCase& c = GetParam();
  std::string file(c.file_size, 'x');
  if (c.marker_at != 0) {
    // Both forms must be kPluginMarkerLength bytes long, or the replacement would change the file
    // size that the edge cases depend on.
    file.replace(c.marker_at, layout::kPluginMarkerLength,
                 c.blanks_for_nuls ? layout::PluginMarkerAsSearched() : layout::PluginMarker());
  }
  // Counts the windows read.
  class Counted : public MemoryFile {
   public:
    using MemoryFile::MemoryFile;
    // Counts every call, failed or short ones too, and leaves the reading to MemoryFile.
    bool Read(void* out, uint32_t n, uint32_t* done) override {
      ++reads;
      return MemoryFile::Read(out, n, done);
    }
    int reads = 0;
  };
  Counted counted(file);
  auto found = FindPluginImage(counted, c.file_size);
  const int reads = counted.reads;
  EXPECT_EQ(found, c.image_start);
  // Covering all 650,000 bytes in 660 reads takes steps of about 985 bytes, so a search that crept
  // forward in small steps would fail here, most surely with no marker to stop it.
  EXPECT_LE(reads, 660) << "windows only from 850,000 to 1,500,000";
}

constexpr uint32_t kBig = 1600000;
constexpr uint32_t Image(uint32_t marker) { return marker - layout::kPluginMarkerOffset; }

// The edges follow from a window of 1024 bytes starting at 850,000. A file of 851,023 bytes holds
// the whole marker but is one byte short of that window, so nothing is found. At 850,990 the
// 40-byte marker runs six bytes past the window's end at 851,024, so a search that looked at each
// window alone would miss it.
INSTANTIATE_TEST_SUITE_P(
    Layout, ImageSearch,
    ::testing::Values(SearchCase{"AtTheStandardPlace", kBig, 954866, false, Image(954866)},
                      SearchCase{"FirstByteOfTheFirstWindow", kBig, 850000, false, Image(850000)},
                      SearchCase{"JustBeforeTheWindows", kBig, 849999, false, std::nullopt},
                      SearchCase{"SplitAcrossTwoWindows", kBig, 850000 + 990, false,
                                 Image(850000 + 990)},
                      SearchCase{"NulsStoredAsBlanks", kBig, 954866, true, Image(954866)},
                      SearchCase{"LastFindableOffset", kBig, layout::kSearchLastMarkerStart, false,
                                 Image(layout::kSearchLastMarkerStart)},
                      SearchCase{"OnePastTheLastFindable", kBig, layout::kSearchLastMarkerStart + 1,
                                 false, std::nullopt},
                      SearchCase{"FileTooShortForAWindow", 851023, 850000, false, std::nullopt},
                      SearchCase{"ShortestFileWithAMarker", 851024, 850000, false, Image(850000)},
                      SearchCase{"NoMarker", kBig, 0, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageSearch, ReportsTheFirstOfTwoMarkers) {
  std::string file(kBig, 'x');
  // 40 is the marker's length, so the replacement keeps the file size and the second marker stays
  // exactly at 1,000,000.
  file.replace(900000, 40, layout::PluginMarker());
  file.replace(1000000, 40, layout::PluginMarker());
  auto found = FindPluginImage(file);
  // The two searches answer differently: this one gives the start of the image around the first
  // marker, while FindAllMarkers gives the offsets of the markers themselves, in rising order.
  EXPECT_EQ(found, std::optional<uint32_t>(Image(900000)));
  EXPECT_EQ(FindAllMarkers(reinterpret_cast<const uint8_t*>(file.data()), file.size()),
            (std::vector<size_t>{900000, 1000000}));
}

}  // namespace
}  // namespace tavro
