#include "file_access.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace disc_io {
namespace {

namespace fs = std::filesystem;

struct system_file {
    std::FILE *file;
    std::uint64_t at;  // where the FILE stands, to spare a seek per read
};

bool seek(std::FILE *file, std::uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

void *system_open(const std::string &path, std::string &error) {
    std::error_code ec;
    if (fs::is_directory(fs::path(path), ec)) {
        error = "a folder, not a file";
        return nullptr;
    }
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return nullptr;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);  // reads come in large blocks
    return new system_file{file, 0};
}

long long system_read_at(void *handle, std::uint64_t offset, std::uint8_t *buffer, std::size_t size) {
    auto *f = static_cast<system_file *>(handle);
    if (f->at != offset && !seek(f->file, offset)) return -1;
    const std::size_t got = std::fread(buffer, 1, size, f->file);
    if (got < size && std::ferror(f->file)) {
        std::clearerr(f->file);
        f->at = ~std::uint64_t{0};  // unknown: seek next time
        return -1;
    }
    f->at = offset + got;
    return static_cast<long long>(got);
}

long long system_size(void *handle) {
    auto *f = static_cast<system_file *>(handle);
    f->at = ~std::uint64_t{0};
#ifdef _WIN32
    if (_fseeki64(f->file, 0, SEEK_END) != 0) return -1;
    return _ftelli64(f->file);
#else
    if (fseeko(f->file, 0, SEEK_END) != 0) return -1;
    return static_cast<long long>(ftello(f->file));
#endif
}

void system_close(void *handle) {
    auto *f = static_cast<system_file *>(handle);
    std::fclose(f->file);
    delete f;
}

bool system_list(const std::string &path, std::vector<std::string> &names, std::string &error) {
    std::error_code ec;
    names.clear();
    fs::directory_iterator it(fs::path(path), ec), end;
    for (int n = 0; !ec && it != end && n < 100000; ++n) {
        names.push_back(it->path().filename().string());
        it.increment(ec);
    }
    if (ec) {
        error = ec.message();
        return false;
    }
    std::sort(names.begin(), names.end());
    return true;
}

path_kind system_kind(const std::string &path) {
    std::error_code ec;
    const fs::file_status s = fs::status(fs::path(path), ec);
    if (ec || !fs::exists(s)) return path_kind::missing;
    if (fs::is_directory(s)) return path_kind::folder;
    return fs::is_regular_file(s) ? path_kind::file : path_kind::other;
}

constexpr file_ops system_table{system_open, system_read_at, system_size, system_close, system_list, system_kind};

}  // namespace

const file_ops &system_files() { return system_table; }

open_file::~open_file() {
    if (handle_ != nullptr) ops_->close(handle_);
}

bool open_file::open(const std::string &path, std::string &error) {
    std::string why;
    path_ = path;
    handle_ = ops_->open(path, why);
    if (handle_ == nullptr) {
        error = "cannot open '" + path + "': " + why;
        return false;
    }
    size_ = ops_->size(handle_);
    if (size_ < 0) {
        error = "cannot tell the size of '" + path + "'";
        return false;
    }
    return true;
}

long long open_file::read_at(std::uint64_t offset, std::uint8_t *buffer, std::size_t size) const {
    return handle_ == nullptr ? -1 : ops_->read_at(handle_, offset, buffer, size);
}

bool open_file::read_fully(std::uint64_t offset, std::uint8_t *buffer, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        const long long got = read_at(offset + done, buffer + done, size - done);
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::string join_path(const std::string &folder, const std::string &name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    if (last == '/' || last == '\\') return folder + name;
    const bool backslash = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos;
    return folder + (backslash ? "\\" : "/") + name;
}

}  // namespace disc_io
