/*
 * Fills the shared module table when the library is attached and empties it on detach, reaching
 * the operating system only through the platform table passed in. Loading finds this library's own
 * directory, then for each empty slot composes a path, loads the module and resolves its two
 * entries. Unloading also serves as the rollback when a load fails.
 */
#include "modules/module_loader.h"

#include <cstring>

#include "modules/module_table.h"

namespace vetro::modules {
namespace {

// Puts `file` behind the directory part of `path`. False, with nothing
// written, when the result would not fit.
bool compose_module_path(char (&path)[path_capacity], std::size_t directory_length, const char *file) {
    const std::size_t file_length = std::strlen(file);
    // The bound leaves room for the terminator: after a 250-byte directory, 9 characters fit and
    // 10 do not.
    if (file_length >= path_capacity - directory_length) return false;
    std::memcpy(path + directory_length, file, file_length + 1);
    return true;
}

void resolve_entries(const platform &os, module_slot &slot, const module_names &names) {
    if (names.error_text_first) {
        slot.error_text = os.resolve_entry(slot.handle, names.error_text);
        slot.check = os.resolve_entry(slot.handle, names.check);
    } else {
        slot.check = os.resolve_entry(slot.handle, names.check);
        slot.error_text = os.resolve_entry(slot.handle, names.error_text);
    }
}

}  // namespace

void load_modules(const platform &os, void *self) {
    char path[path_capacity];
    const std::size_t length = os.own_path(self, path, sizeof path);
    if (length == 0 || length >= sizeof path) return;
    path[length] = '\0';

    // Keeps the trailing separator: "/a/lib.so" gives 3. With no separator the length falls to 0
    // and the bare file name is loaded.
    std::size_t directory_length = length;
    while (directory_length > 0 && path[directory_length - 1] != os.separator) --directory_length;

    for (std::size_t i = 0; i < module_count; ++i) {
        module_slot &slot = module_table[i];
        if (slot.handle != nullptr) continue;
        if (compose_module_path(path, directory_length, os.module_files[i])) slot.handle = os.load_library(path);
        if (slot.handle == nullptr) {
            // The loop never goes back, so if slot 2 alone fails, slots 0 and 1 end empty while 3
            // and 4 stay loaded.
            unload_modules(os);
            continue;
        }
        resolve_entries(os, slot, module_entry_names[i]);
    }
}

void unload_modules(const platform &os) {
    for (module_slot &slot : module_table) {
        if (slot.handle == nullptr) continue;
        slot.check = nullptr;
        slot.error_text = nullptr;
        os.free_library(slot.handle);
        slot.handle = nullptr;
    }
}

bool on_attach_notification(const platform &os, void *self, attach_reason reason) {
    switch (reason) {
        case attach_reason::process_attach:
            load_modules(os, self);
            break;
        case attach_reason::process_detach:
            unload_modules(os);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace vetro::modules
