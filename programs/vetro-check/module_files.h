// The encoder module files beside the library, as --full needs them.
#ifndef VETRO_CHECK_MODULE_FILES_H
#define VETRO_CHECK_MODULE_FILES_H

#include <filesystem>
#include <string>

namespace vetro_check {

// Empty when each of the five encoder module files beside `library` is a
// library with its module's check entry. Otherwise a message naming every
// file that is missing or, failing that, every file that cannot serve and
// why: not a regular file, not loadable, or without its entry (another
// module's file under this name, say).
std::string module_files_problem(const std::filesystem::path &library);

}  // namespace vetro_check

#endif
