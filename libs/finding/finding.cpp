/*
 * Turns tags into names and families and back through one table, and builds findings from separate
 * parts or from a finished message. The message path cuts the head before the first colon, looks
 * it up in the table, and falls back to a module's tag or to a plain note. Warnings take the same
 * path and are then stripped of what only a library message may carry. The full text is kept in
 * each case, so what is parsed out of it only adds to it.
 */
#include "finding.h"

#include <iterator>
#include <cctype>

namespace findings {
namespace {

struct tag_row {
    tag code;
    const char *name;
    family kind;
};

// The note row has to stay last, because row_of falls back to it. The names are matched exactly
// against the head of a message, so they must be spelled as the messages spell them.
constexpr tag_row rows[] = {
    {tag::C000, "C000", family::library}, {tag::C001, "C001", family::library}, {tag::C002, "C002", family::library},
    {tag::C003, "C003", family::library}, {tag::C004, "C004", family::library}, {tag::C005, "C005", family::library},
    {tag::C006, "C006", family::library},
    {tag::F001, "F001", family::file}, {tag::F002, "F002", family::file}, {tag::F003, "F003", family::file},
    {tag::F004, "F004", family::file}, {tag::F005, "F005", family::file}, {tag::F006, "F006", family::file},
    {tag::F007, "F007", family::file}, {tag::F008, "F008", family::file},
    {tag::F010, "F010", family::file}, {tag::F011, "F011", family::file}, {tag::F012, "F012", family::file},
    {tag::F013, "F013", family::file}, {tag::F014, "F014", family::file}, {tag::F015, "F015", family::file},
    {tag::F016, "F016", family::file}, {tag::F017, "F017", family::file}, {tag::F018, "F018", family::file},
    {tag::F019, "F019", family::file},
    {tag::F020, "F020", family::file}, {tag::F021, "F021", family::file}, {tag::F022, "F022", family::file},
    {tag::F023, "F023", family::file}, {tag::F024, "F024", family::file}, {tag::F025, "F025", family::file},
    {tag::F026, "F026", family::file}, {tag::F027, "F027", family::file},
    {tag::F030, "F030", family::file}, {tag::F031, "F031", family::file}, {tag::F032, "F032", family::file},
    {tag::F033, "F033", family::file}, {tag::F034, "F034", family::file},
    {tag::F040, "F040", family::file}, {tag::F041, "F041", family::file},
    {tag::D001, "D001", family::delivery},
    {tag::V001, "V001", family::disc}, {tag::V002, "V002", family::disc}, {tag::V003, "V003", family::disc},
    {tag::V004, "V004", family::disc}, {tag::V005, "V005", family::disc}, {tag::V006, "V006", family::disc},
    {tag::V007, "V007", family::disc}, {tag::V008, "V008", family::disc}, {tag::V009, "V009", family::disc},
    {tag::V010, "V010", family::disc}, {tag::V011, "V011", family::disc}, {tag::V012, "V012", family::disc},
    {tag::V013, "V013", family::disc}, {tag::V014, "V014", family::disc}, {tag::V015, "V015", family::disc},
    {tag::V016, "V016", family::disc}, {tag::V017, "V017", family::disc}, {tag::V018, "V018", family::disc},
    {tag::V019, "V019", family::disc}, {tag::V020, "V020", family::disc}, {tag::V021, "V021", family::disc},
    {tag::V022, "V022", family::disc}, {tag::V023, "V023", family::disc}, {tag::V024, "V024", family::disc},
    {tag::V025, "V025", family::disc}, {tag::V026, "V026", family::disc},
    {tag::larger_than_disc, "disc", family::disc},
    {tag::module, "", family::module},
    {tag::note, "", family::note},
};

// A tag without a row here is treated as a note, with an empty name and family::note, so a new
// enumerator needs its row as well.
const tag_row &row_of(tag t) {
    for (const tag_row &r : rows)
        if (r.code == t) return r;
    return rows[std::size(rows) - 1];
}

}  // namespace

const char *tag_name(tag t) { return row_of(t).name; }
family family_of(tag t) { return row_of(t).kind; }

// The empty name is refused first: the module and note rows both have "" as their name, and the
// scan would otherwise return tag::module for a text without a tag.
std::optional<tag> tag_named(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // "disc" names the remedy's own case, never a tag a text begins with.
    for (const tag_row &r : rows)
        if (name == r.name && r.code != tag::larger_than_disc) return r.code;
    return std::nullopt;
}

// The return after the switch serves a value outside the enumerators, which then reads as the
// gravest level.
const char *severity_name(severity s) {
    switch (s) {
        case severity::failure: return "failure";
        case severity::warning: return "warning";
        case severity::information: return "information";
    }
    return "failure";
}

// Stores the found value and the limit as given, without parsing the words. The place and the
// count keep their defaults, so the caller sets them if it has them.
finding tagged(tag code, severity level, const std::string &words, const std::string &found, const std::string &limit) {
    finding f;
    f.code = code;
    f.level = level;
    f.found = found;
    f.limit = limit;
    f.text = std::string(tag_name(code)) + ":" + words;
    return f;
}

// "C003:rate too high (3528)" becomes code C003 with limit "3528"; "ABC1:bad value" becomes
// tag::module with module_tag "ABC1"; a sentence without a colon stays tag::note.
finding from_message(const std::string &message, severity level) {
    finding f;
    f.level = level;
    f.text = message;
    const std::size_t colon = message.find(':');
    const std::string head = colon == std::string::npos ? std::string() : message.substr(0, colon);
    // Tells a module's tag from a sentence that happens to hold a colon: at most 8 characters, a
    // letter first, no space. "mux rate: 5" fails on the space and stays a note.
    const bool tagged = !head.empty() && head.size() <= 8 &&
                        std::isalpha(static_cast<unsigned char>(head[0])) != 0 &&
                        head.find(' ') == std::string::npos;
    if (const auto known = tag_named(head)) {
        f.code = *known;
    } else if (tagged) {
        f.code = tag::module;
        f.module_tag = head;
    }
    // The figure the rule holds the job to is the last one in brackets.
    const std::size_t close = message.rfind(')');
    // Only a bracket that ends the message counts, and only if it holds nothing but digits:
    // "(3528)" gives a limit, while "(9.8)", "()" or "(3528)." leave it empty.
    const std::size_t open = close == std::string::npos ? std::string::npos : message.rfind('(', close);
    if (open != std::string::npos && close + 1 == message.size()) {
        const std::string inside = message.substr(open + 1, close - open - 1);
        bool digits = !inside.empty();
        // The cast is needed because isdigit is undefined for a negative char, which a byte of
        // UTF-8 text can be.
        for (const char c : inside) digits = digits && std::isdigit(static_cast<unsigned char>(c)) != 0;
        if (digits) f.limit = inside;
    }
    return f;
}

finding from_warning(const std::string &text) {
    finding f = from_message(text, severity::warning);
    // A module speaks through the library only; a warning's head is a tag
    // of ours or words.
    if (f.code == tag::module) {
        // The head stays in the text; only the code and module_tag are reset, so tag_text gives ""
        // for it.
        f.code = tag::note;
        f.module_tag.clear();
    }
    // Drops a limit that from_message read from the closing brackets, so a warning's figure
    // remains in its text alone.
    f.limit.clear();
    return f;
}

}  // namespace findings
