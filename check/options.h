/* The command line: the game directory, where it lies on the device, and the
   target it is held to. */
#ifndef OPTIONS_H
#define OPTIONS_H

#include "target.h"

#include <string>

struct check_options {
    std::string directory;
    placement at;
    target held_to;
};

enum options_result { OPTIONS_READ, OPTIONS_HELP, OPTIONS_WRONG };

/* Reads the options, or says in `why` what is wrong with them. Where no path
   below the card's root is given, it is the directory's own name. */
options_result read_options(int argc, char *const *argv, check_options &options, std::string &why);

extern const char usage_text[];

#endif
