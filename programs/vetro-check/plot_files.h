// --plot FILE and --csv FILE: a probed file's pictures and series, from
// the probe's own pass, saved as --dump saves a record.
#ifndef VETRO_CHECK_PLOT_FILES_H
#define VETRO_CHECK_PLOT_FILES_H

#include <set>
#include <string>

#include "job_options.h"
#include "plot.h"
#include "remedy_report.h"

namespace vetro_check {

// The probe's series with its title, the format's limits and a mark for
// each finding, its remedy beside it where `remedy` (may be null) has one.
plot::document plot_of(const probe_report &report, const remedy_report *remedy);

// Writes every file --plot and --csv name for this check. A check among
// several, or a stream of a disc with several, writes its files under its
// own name (plot.svg: plot-NAME.svg); `written` holds the files of the run
// so far, and no name is used twice. False, with `error`, when one fails.
bool write_plots(const request &req, const remedy_report *remedy, bool several, std::set<std::string> &written,
                 std::string &error);

}  // namespace vetro_check

#endif
