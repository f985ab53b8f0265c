/* launcher-check [OPTION]... DIR: checks a game directory on the PC, before
   it is copied to the handheld's card, as the launcher will find it there. It
   prints one line for each finding, in the launcher's own words wherever its
   log would say the same, then what to do, and a summary line. */
#include "game_check.h"
#include "options.h"
#include "report.h"

#include <cstdio>
#include <string>

namespace {

/* The exit statuses of a run that checks nothing; the report gives 1 where
   something would stop the game. */
enum { NOTHING_STOPS = 0, CANNOT_CHECK = 2 };

void put_line(std::FILE *to, const std::string &line)
{
    (void)std::fputs((line + "\n").c_str(), to);
}

} // namespace

int main(int argc, char **argv)
{
    check_options options;
    std::string why;
    switch (read_options(argc, argv, options, why)) {
    case OPTIONS_HELP:
        (void)std::fputs(usage_text, stdout);
        return NOTHING_STOPS;
    case OPTIONS_VERSION:
        (void)std::fputs(version_text, stdout);
        return NOTHING_STOPS;
    case OPTIONS_WRONG:
        put_line(stderr, "launcher-check: " + why);
        (void)std::fputs(try_help_text, stderr);
        return CANNOT_CHECK;
    default:
        break;
    }
    report found;
    if (!check_game_directory(options, found, why)) {
        put_line(stderr, "launcher-check: " + why);
        return CANNOT_CHECK;
    }
    for (const finding &f : found.findings)
        if (!options.quiet || said_when_quiet(f))
            put_line(stdout, finding_line(f, options.directory));
    put_line(stdout, summary_line(found, target_words(options.held_to) + ", as " +
                                             device_directory(options.at)));
    return exit_status(found);
}
