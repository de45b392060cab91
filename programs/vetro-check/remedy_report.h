// The remedies of a probed file, said: from its findings and its own
// streams, with the job's figures that --fit finds, in words and as JSON.
#ifndef VETRO_CHECK_REMEDY_REPORT_H
#define VETRO_CHECK_REMEDY_REPORT_H

#include <cstdint>
#include <optional>
#include <string>

#include "fit_answer.h"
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
// `library`: the library's findings, of which C001 has a remedy too.
// `several_inputs`: each input's remedies named for it in --remedy-output.
bool remedy_for(const request &req, const library_entries &lib, const std::vector<findings::finding> &library,
                bool several_inputs, std::optional<remedy_report> &out, std::string &error);

// What the fit is asked: with --disc and no --duration, a probed title is
// sized by its own bytes over its own length (its pictures at their frame
// rate, else its SCR span).
fit_question fit_question_of(const request &req);

// What is wrong with --remedy-output for `input`, before anything is
// read: a folder that does not exist, or the input itself. Empty when
// nothing is.
std::string remedy_output_problem(const std::string &output, const std::string &input);

// After the verdict: each finding's remedy, then the whole file's, a
// command a line, quoted for this system's shell (cmd.exe on Windows).
std::string remedy_text(const remedy_report &r);

// The JSON object of the "remedy" key.
void remedy_json(json_writer &j, const remedy_report &r);

}  // namespace vetro_check

#endif
