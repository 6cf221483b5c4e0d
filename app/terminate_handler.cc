// The handler an exception nobody catches ends in. The C++ runtime's own
// handler names the exception's type in its source form, and the demangler
// that takes, some 50 KB, is linked in with it; the stub and the plug-in it
// carries must fit before the plug-in image's search window. Defining the
// runtime's handler and the variable that holds it here keeps the runtime's
// copies, and with them the demangler, out of the link (the Windows runtime
// refers to the handler by name, the Linux one to the variable only). The
// lines written are the runtime's, with the type named as the compiler
// records it.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  // A handler that throws or fails again lands here once more.
  static bool terminating = false;
  if (terminating) {
    std::fputs("terminate called recursively\n", stderr);
    std::abort();
  }
  terminating = true;
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) {
    std::fputs("terminate called without an active exception\n", stderr);
    std::abort();
  }
  const char* name = type->name();
  std::fprintf(stderr, "terminate called after throwing an instance of '%s'\n", name + (*name == '*' ? 1 : 0));
  try {
    throw;
  } catch (const std::exception& exception) {
    std::fprintf(stderr, "  what():  %s\n", exception.what());
  } catch (...) {
  }
  std::abort();
}

}  // namespace __gnu_cxx

namespace __cxxabiv1 {
std::terminate_handler __terminate_handler = __gnu_cxx::__verbose_terminate_handler;
}  // namespace __cxxabiv1
