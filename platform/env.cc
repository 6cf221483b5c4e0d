#include "platform/env.h"

namespace tavro {

Env* PlatformEnv();  // defined by the platform's implementation

namespace {
Env* g_override = nullptr;
}

Env* Env::Default() { return g_override ? g_override : PlatformEnv(); }

void Env::SetDefault(Env* env) { g_override = env; }

}  // namespace tavro
