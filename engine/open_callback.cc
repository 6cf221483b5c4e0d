/*
 * Answers the plug-in while it opens an archive, ignoring progress and passing a password request
 * through the current engine to its OnPassword handler, whose answer goes back as a BSTR.
 */
#include "engine/archive_callbacks.h"
#include "engine/on_calling_thread.h"
#include "engine/seven_zip.h"

namespace tavro {

ULONG TArchiveOpenCallback::Release() {
  // Kept in a local, as RefCount is gone once the object deletes itself.
  const ULONG count = --RefCount;
  if (count == 0) delete this;
  return count;
}

HRESULT TArchiveOpenCallback::QueryInterface(const GUID& iid, void** object) {
  if (object == nullptr) return E_NOINTERFACE;
  *object = nullptr;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IArchiveOpenCallback)) {
    *object = static_cast<IArchiveOpenCallback*>(this);
  } else if (IsEqualGUID(iid, IID_ICryptoGetTextPassword)) {
    *object = static_cast<ICryptoGetTextPassword*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

// Opening reports no progress.
HRESULT TArchiveOpenCallback::SetTotal(const uint64_t*, const uint64_t*) { return S_OK; }
HRESULT TArchiveOpenCallback::SetCompleted(const uint64_t*, const uint64_t*) { return S_OK; }

HRESULT TArchiveOpenCallback::CryptoGetTextPassword(BSTR* password) {
  BSTR answer = AskPassword();
  if (password != nullptr) {
    *password = answer;
  } else {
    SysFreeString(answer);
  }
  return S_OK;
}

BSTR TArchiveOpenCallback::AskPassword() {
  TSevenZip* engine = CurrentEngine;
  std::u16string answer;
  // Set before the handler check, so a request with no handler is recorded too.
  if (engine != nullptr) engine->PasswordAsked = true;
  if (engine != nullptr && engine->OnPassword) {
    // The lambda fills answer by reference and it is read right below, so the work must have run
    // before this returns.
    engine->OnCallingThread([&] { engine->OnPassword(engine, engine->CurrentFileName, answer); });
  }
  // No string at all: the plug-in takes it as the empty password.
  if (answer.empty()) return nullptr;
  return Utf16ToBstr(answer);
}

}  // namespace tavro
