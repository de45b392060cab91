// Text put into SVG and HTML: the five characters markup reserves, escaped.
#ifndef VETRO_PLOT_MARKUP_H
#define VETRO_PLOT_MARKUP_H

#include <string>

namespace plot::detail {

inline std::string escaped(const std::string &text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace plot::detail

#endif
