// The reader of the settings record's extension block on fuzzed bytes of
// the record's reserved room, given whole (in a record) and cut short.
#include <cstddef>
#include <cstdint>

#include <algorithm>
#include <cstring>

#include "package/settings_extension.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  // Cut short: exactly the bytes given, so that the sanitizers see any read
  // past them.
  SettingsExtension cut;
  const ExtensionStatus cut_status = ReadSettingsExtension(data, std::min<size_t>(size, layout::kExtensionRoom), &cut);

  TSfxSettings settings;
  std::memcpy(settings.Bytes().data() + layout::kExtensionAt, data, std::min<size_t>(size, layout::kExtensionRoom));
  SettingsExtension whole;
  const ExtensionStatus status = ReadSettingsExtension(settings, &whole);
  const bool magic = size >= 4 && std::memcmp(data, layout::kExtensionMagic, 4) == 0;
  if ((status == ExtensionStatus::kAbsent) == magic) fuzz::Fail("absent is not the same as without the magic");
  if (size >= layout::kExtensionRoom && cut_status != status) fuzz::Fail("the whole room read two ways");
  if (cut_status == ExtensionStatus::kPresent && (status != ExtensionStatus::kPresent ||
                                                 cut.image_sha256 != whole.image_sha256 || cut.flags != whole.flags ||
                                                 cut.icon_offset != whole.icon_offset ||
                                                 cut.icon_length != whole.icon_length ||
                                                 cut.icon_sha256 != whole.icon_sha256))
    fuzz::Fail("a block read from fewer bytes than the record holds");
  if (status == ExtensionStatus::kPresent) {
    if (whole.version == 0) fuzz::Fail("a block of version 0 was read");
    if (whole.version < 2 && whole.flags != 0) fuzz::Fail("flags read from a version 1 block");
    if (whole.version < 3 && (whole.icon_offset != 0 || whole.icon_length != 0))
      fuzz::Fail("an icon read from a block older than version 3");
    if (whole.Utf8Texts() != SettingsTextsAreUtf8(settings)) fuzz::Fail("the texts' encoding read two ways");
    // Written again as this program's version, it reads back the same.
    TSfxSettings again;
    WriteSettingsExtension(again, whole);
    SettingsExtension back;
    if (ReadSettingsExtension(again, &back) != ExtensionStatus::kPresent || back.image_sha256 != whole.image_sha256 ||
        back.flags != whole.flags || back.icon_offset != whole.icon_offset ||
        back.icon_length != whole.icon_length || back.icon_sha256 != whole.icon_sha256 ||
        back.version != layout::kExtensionVersion)
      fuzz::Fail("a block does not survive being written again");
  }
  return 0;
}
