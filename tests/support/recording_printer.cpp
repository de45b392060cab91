/*
 * Each call to the printer or to a resolver is appended to one global log, which keeps growing
 * until its clear() is called.
 */
#include "recording_printer.h"

#include <cstdarg>
#include <cstring>

namespace vetro_test {

printer_log host_log;

int recording_printer(const char *format, ...) {
    printed message{format, {}};
    std::va_list args;
    va_start(args, format);
    // Moving two bytes past each match reads exactly one int per %d, in format order, as va_arg
    // requires.
    for (const char *p = std::strstr(format, "%d"); p != nullptr; p = std::strstr(p + 2, "%d"))
        message.args.push_back(va_arg(args, int));
    va_end(args);
    host_log.messages.push_back(std::move(message));
    return -12345;  // never read by the library
}

err_printer recording_resolver(const char *name) {
    host_log.resolved_names.emplace_back(name);
    return std::strcmp(name, "err_printf") == 0 ? recording_printer : nullptr;
}

err_printer empty_resolver(const char *name) {
    host_log.resolved_names.emplace_back(name);
    return nullptr;
}

std::string formatted(const printed &message) {
    std::string text;
    std::size_t next = 0;
    for (std::size_t i = 0; i < message.format.size(); ++i) {
        // A %d with no recorded argument left is copied as plain text, so args is not read past
        // its end.
        if (message.format.compare(i, 2, "%d") == 0 && next < message.args.size()) {
            text += std::to_string(message.args[next++]);
            ++i;
        } else {
            text += message.format[i];
        }
    }
    return text;
}

}  // namespace vetro_test
