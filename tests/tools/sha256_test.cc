// SHA-256 against the published examples and against sha256sum at the
// lengths where the padding changes shape.
#include "package/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"
#include "tools/pack/carried_plugin.h"

namespace tavro {
namespace {

std::string Hex(const std::string& data) {
  pack::Digest digest;
  Sha256(reinterpret_cast<const uint8_t*>(data.data()), data.size(), digest.data());
  return pack::HexDigest(digest);
}

struct KnownCase {
  std::string text;
  std::string digest;
};

class Sha256Known : public ::testing::TestWithParam<KnownCase> {};

TEST_P(Sha256Known, GivesThePublishedDigest) { EXPECT_EQ(Hex(GetParam().text), GetParam().digest); }

INSTANTIATE_TEST_SUITE_P(
    Sha256, Sha256Known,
    ::testing::Values(
        KnownCase{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        KnownCase{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        KnownCase{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                  "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        KnownCase{std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}));

class Sha256Length : public ::testing::TestWithParam<size_t> {};

// 55, 56, 63 and 64 bytes sit on both sides of the length field's room.
TEST_P(Sha256Length, AgreesWithSha256sum) {
  std::string data(GetParam(), '\0');
  for (size_t k = 0; k < data.size(); ++k) data[k] = char(k * 131 + 7);
  testing::TempFolder folder;
  testing::WriteFileBytes(folder / "data", data);
  testing::ProcessResult run = testing::RunProcess({"/usr/bin/sha256sum", folder / "data"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Hex(data), run.out.substr(0, 64));
}

INSTANTIATE_TEST_SUITE_P(Sha256, Sha256Length,
                         ::testing::Values(1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 4097));

}  // namespace
}  // namespace tavro
