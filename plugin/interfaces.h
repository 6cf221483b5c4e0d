// The extraction plug-in's COM-style interfaces, ids and property ids, as far
// as the engine and the file streams use them. Only the method order and the
// argument types matter: they must match the plug-in's tables slot by slot.
//
// On Linux the plug-in's IUnknown has no virtual destructor and its strings
// are wchar_t (32-bit); on Windows the same declarations meet the system's
// own COM types. BSTRs come from the platform's allocator (see
// platform/com_string.h).
#ifndef TAVRO_PLUGIN_INTERFACES_H_
#define TAVRO_PLUGIN_INTERFACES_H_

#include <cstdint>
#include <cstring>
#include <string>

#include "plugin/file_name.h"

#if defined(_WIN32) && !defined(_WIN64)
#define TAVRO_COM_CALL __stdcall
#else
#define TAVRO_COM_CALL
#endif

// Calls into the plug-in's objects go through our own declarations of its
// interfaces; the undefined-behaviour sanitizer's dynamic type check cannot
// match those with the plug-in's classes, so it stays off where they are made.
#if defined(__GNUC__)
#define TAVRO_CALLS_PLUGIN __attribute__((no_sanitize("vptr")))
#else
#define TAVRO_CALLS_PLUGIN
#endif

namespace tavro {

using HRESULT = int32_t;
using ULONG = uint32_t;
using PROPID = uint32_t;
using VARTYPE = uint16_t;
using BSTR = wchar_t*;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001);
// What an output stream answers for a write that did not complete.
inline constexpr HRESULT kWriteFailed = static_cast<HRESULT>(0xFFFFFFFF);

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};

