// The version resource: texts go in as UTF-16 and come out as the UTF-8
// they were; the numbers of a version text are read as a file's
// properties show them.
#include "tools/pack/version_info.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::pack {
namespace {

struct NumbersCase {
  const char* text;
  std::optional<VersionNumbers> numbers;
};

class Numbers : public ::testing::TestWithParam<NumbersCase> {};

TEST_P(Numbers, AreReadFromTheStartOfTheText) {
  EXPECT_EQ(ParseVersionNumbers(GetParam().text), GetParam().numbers) << GetParam().text;
}

const NumbersCase kNumbers[] = {
    {"1", VersionNumbers{1, 0, 0, 0}},
    {"2.1", VersionNumbers{2, 1, 0, 0}},
    {"1.2.3.4", VersionNumbers{1, 2, 3, 4}},
    {"2.0.1 beta", VersionNumbers{2, 0, 1, 0}},
    {"3.5-rc1", VersionNumbers{3, 5, 0, 0}},
    {"65535.0", VersionNumbers{65535, 0, 0, 0}},
    {"", std::nullopt},
    {"v1.2", std::nullopt},
    {"1.2.3.4.5", std::nullopt},
    {"65536", std::nullopt},
    {"1..2", std::nullopt},
    {"1.", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Texts, Numbers, ::testing::ValuesIn(kNumbers));

std::string Utf16(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out += char(c & 0xFF);
    out += char(c >> 8);
  }
  return out;
}

TEST(VersionResource, ReadsBackNumbersAndTextsInUtf8) {
  VersionInfo info;
  info.file_version = {1, 2, 3, 4};
  info.product_version = {5, 6, 7, 8};
  info.strings = {{"CompanyName", "Gr\xc3\xbc\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"},
                  {"FileDescription", "Tavro"},
                  {"ProductVersion", "1.2 beta"},
                  {"Comments", ""}};
  const std::string data = VersionResourceData(info);
  // Every node starts on a 32-bit boundary and the whole is one node.
  EXPECT_EQ(uint8_t(data[0]) | uint8_t(data[1]) << 8, int(data.size()));
  EXPECT_NE(data.find(Utf16(u"Gr\u00fc\u00dfe \u65e5\u672c \U0001F600")), std::string::npos);
  EXPECT_NE(data.find(Utf16(u"040904B0")), std::string::npos);
  auto read = ParseVersionResource(data);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->file_version, info.file_version);
  EXPECT_EQ(read->product_version, info.product_version);
  EXPECT_EQ(read->strings, info.strings);
  EXPECT_EQ(read->Text("ProductVersion"), "1.2 beta");
}

TEST(VersionResource, RefusesWhatIsNone) {
  EXPECT_FALSE(ParseVersionResource(""));
  EXPECT_FALSE(ParseVersionResource(std::string("\x40\0\0\0\0\0", 6)));
  std::string data = VersionResourceData(VersionInfo{});
  data[6] = 'W';  // the key
  EXPECT_FALSE(ParseVersionResource(data));
}

}  // namespace
}  // namespace tavro::pack
