/*
 * Builds the prefixes that go before fuzzed bytes, one scratch folder for the process, and the
 * abort that ends a run. The prefixes and the folder are made on first use and then kept for later
 * inputs. A caller may therefore hold the returned prefix by reference for as long as the harness
 * runs inputs.
 */
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "startup/package_layout.h"

namespace tavro::fuzz {

const std::string& PackagePrefix(const uint8_t* data, size_t size) {
  static const std::string before_window(layout::kSearchStart - 64, 'S');
  static const std::string stub(layout::kStandardStubLength, 'S');
  // Copies stub, so it has to be declared after it.
  static const std::string stub_and_image = [] {
    std::string image(layout::kPluginImageSize, '\0');
    image.replace(layout::kPluginMarkerOffset, layout::kPluginMarkerLength, layout::PluginMarker());
    return stub + image;
  }();
  switch (size > 0 ? data[0] % 3 : 0) {
    case 1: return before_window;
    case 2: return stub;
    default: return stub_and_image;
  }
}

std::string ScratchFolder() {
  // Never destroyed: the exit handler that removes the folder needs it.
  static const std::string* folder = [] {
    auto* made = new std::string((std::filesystem::temp_directory_path() / "tavro-fuzz-XXXXXX").string());
    // mkdtemp replaces the X's in place, so the string holds the real folder name afterwards.
    if (::mkdtemp(made->data()) == nullptr) Fail("cannot make a scratch folder");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*folder, ignored);
    });
    return made;
  }();
  return *folder;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "finding: %s\n", what.c_str());
  std::abort();
}

}  // namespace tavro::fuzz
