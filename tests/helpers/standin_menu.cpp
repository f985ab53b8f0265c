// Stands in for the device menu: writes what it received to its standard output,
// which is the launcher's own, or to the file MENU_REPORT names. With PROBE_MARK
// set it also tells whether the program had finished (created that file) first.
// MENU_STARTED=PATH has it create PATH first of all; MENU_ENVIRONMENT=PATH has it
// write its environment there, each entry ended by a zero byte. MENU_WAITS_FOR=
// PATH has it wait, at most a minute, until PATH exists before it reports; a
// signal that ends it meanwhile leaves no report. MENU_STARTS has
// it run that command once (words split at blanks: a launcher, after the runner
// that runs it if any) in the directory MENU_STARTS_IN, and wait for it before
// it reports, as the device menu starts a game.
#include "process_report.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs `command` from `dir`, without these settings, so that the menu the
// launcher becomes starts nothing more.
void start_launcher(const std::string &command, const std::string &dir)
{
    unsetenv("MENU_STARTS");
    unsetenv("MENU_STARTS_IN");
    std::vector<std::string> words;
    std::istringstream in(command);
    for (std::string word; in >> word;)
        words.push_back(word);
    std::vector<char *> argv;
    argv.reserve(words.size() + 1);
    for (auto &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t launcher = fork();
    if (launcher == 0) {
        if (chdir(dir.c_str()) == 0)
            execv(argv[0], argv.data());
        _exit(127);
    }
    waitpid(launcher, nullptr, 0);
}

// Waits until `path` exists, or a minute has passed.
void wait_for(const char *path)
{
    for (int tries = 0; tries < 60000 && access(path, F_OK) != 0; ++tries) {
        timespec pause{0, 1000000L};
        nanosleep(&pause, nullptr);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (const char *started = std::getenv("MENU_STARTED"))
        close(open(started, O_WRONLY | O_CREAT, 0644));
    if (const char *path = std::getenv("MENU_WAITS_FOR"))
        wait_for(path);
    std::string report = "menu\n" + process_report(argc, argv);
    if (const char *mark = std::getenv("PROBE_MARK"))
        report += std::string("mark=") + (access(mark, F_OK) == 0 ? "present" : "absent") + "\n";
    if (const char *path = std::getenv("MENU_ENVIRONMENT"))
        write_environment(path);
    if (const char *launcher = std::getenv("MENU_STARTS")) {
        const char *dir = std::getenv("MENU_STARTS_IN");
        start_launcher(launcher, dir ? dir : ".");
    }
    int out = 1;
    if (const char *file = std::getenv("MENU_REPORT"))
        out = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    write_all(out, report);
    return 0;
}
