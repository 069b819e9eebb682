/*
 * Gives the process one shared RAS binding, whose loader passes each call straight to the kernel32
 * function of the same name.
 */
#include "dialup/RasLibrary.h"

namespace {

class TSystemLoader : public IRasLoader {
 public:
  HMODULE LoadLibraryA(LPCSTR lpLibFileName) override { return ::LoadLibraryA(lpLibFileName); }
  FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) override {
    return ::GetProcAddress(hModule, lpProcName);
  }
  BOOL FreeLibrary(HMODULE hLibModule) override { return ::FreeLibrary(hLibModule); }
};

}  // namespace

TRasLibrary& DefaultRasLibrary() {
  // Declared before library, which keeps a reference to it; statics are destroyed in reverse
  // order, so the loader outlives its user.
  static TSystemLoader loader;
  static TRasLibrary library(loader);
  return library;
}
