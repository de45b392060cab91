/*
 * Turns a pipeline of argument vectors into one line that a POSIX shell or cmd.exe reads back as
 * the same arguments. Each shell has a check that says in words why an argument cannot be written,
 * and a quoter that returns nothing in the same cases, passes plain words bare and quotes the
 * rest. One shared joiner runs the chosen quoter over the arguments in order and gives up the
 * whole line at the first refusal, so a partial command is never returned.
 */
#include "shell_quote.h"

namespace remedy {
namespace {

bool plain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == '/' || c == ':' || c == '=' || c == '+' || c == ',' || c == '@';
}

// An empty argument does not count as plain: left bare it would vanish from the line, so the
// quoters write it as a pair of quotes.
bool all_plain(const std::string &arg, bool backslash_too) {
    if (arg.empty()) return false;
    for (char c : arg)
        if (!plain(c) && !(backslash_too && c == '\\')) return false;
    return true;
}

// C0, DEL, and U+0080 to U+009F in UTF-8, which terminals also obey.
bool has_control(const std::string &arg) {
    for (std::size_t i = 0; i < arg.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(arg[i]);
        if (c < 0x20 || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < arg.size() && static_cast<unsigned char>(arg[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(arg[i + 1]) >= 0x80)
            return true;
    }
    return false;
}

constexpr const char *control_reason = "it holds a control character";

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

std::string posix_unsafe_reason(const std::string &arg) { return has_control(arg) ? control_reason : ""; }

std::optional<std::string> posix_quoted(const std::string &arg) {
    if (has_control(arg)) return std::nullopt;
    if (all_plain(arg, false)) return arg;
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so a quote in the text closes the string, adds
    // an escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string cmd_unsafe_reason(const std::string &arg) {
    for (char c : arg) {
        if (c == '%') return "it holds %, which cmd.exe expands as a variable even inside quotes";
        if (c == '!') return "it holds !, which cmd.exe expands where delayed expansion is on, even inside quotes";
        if (c == '"') return "it holds a double quote, which turns cmd.exe's quoting off";
    }
    return has_control(arg) ? control_reason : "";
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

std::optional<std::string> posix_line(const pipeline &commands) { return join(commands, posix_quoted); }

std::optional<std::string> cmd_line(const pipeline &commands) { return join(commands, cmd_quoted); }

}  // namespace remedy
