/*
 * Picks the library file to load, first beside the program, then in the installed folder; the
 * error_code overloads make a failed lookup count as absent instead of throwing.
 */
#include <system_error>

#include "host_library.h"

namespace vetro_host {

std::filesystem::path default_library() {
    const std::filesystem::path program = program_directory();
    const std::filesystem::path beside = program / library_file_name();
    std::error_code ec;
    if (std::filesystem::exists(beside, ec)) return beside;
    const std::filesystem::path installed =
        (program / VETRO_LIBRARY_FROM_PROGRAM / library_file_name()).lexically_normal();
    return std::filesystem::exists(installed, ec) ? installed : beside;
}

}  // namespace vetro_host
