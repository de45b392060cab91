#ifndef VETRO_MODULES_MODULE_LOADER_H
#define VETRO_MODULES_MODULE_LOADER_H

#include "modules/platform.h"

namespace vetro::modules {

// Loads each empty slot's module from this library's directory, in slot
// order. A module that cannot be loaded releases every module loaded so far;
// loading goes on with the next slot. When the library's own path cannot be
// had, or did not fit, nothing is loaded; a module path that would not fit
// counts as a failed load.
void load_modules(const platform &os, void *self);

// Releases every loaded module in slot order, its entries nulled first.
void unload_modules(const platform &os);

// What the attach entry does for each notification; always true.
enum class attach_reason { process_detach = 0, process_attach = 1, thread_attach = 2, thread_detach = 3 };
bool on_attach_notification(const platform &os, void *self, attach_reason reason);

}  // namespace vetro::modules

#endif
