#include "modules/module_table.h"

namespace vetro::modules {

// Its own cache lines: the cross-check state, which calls write, is not on
// them.
alignas(64) constinit module_slot module_table[module_count] = {};

const module_names module_entry_names[module_count] = {
    {"norvPicCheckSettings", "norvPicGetLastErrString", false},
    {"norvWeftCheckSettings", "norvWeftGetLastErrString", true},
    {"norvToneCheckSettings", "norvToneGetLastErrString", false},
    {"norvRawCheckSettings", "norvRawGetLastErrString", false},
    {"norvSurrCheckSettings", "norvSurrGetLastErrString", false},
};

}  // namespace vetro::modules
