// What the tool reports about a job or a file, in one shape: the library's
// rules (C000 to C006), an encoder module's, the file judge's (F0xx), the
// delivery replay's (D001) and the disc's own (V001), each with its place
// in the stream where it has one.
#ifndef VETRO_FINDING_H
#define VETRO_FINDING_H

#include <optional>
#include <string>
#include <string_view>

namespace findings {

enum class family {
    library,   // the cross-check's rules
    module,    // an encoder module's own judgement
    file,      // the file judge: the layout against a disc format
    delivery,  // the delivery replay against the decoder's buffers
    disc,      // what a disc's files do not allow
    note,      // said in words only, with no tag of its own
};

enum class tag {
    C000, C001, C002, C003, C004, C005, C006,
    F001, F002, F003, F004, F005, F006, F007, F008,
    F010, F011, F012, F013, F014, F015, F016, F017, F018, F019,
    F020, F021, F022, F023, F024, F025, F026, F027,
    F030, F031, F032, F033, F034,
    F040, F041,
    D001,
    V001, V002, V003, V004, V005, V006, V007, V008, V009, V010, V011, V012, V013, V014, V015, V016, V017, V018, V019,
    V020, V021, V022, V023, V024, V025, V026,
    larger_than_disc,  // a title too large for the disc asked about: "disc" in a remedy's tags
    module,            // a module's tag, given as text: finding::module_tag
    note,              // a warning worded without a tag
};

enum class severity { failure, warning, information };

// "F001"; a module's own tag for tag::module; "" for what has none.
const char *tag_name(tag t);
family family_of(tag t);
// The tag a text names ("F001"), or none: a module's tag, or no tag.
std::optional<tag> tag_named(std::string_view name);
const char *severity_name(severity s);  // "failure", "warning", "information"

struct finding {
    tag code = tag::note;
    std::string module_tag;    // for tag::module: as the module prints it
    severity level = severity::failure;
    std::string text;          // the sentence as printed, its tag in front where it has one
    long long count = 1;       // occurrences; the text and the place are the first's
    long long offset = -1;     // byte offset of the first, -1 for the file or job as a whole
    double time_s = -1;        // its stream time, from the first SCR; -1 for none
    int stream_id = -1;        // the PES stream, -1 for none
    int substream = -1;        // private stream 1's substream, -1 for none
    std::string found;         // the value found
    std::string limit;         // the limit it is held to, where the finding knows one
    std::optional<int> result; // the library's result code, for its own findings and its modules'

    bool failure() const { return level == severity::failure; }
    std::string tag_text() const { return code == tag::module ? module_tag : tag_name(code); }
    family kind() const { return family_of(code); }
};

// A finding of ours: its text is the tag, a colon and `words`.
finding tagged(tag code, severity level, const std::string &words, const std::string &found, const std::string &limit);

// A library's or a module's message, "TAG:words", as a finding: its tag
// read from the text, the limit from the last figure it gives in brackets.
finding from_message(const std::string &message, severity level);

// A warning the tool words on its own: "F003:..." keeps its tag.
finding from_warning(const std::string &text);

}  // namespace findings

#endif
