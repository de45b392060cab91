#include "modules/module_table.h"

namespace vetro::modules {

constinit module_slot module_table[module_count] = {};

const module_names module_entry_names[module_count] = {
    {"norvPicCheckSettings", "norvPicGetLastErrString", false},
    {"norvWeftCheckSettings", "norvWeftGetLastErrString", true},
    {"norvToneCheckSettings", "norvToneGetLastErrString", false},
    {"norvRawCheckSettings", "norvRawGetLastErrString", false},
    {"norvSurrCheckSettings", "norvSurrGetLastErrString", false},
};

}  // namespace vetro::modules
