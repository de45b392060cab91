// What would fit: the answers vetro-check --fit gives beside the verdict,
// every one found by asking the library itself about changed copies of the
// job, so that no answer can drift from the verdict, and checked with it
// before it is given.
#ifndef VETRO_CHECK_FIT_H
#define VETRO_CHECK_FIT_H

#include <string>

#include "fit_answer.h"
#include "json_writer.h"
#include "library_entries.h"
#include "vetro.h"

namespace vetro_check {

// The answers for `job`. False, with `error` set, when the library
// misbehaves (more than four failures for one record).
bool compute_fit(const library_entries &lib, const mpeg_all_settings &job, const fit_question &question,
                 fit_answer &answer, std::string &error);

// The answer as the JSON object of the "fit" key.
void fit_json(json_writer &j, const fit_answer &answer);

}  // namespace vetro_check

#endif
