/* The command line: the game directory, where it lies on the device, the
   target it is held to and how much is said, as a GNU tool reads its own. */
#ifndef OPTIONS_H
#define OPTIONS_H

#include "target.h"

#include <string>

struct check_options {
    std::string directory;
    placement at;
    target held_to;
    bool quiet; /* the errors and warnings alone, then the summary */
};

enum options_result { OPTIONS_READ, OPTIONS_HELP, OPTIONS_VERSION, OPTIONS_WRONG };

/* Reads the options, or says in `why` what is wrong with them. Where no path
   below the card's root is given, it is the directory's own name. "--" ends
   the options; "--help", "-h" and "--version" end the reading where they
   stand. */
options_result read_options(int argc, char *const *argv, check_options &options, std::string &why);

extern const char usage_text[];
/* "launcher-check (launcher) 1.0" and a newline. */
extern const char version_text[];
/* The line after a wrong command line, as GNU tools put it. */
extern const char try_help_text[];

#endif
