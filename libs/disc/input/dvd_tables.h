// Inside the disc reader: a DVD's information files held to each other
// and to the book's limits, as a player's reader checks them when it
// opens the disc.
#ifndef VETRO_DISC_INPUT_DVD_TABLES_H
#define VETRO_DISC_INPUT_DVD_TABLES_H

#include <string>
#include <vector>

#include "finding.h"
#include "ifo.h"

namespace disc_input::detail {

// V023 of the menus' streams an information file (`file`) declares.
std::vector<findings::finding> judge_menu(const std::string &file, int audio, int subpictures);
// V019, V024 and V025 of the video manager.
std::vector<findings::finding> judge_manager(const ifo::manager &vmg);
// V016 to V019, V022 and V023 of title set `number`.
std::vector<findings::finding> judge_title_set(int number, const ifo::title_set &set);

}  // namespace disc_input::detail

#endif
