// Arguments quoted for the shell a user pastes a command into: a POSIX
// shell, or cmd.exe on Windows, where some names cannot be written safely
// at all.
#ifndef VETRO_REMEDY_SHELL_QUOTE_H
#define VETRO_REMEDY_SHELL_QUOTE_H

#include <optional>
#include <string>
#include <vector>

namespace remedy {

// For a POSIX shell: the argument bare when it holds only characters no
// shell treats specially, else in single quotes ('\'' for a quote inside).
// None for an argument that holds a control character (C0, DEL, or C1 as
// UTF-8): printed raw it would move the cursor or recolour the terminal, so
// the line shown would not be what runs, and no quoting every POSIX shell
// reads writes it otherwise.
std::optional<std::string> posix_quoted(const std::string &arg);

// What makes `arg` unsafe in a POSIX line, in words; empty when it is safe.
std::string posix_unsafe_reason(const std::string &arg);

// For cmd.exe and the program's own argument parser (the C runtime's
// rules): bare when plain, else in double quotes with the backslashes
// before the closing quote doubled. None for an argument that holds `%`
// or `!` (cmd.exe expands them even inside quotes), a double quote (which
// turns cmd.exe's quoting off and on), or a control character.
std::optional<std::string> cmd_quoted(const std::string &arg);

// What makes `arg` unsafe for cmd.exe, in words; empty when it is safe.
std::string cmd_unsafe_reason(const std::string &arg);

// Commands joined into one line: each argument vector's arguments by
// spaces, a pipeline's commands by " | ". None when an argument cannot be
// quoted for that shell.
using pipeline = std::vector<std::vector<std::string>>;
std::optional<std::string> posix_line(const pipeline &commands);
std::optional<std::string> cmd_line(const pipeline &commands);

}  // namespace remedy

#endif
