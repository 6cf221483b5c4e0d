#include "platform/win32/env_win32.h"

namespace tavro {

Env* PlatformEnv() {
  static Win32Env env;
  return &env;
}

}  // namespace tavro
