#include "report.h"

#include "shown_bytes.h"

#include <algorithm>

namespace {

const char *const level_names[] = {"note", "warning", "error"};

/* A finding is one line of text: a control character in a name it quotes (a
   file name, a loader's path) is shown escaped, as the launcher shows it in
   its log, so that the two say the same. */
std::string escaped(const std::string &text)
{
    std::string shown(SHOWN_BYTE_SIZE * text.size() + 1, '\0');
    shown.resize(show_bytes(text.data(), text.size(), shown.data()));
    return shown;
}

long count_of(const report &from, level kind)
{
    return std::count_if(from.findings.begin(), from.findings.end(),
                         [kind](const finding &f) { return f.kind == kind; });
}

} // namespace

std::string counted(long count, const std::string &what)
{
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

void add(report &to, level kind, const std::string &subject, const std::string &text)
{
    to.findings.push_back({kind, subject, text});
}

std::string finding_line(const finding &found, const std::string &directory)
{
    std::string file = directory.empty() || directory.back() == '/' ? directory : directory + "/";
    return escaped(file + found.subject + ": " + level_names[found.kind] + ": " + found.text);
}

bool said_when_quiet(const finding &found)
{
    return found.kind != NOTE;
}

std::string summary_line(const report &from, const std::string &target)
{
    long errors = count_of(from, ERROR);
    return escaped(
        "launcher-check: " + counted(errors, "error") + ", " +
        counted(count_of(from, WARNING), "warning") + ", " + counted(count_of(from, NOTE), "note") +
        ": " +
        (errors > 0 ? "the game would not run on " : "nothing found that would stop the game on ") +
        target);
}

int exit_status(const report &from)
{
    return count_of(from, ERROR) > 0 ? 1 : 0;
}
