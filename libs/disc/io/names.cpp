/*
 * Folds ASCII letters to lower case and leaves other bytes unchanged.
 */
#include "names.h"

namespace disc_io {

std::string lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace disc_io
