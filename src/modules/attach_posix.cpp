// Load and release the encoder modules with the shared object, as the DLL
// does in its attach entry.
#include "modules/module_loader.h"

namespace {

__attribute__((constructor)) void vetro_process_attach() {
    vetro::modules::on_attach_notification(vetro::modules::platform_default,
                                           reinterpret_cast<void *>(&vetro_process_attach),
                                           vetro::modules::attach_reason::process_attach);
}

__attribute__((destructor)) void vetro_process_detach() {
    vetro::modules::on_attach_notification(vetro::modules::platform_default, nullptr,
                                           vetro::modules::attach_reason::process_detach);
}

}  // namespace
