// The DLL's attach and detach entry. The C runtime has started up before it
// is called, and is still intact at detach.
#include <windows.h>

#include "modules/module_loader.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    vetro::modules::on_attach_notification(vetro::modules::platform_default, self,
                                           static_cast<vetro::modules::attach_reason>(reason));
    return TRUE;
}
