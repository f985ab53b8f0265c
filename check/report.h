/* What the check found, one line each, and the summary line after them. */
#ifndef REPORT_H
#define REPORT_H

#include <string>
#include <vector>

/* An error is a finding that would stop the game on the target; a warning
   may; a note is a fact for the packager. */
enum level { NOTE, WARNING, ERROR };

struct finding {
    level kind;
    std::string subject; /* the file it is about, as DIR names it */
    std::string text;    /* what it is, then what to do */
};

struct report {
    std::vector<finding> findings;
};

void add(report &to, level kind, const std::string &subject, const std::string &text);

/* "SUBJECT: error: TEXT", its control characters escaped as show_bytes
   escapes them ("\r", "\t", "\x01"). */
std::string finding_line(const finding &found);

/* The counts of each level, then whether anything would stop the game on the
   target that `target` describes ("an ARMv4T processor with ..."). */
std::string summary_line(const report &from, const std::string &target);

/* "1 error", "2 errors" */
std::string counted(long count, const std::string &what);

/* 1 when a finding would stop the game, else 0. */
int exit_status(const report &from);

#endif
