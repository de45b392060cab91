// vetro-check: an example host. Loads the vetro library at run time, fills a
// combined record from its options and lists every cross-check failure.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host_library.h"
#include "job_options.h"
#include "vetro.h"

namespace {

using vetro_check::check_mode;

// `code` is what the library returned. `message` may be empty when the library printed nothing for
// it.
struct failure {
    std::int32_t code;
    std::string message;
};

// Filled by the printer the library is handed; the code follows from the
// call that made it print.
std::vector<std::string> printed;

// Formats into a fixed buffer, so a message longer than 1023 characters is cut, and stores a copy.
// It takes C variadic arguments because the library calls it like printf.
int collect_printer(const char *format, ...) {
    char text[1024];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    printed.emplace_back(text);
    return 0;
}

// Handed to the library's first-failure call, which asks for its printer by name. Any name but
// "err_printf" gets null.
err_printer resolve(const char *name) { return std::strcmp(name, "err_printf") == 0 ? collect_printer : nullptr; }

// The pointer types come from the declarations in vetro.h, so a changed signature shows up where
// the calls are compiled. decltype does not evaluate its operand, so this creates no link-time
// need for the library.
struct library_entries {
    decltype(&vetroSettings) settings;
    decltype(&vetroGetLastErrString) last_err;
    decltype(&vetroAllCrossCheck) all_cross_check;
    decltype(&vetroAllCrossCheckFirst) first;
    decltype(&vetroAllCrossCheckNext) next;
};

// When neither place holds the library, the path beside the program is returned anyway, so that
// the loading error names a concrete file.
std::filesystem::path default_library() {
    const auto beside = vetro_host::program_directory() / vetro_host::library_file_name();
    if (std::filesystem::exists(beside)) return beside;
    // An installed tree on Linux keeps the library in lib/ beside bin/.
    const auto installed = vetro_host::program_directory().parent_path() / "lib" / vetro_host::library_file_name();
    return std::filesystem::exists(installed) ? installed : beside;
}

std::string json_string(const std::string &text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// Matches "C00", any one character, then a colon: "C004: ..." passes and "C010: ..." does not. The
// size test guards the read of message[4].
bool is_cross_check_message(const std::string &message) {
    return message.size() >= 5 && message.compare(0, 3, "C00") == 0 && message[4] == ':';
}

// Collects failures in the way the mode asks for. `result` is the first call's return value and
// alone decides acceptance; it is 0 exactly when the list is empty. The default mode takes its
// messages from the printer, the other two from the library's last error text.
std::vector<failure> run(const vetro_check::request &req, const library_entries &lib, std::int32_t &result) {
    std::vector<failure> failures;
    const mpeg_all_settings *record = &req.record;
    if (req.mode == check_mode::first) {
        result = lib.all_cross_check(record);
        if (result != 0) failures.push_back({result, lib.last_err()});
        return failures;
    }
    if (req.mode == check_mode::full) {
        result = lib.settings(&record->video, &record->audio, &record->mux, record->sample_rate);
        if (result == 0) return failures;
        failures.push_back({result, lib.last_err()});
        // A module's refusal ends the check; a cross-check failure has the
        // sequence started through the message buffer, so walk on there.
        if (!is_cross_check_message(failures.back().message)) return failures;
        // The message is fetched straight after each call, before the next one can replace it.
        for (std::int32_t r = lib.next(record); r != 0; r = lib.next(record)) failures.push_back({r, lib.last_err()});
        return failures;
    }
    // The printer and this loop share `printed`. It is emptied before the first call and after
    // each failure, so a message is paired with the code of the call that printed it. If one call
    // prints several times, the last text is kept.
    printed.clear();
    result = lib.first(resolve, record);
    for (std::int32_t r = result; r != 0; r = lib.next(record)) {
        failures.push_back({r, printed.empty() ? std::string() : printed.back()});
        printed.clear();
    }
    return failures;
}

// By ordinal, as hosts bind; the name must agree, since any DLL has
// something at ordinal 1.
template <typename Fn>
bool bind(const vetro_host::host_library &library, int ordinal, const char *name, Fn &entry, std::string &error) {
    // `entry` is set only when both lookups give the same address. The cast cannot check the
    // signature, so the name and the pointer type passed in must belong together.
    void *found = library.entry(ordinal, name);
    if (found == nullptr || found != library.entry_by_name(name)) {
        error = "has no export " + std::string(name) + " (ordinal " + std::to_string(ordinal) + ")";
        return false;
    }
    entry = reinterpret_cast<Fn>(found);
    return true;
}

// Stops at the first entry that fails, so `error` names that one. `lib` is usable only when this
// returns true.
bool bind_entries(const vetro_host::host_library &library, library_entries &lib, std::string &error) {
    return bind(library, 1, "vetroSettings", lib.settings, error) &&
           bind(library, 3, "vetroGetLastErrString", lib.last_err, error) &&
           bind(library, 5, "vetroAllCrossCheck", lib.all_cross_check, error) &&
           bind(library, 6, "vetroAllCrossCheckFirst", lib.first, error) &&
           bind(library, 7, "vetroAllCrossCheckNext", lib.next, error);
}

// Returns the exit status for main to pass on, and writes to stderr so that stdout holds only
// results.
int usage_error(const std::string &message) {
    std::fprintf(stderr, "vetro-check: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    std::string error;
    const auto req = vetro_check::parse_arguments(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!req) return usage_error(error);
    if (req->help) {
        std::fputs(vetro_check::usage_text(), stdout);
        return 0;
    }

    // Written before the library is loaded, so the record can be had even where loading fails. The
    // raw bytes have the size and layout that --record reads back.
    if (req->dump) {
        std::ofstream out(*req->dump, std::ios::binary);
        out.write(reinterpret_cast<const char *>(&req->record), sizeof req->record);
        if (!out) return usage_error("--dump: cannot write '" + *req->dump + "'");
    }

    // An absolute path, so the library finds its encoder modules beside itself.
    const std::filesystem::path path =
        req->library ? std::filesystem::absolute(std::filesystem::path(*req->library)) : default_library();
    vetro_host::host_library library(path);
    if (!library.loaded()) return usage_error("cannot load the library '" + path.string() + "': " + library.error());
    library_entries lib{};
    if (!bind_entries(library, lib, error)) return usage_error("the library '" + path.string() + "' " + error);

    std::int32_t result = 0;
    const std::vector<failure> failures = run(*req, lib, result);

    // Codes are decimal here because JSON has no hexadecimal numbers; the plain listing below
    // shows them in hex. The exit status is the same for both forms.
    if (req->json) {
        std::printf("{\"accepted\": %s, \"result\": %d, \"failures\": [", result == 0 ? "true" : "false", result);
        for (std::size_t i = 0; i < failures.size(); ++i)
            std::printf("%s{\"code\": %d, \"message\": %s}", i ? ", " : "", failures[i].code,
                        json_string(failures[i].message).c_str());
        std::printf("]}\n");
    } else {
        for (const failure &f : failures)
            std::printf("%s [0x%X]\n", f.message.empty() ? "(no message)" : f.message.c_str(),
                        static_cast<unsigned>(f.code));
        if (result == 0)
            std::printf("accepted\n");
        else
            std::printf("refused: %zu failure%s\n", failures.size(), failures.size() == 1 ? "" : "s");
    }
    return result == 0 ? 0 : 1;
}
