#include "platform/linux/env_linux.h"

namespace tavro {

Env* PlatformEnv() {
  static LinuxEnv env;
  return &env;
}

}  // namespace tavro
