// Names, suffixes and words are matched in any case.
#ifndef VETRO_CHECK_LOWER_CASE_H
#define VETRO_CHECK_LOWER_CASE_H

#include <cctype>
#include <string>

namespace vetro_check {

inline std::string lower(std::string text) {
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace vetro_check

#endif
