// vetro-check's --fit answers for a command line as typed, asked of the
// core linked in, as a host would load it.
#ifndef VETRO_TESTS_TOOL_FIT_H
#define VETRO_TESTS_TOOL_FIT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fit.h"
#include "job_options.h"
#include "vetro.h"

namespace vetro_test {

inline vetro_check::fit_answer fit_of(const std::vector<std::string> &args) {
    std::string error;
    const auto req = vetro_check::read_request(args, error);
    EXPECT_TRUE(req) << error;
    vetro_check::fit_answer answer;
    if (!req) return answer;
    const vetro_check::library_entries lib{vetroSettings, vetroGetLastErrString, vetroAllCrossCheck,
                                           vetroAllCrossCheckFirst, vetroAllCrossCheckNext};
    const vetro_check::fit_question question{false, req->duration_us, req->disc, req->disc_reserve, req->streams};
    EXPECT_TRUE(vetro_check::compute_fit(lib, req->record, question, answer, error)) << error;
    return answer;
}

}  // namespace vetro_test

#endif
