/*
 * Tries each of a fixed list of encoder modules in the library's own folder and folds the outcome
 * into one message for the user. A file that exists is loaded and asked for its one entry, and the
 * reason it fails is kept beside its name. Missing and unusable files are gathered in separate
 * lists, and the missing ones win, so unusable files are spoken of only once none is missing.
 */
#include "module_files.h"

#include <system_error>

#include "host_library.h"

namespace vetro_check {
namespace {

namespace fs = std::filesystem;

struct module_file {
    const char *base;   // of the file name
    const char *entry;  // the check entry the library calls
};

constexpr module_file modules[] = {{"norvpic", "norvPicCheckSettings"},
                                   {"norvweft", "norvWeftCheckSettings"},
                                   {"norvtone", "norvToneCheckSettings"},
                                   {"norvraw", "norvRawCheckSettings"},
                                   {"norvsurr", "norvSurrCheckSettings"}};

// Why this module file cannot serve; empty when it can.
std::string unusable(const fs::path &file, const module_file &module) {
    // The error code keeps status from throwing. A failed query gives a status that is neither
    // directory nor regular file, so it reaches the second test, where the code's own message
    // becomes the reason.
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (fs::is_directory(status)) return "a directory, not a library";
    // Loading a FIFO or a device would wait on it, or read it for ever.
    if (!fs::is_regular_file(status)) return ec ? ec.message() : "not a regular file";
    const vetro_host::host_library library(file);
    if (!library.loaded()) return "cannot be loaded: " + library.error();
    if (library.entry_by_name(module.entry) == nullptr)
        return "has no entry " + std::string(module.entry) + " (another module's file?)";
    return "";
}

std::string listed(const std::string &list, const std::string &item) {
    return list + (list.empty() ? "" : ", ") + item;
}

}  // namespace

std::string module_files_problem(const fs::path &library) {
    const fs::path folder = library.parent_path();
    std::string missing, broken;
    for (const module_file &module : modules) {
        const std::string name = vetro_host::module_file_name(module.base);
        std::error_code ec;
        // The link itself is looked at, not its target: a dangling link counts as present and is
        // reported as unusable with the system's reason, not as missing.
        if (!fs::exists(fs::symlink_status(folder / name, ec))) {
            missing = listed(missing, name);
        } else if (const std::string why = unusable(folder / name, module); !why.empty()) {
            broken = listed(broken, name + " (" + why + ")");
        }
    }
    const std::string needs = "--full needs the five encoder modules beside the library; ";
    if (!missing.empty()) return needs + "missing from '" + folder.string() + "': " + missing;
    if (!broken.empty()) return needs + "unusable in '" + folder.string() + "': " + broken;
    return "";
}

}  // namespace vetro_check
