// A host printer and resolver that record what the library hands them.
#ifndef VETRO_TESTS_RECORDING_PRINTER_H
#define VETRO_TESTS_RECORDING_PRINTER_H

#include <cstdint>
#include <string>
#include <vector>

#include "vetro.h"

namespace vetro_test {

struct printed {
    std::string format;
    std::vector<std::int32_t> args;  // one per %d, read back as int
    bool operator==(const printed &) const = default;
};

struct printer_log {
    std::vector<printed> messages;
    std::vector<std::string> resolved_names;
    void clear() { *this = {}; }
};

extern printer_log host_log;

// Reads one int argument for each %d of the format, in order.
int recording_printer(const char *format, ...);

// Hands out recording_printer for "err_printf"; null for any other name.
err_printer recording_resolver(const char *name);

// Records the name and finds nothing.
err_printer empty_resolver(const char *name);

// The text a printf of `message` would give.
std::string formatted(const printed &message);

}  // namespace vetro_test

#endif
