#include "shell_quote.h"

namespace remedy {
namespace {

bool plain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == '/' || c == ':' || c == '=' || c == '+' || c == ',' || c == '@';
}

bool all_plain(const std::string &arg, bool backslash_too) {
    if (arg.empty()) return false;
    for (char c : arg)
        if (!plain(c) && !(backslash_too && c == '\\')) return false;
    return true;
}

template <typename Quote>
std::optional<std::string> join(const pipeline &commands, Quote quote) {
    std::string line;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (i > 0) line += " | ";
        for (std::size_t j = 0; j < commands[i].size(); ++j) {
            const std::optional<std::string> arg = quote(commands[i][j]);
            if (!arg) return std::nullopt;
            line += (j ? " " : "") + *arg;
        }
    }
    return line;
}

}  // namespace

std::string posix_quoted(const std::string &arg) {
    if (all_plain(arg, false)) return arg;
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string cmd_unsafe_reason(const std::string &arg) {
    for (char c : arg) {
        if (c == '%') return "it holds %, which cmd.exe expands as a variable even inside quotes";
        if (c == '!') return "it holds !, which cmd.exe expands where delayed expansion is on, even inside quotes";
        if (c == '"') return "it holds a double quote, which turns cmd.exe's quoting off";
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "it holds a control character";
    }
    return "";
}

std::optional<std::string> cmd_quoted(const std::string &arg) {
    if (!cmd_unsafe_reason(arg).empty()) return std::nullopt;
    if (all_plain(arg, true)) return arg;
    // Inside quotes cmd.exe takes & | < > ^ ( ) as they are; the C
    // runtime reads backslashes literally except before a quote.
    std::string out = "\"" + arg;
    std::size_t trailing = 0;
    while (trailing < arg.size() && arg[arg.size() - 1 - trailing] == '\\') ++trailing;
    out.append(trailing, '\\');
    return out + "\"";
}

std::string posix_line(const pipeline &commands) {
    return *join(commands, [](const std::string &a) { return std::optional<std::string>(posix_quoted(a)); });
}

std::optional<std::string> cmd_line(const pipeline &commands) { return join(commands, cmd_quoted); }

}  // namespace remedy
