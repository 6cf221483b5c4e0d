// The engine's way onto the thread that called ExtractArchive: through the
// run's CallingThread while one serves, else at once.
#ifndef TAVRO_ENGINE_ON_CALLING_THREAD_H_
#define TAVRO_ENGINE_ON_CALLING_THREAD_H_

#include <utility>

#include "engine/seven_zip.h"
#include "platform/calling_thread.h"

namespace tavro {

template <typename Work>
void TSevenZip::OnCallingThread(Work&& work) {
  if (Relay != nullptr) {
    Relay->Call(work);
  } else {
    work();
  }
}

template <typename Work>
void TSevenZip::LaterOnCallingThread(Work&& work, bool smallItem) {
  if (Relay != nullptr) {
    Relay->Post(std::forward<Work>(work), smallItem);
  } else {
    work();
  }
}

}  // namespace tavro

#endif  // TAVRO_ENGINE_ON_CALLING_THREAD_H_
