// The few plug-in types that the plug-in images pass through to the library
// behind them. Only their size and calling convention matter there; the
// values are never looked at. Free of the C++ runtime, as the images are.
#ifndef TAVRO_TOOLS_PLUGIN_PLUGIN_ABI_H_
#define TAVRO_TOOLS_PLUGIN_PLUGIN_ABI_H_

#include <stdint.h>

namespace tavro::plugin {

using HRESULT = int32_t;
using PROPID = uint32_t;
struct GUID {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};
struct PROPVARIANT;

inline constexpr HRESULT kFail = HRESULT(0x80004005);               // E_FAIL
inline constexpr HRESULT kClassNotAvailable = HRESULT(0x80040111);  // CLASS_E_CLASSNOTAVAILABLE

using CreateObjectFunc = HRESULT (*)(const GUID*, const GUID*, void**);
using GetHandlerPropertyFunc = HRESULT (*)(PROPID, PROPVARIANT*);

// Besides the plug-in's own two entry points, each image exports
// GetLoadProblem: after a failed CreateObject, one line naming why the
// library behind the image could not be used (an empty text otherwise).
using GetLoadProblemFunc = const char* (*)();
inline constexpr const char kLoadProblemExport[] = "GetLoadProblem";

// Room for that line, inside the image.
inline constexpr unsigned kProblemSize = 512;

}  // namespace tavro::plugin

#endif  // TAVRO_TOOLS_PLUGIN_PLUGIN_ABI_H_