inline bool IsEqualGUID(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// 7-Zip's interface ids share one pattern: {23170F69-40C1-278A-0000-00yy00xx0000}.
inline constexpr GUID PluginInterfaceId(uint8_t group, uint8_t id) {
  return GUID{0x23170F69, 0x40C1, 0x278A, {0x00, 0x00, 0x00, group, 0x00, id, 0x00, 0x00}};
}

inline constexpr GUID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID CLSID_CFormat7z{0x23170F69, 0x40C1, 0x278A, {0x10, 0x00, 0x00, 0x01, 0x10, 0x07, 0x00, 0x00}};
inline constexpr GUID IID_ISequentialInStream = PluginInterfaceId(0x03, 0x01);
inline constexpr GUID IID_ISequentialOutStream = PluginInterfaceId(0x03, 0x02);
inline constexpr GUID IID_IInStream = PluginInterfaceId(0x03, 0x03);
inline constexpr GUID IID_IOutStream = PluginInterfaceId(0x03, 0x04);
inline constexpr GUID IID_ICryptoGetTextPassword = PluginInterfaceId(0x05, 0x10);
inline constexpr GUID IID_IArchiveOpenCallback = PluginInterfaceId(0x06, 0x10);
inline constexpr GUID IID_IArchiveExtractCallback = PluginInterfaceId(0x06, 0x20);
inline constexpr GUID IID_IInArchive = PluginInterfaceId(0x06, 0x60);
inline constexpr GUID IID_ISetProperties = PluginInterfaceId(0x06, 0x03);

// Property ids.
inline constexpr PROPID kpidPath = 3;
inline constexpr PROPID kpidIsFolder = 6;
inline constexpr PROPID kpidSize = 7;
inline constexpr PROPID kpidPackedSize = 8;
inline constexpr PROPID kpidAttributes = 9;
inline constexpr PROPID kpidLastWriteTime = 12;
inline constexpr PROPID kpidSolid = 13;
inline constexpr PROPID kpidEncrypted = 15;
inline constexpr PROPID kpidMethod = 22;

// Ask-extract modes and operation results of the extract callback.
inline constexpr int32_t kExtract = 0;
inline constexpr int32_t kTest = 1;
inline constexpr int32_t kSkip = 2;
inline constexpr int32_t kOK = 0;
inline constexpr int32_t kUnSupportedMethod = 1;
inline constexpr int32_t kDataError = 2;
inline constexpr int32_t kCRCError = 3;
inline constexpr int32_t kWrongPassword = 9;

// Variant types.
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_I1 = 16;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_UI2 = 18;
inline constexpr VARTYPE VT_UI4 = 19;
inline constexpr VARTYPE VT_I8 = 20;
inline constexpr VARTYPE VT_UI8 = 21;
inline constexpr VARTYPE VT_INT = 22;
inline constexpr VARTYPE VT_UINT = 23;
inline constexpr VARTYPE VT_FILETIME = 64;

struct FILETIME {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};

struct PROPVARIANT {
  VARTYPE vt;
  uint16_t wReserved1;
  uint16_t wReserved2;
  uint16_t wReserved3;
  union {
    int8_t cVal;
    uint8_t bVal;
    int16_t iVal;
    uint16_t uiVal;
    int32_t lVal;
    uint32_t ulVal;
    int64_t hVal;
    uint64_t uhVal;
    int16_t boolVal;  // VARIANT_BOOL: -1 true, 0 false
    FILETIME filetime;
    BSTR bstrVal;
  };
};
static_assert(sizeof(PROPVARIANT) == 16);

// Strings and variants in the plug-in's own allocation scheme: what the
// engine allocates the plug-in frees, and the other way round.
BSTR SysAllocString(const wchar_t* text);
void SysFreeString(BSTR text);
uint32_t SysStringLen(BSTR text);
HRESULT PropVariantClear(PROPVARIANT* value);
// UTF-16 to and from the plug-in's wchar_t strings (UTF-32 on Linux).
BSTR Utf16ToBstr(const std::u16string& text);
std::u16string BstrToUtf16(BSTR text);

// ---- Interfaces --------------------------------------------------------------
// The destructors are protected and not virtual: objects are destroyed only
// by their own Release, and a virtual destructor would shift every slot.

struct IUnknown {
  virtual HRESULT TAVRO_COM_CALL QueryInterface(const GUID& iid, void** object) = 0;
  virtual ULONG TAVRO_COM_CALL AddRef() = 0;
  virtual ULONG TAVRO_COM_CALL Release() = 0;

 protected:
  ~IUnknown() = default;
};

struct ISequentialInStream : IUnknown {
  virtual HRESULT TAVRO_COM_CALL Read(void* data, uint32_t size, uint32_t* processedSize) = 0;

 protected:
  ~ISequentialInStream() = default;
};

struct IInStream : ISequentialInStream {
  virtual HRESULT TAVRO_COM_CALL Seek(int64_t offset, uint32_t seekOrigin, uint64_t* newPosition) = 0;

 protected:
  ~IInStream() = default;
};

struct ISequentialOutStream : IUnknown {
  virtual HRESULT TAVRO_COM_CALL Write(const void* data, uint32_t size, uint32_t* processedSize) = 0;

 protected:
  ~ISequentialOutStream() = default;
};

struct IOutStream : ISequentialOutStream {
  virtual HRESULT TAVRO_COM_CALL Seek(int64_t offset, uint32_t seekOrigin, uint64_t* newPosition) = 0;
  virtual HRESULT TAVRO_COM_CALL SetSize(int64_t newSize) = 0;

 protected:
  ~IOutStream() = default;
};

struct ICryptoGetTextPassword : IUnknown {
  virtual HRESULT TAVRO_COM_CALL CryptoGetTextPassword(BSTR* password) = 0;

 protected:
  ~ICryptoGetTextPassword() = default;
};

struct IArchiveOpenCallback : IUnknown {
  virtual HRESULT TAVRO_COM_CALL SetTotal(const uint64_t* files, const uint64_t* bytes) = 0;
  virtual HRESULT TAVRO_COM_CALL SetCompleted(const uint64_t* files, const uint64_t* bytes) = 0;

 protected:
  ~IArchiveOpenCallback() = default;
};

struct IProgress : IUnknown {
  virtual HRESULT TAVRO_COM_CALL SetTotal(uint64_t total) = 0;
  virtual HRESULT TAVRO_COM_CALL SetCompleted(const uint64_t* completeValue) = 0;

 protected:
  ~IProgress() = default;
};

struct IArchiveExtractCallback : IProgress {
  virtual HRESULT TAVRO_COM_CALL GetStream(uint32_t index, ISequentialOutStream** outStream,
                                           int32_t askExtractMode) = 0;
  virtual HRESULT TAVRO_COM_CALL PrepareOperation(int32_t askExtractMode) = 0;
  virtual HRESULT TAVRO_COM_CALL SetOperationResult(int32_t operationResult) = 0;

 protected:
  ~IArchiveExtractCallback() = default;
};

struct IInArchive : IUnknown {
  virtual HRESULT TAVRO_COM_CALL Open(IInStream* stream, const uint64_t* maxCheckStartPosition,
                                      IArchiveOpenCallback* openCallback) = 0;
  virtual HRESULT TAVRO_COM_CALL Close() = 0;
  virtual HRESULT TAVRO_COM_CALL GetNumberOfItems(uint32_t* numItems) = 0;
  virtual HRESULT TAVRO_COM_CALL GetProperty(uint32_t index, PROPID propID, PROPVARIANT* value) = 0;
  virtual HRESULT TAVRO_COM_CALL Extract(const uint32_t* indices, uint32_t numItems, int32_t testMode,
                                         IArchiveExtractCallback* extractCallback) = 0;
  virtual HRESULT TAVRO_COM_CALL GetArchiveProperty(PROPID propID, PROPVARIANT* value) = 0;
  // Later methods are never called.

 protected:
  ~IInArchive() = default;
};

// Options of the format handler, such as its number of decoding threads.
struct ISetProperties : IUnknown {
  virtual HRESULT TAVRO_COM_CALL SetProperties(const wchar_t* const* names, const PROPVARIANT* values,
                                               uint32_t numProps) = 0;

 protected:
  ~ISetProperties() = default;
};

// The library export that makes the format handler.
using CreateObjectFunc = HRESULT(TAVRO_COM_CALL*)(const GUID* clsid, const GUID* iid, void** object);

}  // namespace tavro

#endif  // TAVRO_PLUGIN_INTERFACES_H_
