// Diagnostic: loads a plug-in image and asks it for the 7z format handler,
// as the stub's engine does. Prints the result code; exit status 0 when an
// object came back, 1 for a failure code, 2 when the image does not load.
// The tests run it in a fresh process so that no plug-in loaded before can
// stand in for the one the image is meant to find.
//
//   tavro-plugin-probe IMAGE

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

namespace {

using HRESULT = int32_t;
struct GUID {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};
using CreateObjectFunc = HRESULT (*)(const GUID*, const GUID*, void**);

// {23170F69-40C1-278A-1000-000110070000}: the 7z format handler.
constexpr GUID kSevenZipHandler = {
    0x23170F69, 0x40C1, 0x278A, {0x10, 0x00, 0x00, 0x01, 0x10, 0x07, 0x00, 0x00}};
// {23170F69-40C1-278A-0000-000600600000}: IInArchive.
constexpr GUID kInArchive = {
    0x23170F69, 0x40C1, 0x278A, {0x00, 0x00, 0x00, 0x06, 0x00, 0x60, 0x00, 0x00}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavro-plugin-probe IMAGE\n");
    return 2;
  }
  void* image = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (image == nullptr) {
    std::fprintf(stderr, "tavro-plugin-probe: %s\n", dlerror());
    return 2;
  }
  auto create = reinterpret_cast<CreateObjectFunc>(dlsym(image, "CreateObject"));
  if (create == nullptr) {
    std::fprintf(stderr, "tavro-plugin-probe: no CreateObject export\n");
    return 2;
  }
  void* object = nullptr;
  HRESULT result = create(&kSevenZipHandler, &kInArchive, &object);
  std::printf("CreateObject: 0x%08X%s\n", uint32_t(result), object != nullptr ? " object" : "");
  if (result != 0 || object == nullptr) return 1;
  // IUnknown::Release is the third slot of every plug-in object's table.
  using ReleaseFunc = uint32_t (*)(void*);
  auto vtable = *static_cast<ReleaseFunc**>(object);
  vtable[2](object);
  dlclose(image);
  return 0;
}
