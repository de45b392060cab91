// The remedies of a probed file, said: from its findings and its own
// streams, with the job's figures that --fit finds, in words and as JSON.
#ifndef VETRO_CHECK_REMEDY_REPORT_H
#define VETRO_CHECK_REMEDY_REPORT_H

#include <optional>
#include <string>

#include "job_options.h"
#include "json_writer.h"
#include "library_entries.h"
#include "remedy.h"

namespace vetro_check {

struct remedy_report {
    std::string output;  // the file the commands write
    std::vector<remedy::fault> faults;  // what each of the answer's per_fault mends
    remedy::answer answer;
};

// The remedies of the file `req` probed, when it has findings; none
// otherwise. False, with `error` set, when the library misbehaves while
// the figures are asked of it.
bool remedy_for(const request &req, const library_entries &lib, std::optional<remedy_report> &out,
                std::string &error);

// After the verdict: each finding's remedy, then the whole file's, a
// command a line, quoted for this system's shell (cmd.exe on Windows).
std::string remedy_text(const remedy_report &r);

// The JSON object of the "remedy" key.
void remedy_json(json_writer &j, const remedy_report &r);

}  // namespace vetro_check

#endif
