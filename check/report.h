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
    std::string subject; /* the file it is about, below DIR */
    std::string text;    /* what it is, then what to do */
};

struct report {
    std::vector<finding> findings;
};

void add(report &to, level kind, const std::string &subject, const std::string &text);

/* "DIR/SUBJECT: error: TEXT", the file named as the directory `directory`
   names it, as a compiler names a file, so that an editor finds it; its
   control characters escaped as show_bytes escapes them ("\r", "\t",
   "\x01"). */
std::string finding_line(const finding &found, const std::string &directory);

/* Whether the finding is said where only the errors and warnings are. */
bool said_when_quiet(const finding &found);

/* The counts of each level, then whether anything would stop the game on the
   target that `target` describes ("an ARMv4T processor with ..."). */
std::string summary_line(const report &from, const std::string &target);

/* "1 error", "2 errors" */
std::string counted(long count, const std::string &what);

/* 1 when a finding would stop the game, else 0. */
int exit_status(const report &from);

#endif
