/* Starts the program that "launcher.conf" names, with its output in its log and
   its own library directory, waits for its end and returns the device to its
   menu: the road of one run. */
#include "architecture.h"
#include "cut_short.h"
#include "function_attributes.h"
#include "held_signals.h"
#include "launch_settings.h"
#include "launcher_version.h"
#include "log_lines.h"
#include "nesting.h"
#include "program_group.h"
#include "shown_bytes.h"
#include "start_failure.h"
#include "system_calls.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

/* POSIX has the program declare it; C libraries declare it only on request. */
extern char **environ; /* NOLINT(readability-redundant-declaration) */

#ifndef MENU_DIR
#define MENU_DIR "/usr/gp2x"
#endif
#define MENU_PATH MENU_DIR "/gp2xmenu"

/* Which launcher a card holds: `strings launcher.gpe` finds its version. It
   lies in the file's .comment section, which is never loaded, so it costs the
   running launcher no memory. */
asm(".ident \"launcher version " LAUNCHER_VERSION "\"");

enum { EXIT_FAILED = 1 };

enum {
    END_LINE_SIZE = 128,
    /* Entries of the program's environment that most launches need, its
       closing null included; a larger one takes the table of
       ENVIRONMENT_SIZE. */
    SMALL_ENVIRONMENT_SIZE = 64,
    /* The longest directory the system names, for a message about it. */
    LONG_DIRECTORY_SIZE = 4096,
    SETTINGS_LINE_SIZE = 64
};

/* The reason a start failed, each byte of the program's file shown in up to
   four, is kept outside the stack, as are the other long lines of a failed
   start: on the stack they would push the calls below them onto pages of
   their own, which the child, running on the parent's stack, would leave in
   the waiting parent's memory. Only a failed start writes them. */
static char start_failure_reason[REASON_SIZE];

static const pid_t no_program = 0;
static const int no_descriptor = -1;

/* The program's environment holds the string itself, as a table of char
   pointers does; nothing writes to it. It stays constant all the same, so that
   the card binary has no initialised data, whose segment would take up a page
   boundary's padding in the file. */
static const char library_setting[] = "LD_LIBRARY_PATH=./Corvelane";

static const char failed_start[] = "FAILED !\n";
static const char failed_return[] = "Could not execute " MENU_PATH "\n";
static const char under_itself[] = "Launcher started under itself: nothing is started\n";

/* Stands both standard streams on the log's one open file, so that the
   program's two streams share one offset. Without a log they stay as they
   came; standard input is never touched. */
static void stand_streams_on(int log)
{
    if (log < 0)
        return;
    dup2(log, STDERR_FILENO);
    dup2(log, STDOUT_FILENO);
    close_quietly(log);
}

/* Says why the program path could not be formed: the path it would be, read
   anew into a buffer as long as the system's longest and shown as show_bytes
   shows it, or the system's reason. Only a failed start writes the buffers,
   outside the stack. */
static void RARELY_RUN say_path_failure(const destination &to, const char *name, path_status status,
                                        int error)
{
    static char path[LONG_DIRECTORY_SIZE + NAME_SIZE];
    static char shown[SHOWN_BYTE_SIZE * sizeof path];
    static char line[sizeof shown + 128];
    if (status == PATH_NO_DIRECTORY) {
        say(to, line, sizeof line, "Could not read the current directory: %s\n", strerror(error));
    } else if (getcwd(path, LONG_DIRECTORY_SIZE) != NULL) {
        /* A name of at most 255 bytes fits after a directory that fits. */
        size_t directory = strlen(path);
        path[directory] = '/';
        memcpy(path + directory + 1, name, strlen(name) + 1);
        say(to, line, sizeof line, path_too_long_format, path_too_long, shown_text(path, shown),
            static_cast<unsigned>(strlen(path)), shorter_path);
    } else {
        say(to, line, sizeof line, "%s%s", path_too_long, shorter_path);
    }
}

/* Forms the program path, or says in `to` why it cannot be formed. */
static bool form_program_path(const destination &to, const char *name, char *program_path)
{
    path_status status = program_path_for(name, program_path);
    if (status == PATH_FORMED)
        return true;
    say_path_failure(to, name, status, errno);
    write_line(to, failed_start, sizeof failed_start - 1);
    return false;
}

/* The path is shown as show_bytes shows it. */
static void RARELY_RUN say_failed_start(const destination &to, const char *program_path,
                                        const char *reason)
{
    write_line(to, failed_start, sizeof failed_start - 1);
    static char shown[SHOWN_PATH_SIZE];
    static char line[SHOWN_PATH_SIZE + REASON_SIZE + 32];
    say(to, line, sizeof line, failed_start_format, shown_text(program_path, shown), reason);
}

/* A script whose "#!" line ends in a carriage return may still start, and then
   its interpreter fails in words of its own: the log says what it meets. */
static void say_windows_line_end_warning(const destination &to, const char *program_path)
{
    /* Written only when there is a warning. */
    static char warning[WARNING_SIZE];
    size_t length = windows_line_end_warning(program_path, warning);
    if (length > 0)
        write_line(to, warning, length);
}

static void RARELY_RUN tell_parent_start_failed(int failure_pipe)
{
    static const char failed = 'F';
    if (failure_pipe >= 0)
        write_all(failure_pipe, &failed, 1);
}

/* Starts the program with its environment; returns only when that fails, with
   why in `reason`. */
static void try_start(const char *name, const char *program_path, const file_identity *self,
                      char *reason, const received_signals &came)
{
    if (is_this_launcher(program_path, self)) {
        (void)snprintf(reason, REASON_SIZE, "%s", launcher_itself);
        return;
    }
    /* Most environments fit the small table, in the child's own frame, on
       stack pages that the parent has written already. What the child writes
       lands in the parent's memory, which the parent holds while it waits: the
       large table's static pages are written only for an environment of many
       entries. */
    char *small[SMALL_ENVIRONMENT_SIZE];
    static char *large[ENVIRONMENT_SIZE];
    size_t received = 0;
    while (environ[received] != NULL)
        ++received;
    bool fits_small = received < SMALL_ENVIRONMENT_SIZE - 1;
    char **environment = fits_small ? small : large;
    if (!program_environment(environ, const_cast<char *>(library_setting), environment,
                             fits_small ? sizeof small / sizeof *small
                                        : sizeof large / sizeof *large)) {
        failure_reason(program_path, E2BIG, reason);
        return;
    }
    execute(program_path, environment, came);
    failure_reason(program_path, errno, reason, name);
}

/* The child's side: returns only when the program could not be started, after
   telling the parent so through `failure_pipe`, which closes unwritten when the
   program replaces the child. */
static void start_program(const char *name, int log, int failure_pipe, const file_identity *self,
                          const received_signals &came)
{
    const destination out = {STDOUT_FILENO, log >= 0};
    stand_streams_on(log);
    char program_path[PROGRAM_PATH_SIZE];
    if (!form_program_path(out, name, program_path)) {
        tell_parent_start_failed(failure_pipe);
        return;
    }
    say_banner(out, program_path);
    say_windows_line_end_warning(out, program_path);
    try_start(name, program_path, self, start_failure_reason, came);
    tell_parent_start_failed(failure_pipe);
    say_failed_start(out, program_path, start_failure_reason);
}

/* The child's whole life, in a function of its own so that it never returns
   into main, whose frame it shares with the parent: the child is made by
   vfork, and runs in the parent's memory, on the parent's stack below main's
   frame, while the parent waits for it to start the program or end. Its
   descriptors and signal actions are its own. What it writes to memory (errno,
   the environment table, the lines of a failed start) the parent never reads.
   It ends in _exit, which flushes nothing and runs nothing of the parent's. */
static void NOT_INLINED NEVER_RETURNS be_the_child(const char *name, int log, const int failures[2],
                                                   const file_identity *self,
                                                   const received_signals &came,
                                                   const terminal &found)
{
    enter_own_group(found);
    close_quietly(failures[0]);
    start_program(name, log, failures[1], self, came);
    _exit(EXIT_FAILED);
}

/* When no process can be made for the program, the log says so as it says any
   other failed start. */
static void RARELY_RUN report_no_process(const char *name, int log, int error)
{
    const destination out = {log >= 0 ? log : STDOUT_FILENO, log >= 0};
    char program_path[PROGRAM_PATH_SIZE];
    if (!form_program_path(out, name, program_path))
        return;
    say_banner(out, program_path);
    failure_reason(program_path, error, start_failure_reason);
    say_failed_start(out, program_path, start_failure_reason);
}

/* Whether the child said that the program could not be started. The read
   ends once the child has started the program, whose exec closes the pipe
   unwritten, or has written it: with the launcher's vfork the parent runs on
   only then anyway, but a vfork that forks (an emulator's, qemu-user's) lets
   it run on at once, and nothing may be passed on to the program's group
   before the program runs in it. Without the pipe (no descriptor was free for
   it) a failed start cannot be told from the program's end. */
static bool start_failed(int failure_pipe)
{
    char word;
    return failure_pipe >= 0 && read_once(failure_pipe, &word, 1) == 1;
}

/* Every fact of the end line fits its buffer. */
typedef char
    end_facts_fit[static_cast<int>(FACT_SIZE) >= static_cast<int>(CUT_SHORT_FACT_SIZE) ? 1 : -1];

/* Writes into `fact`, of FACT_SIZE bytes, what the file of the program `name`
   tells of its end by the signal in `status`: for any signal, that it is cut
   short, as a kernel runs a copy whose segments lie past its end until it
   touches what is missing; for an illegal instruction, that it is built for a
   newer processor or ABI. The file is read only now, after its end, and only
   for a signal. */
static bool RARELY_RUN signal_end_fact(const char *name, int status, char *fact)
{
    char program_path[PROGRAM_PATH_SIZE];
    if (program_path_for(name, program_path) != PATH_FORMED)
        return false;
    return cut_short_fact_of(program_path, fact) ||
           (ended_by_illegal_instruction(status) && illegal_instruction_fact(program_path, fact));
}

/* Ends the log with how the program `name` ended, through the launcher's own
   open file of it: the line goes at the end of whatever is in it, in the file
   the program's streams stood on, whatever became of its name or of its
   appending. */
static void say_end_line(int log, const char *name, int status)
{
    const destination to = {log, true};
    append_again(log);
    char line[END_LINE_SIZE + FACT_SIZE];
    char fact[FACT_SIZE];
    int number = WTERMSIG(status);
    if (!WIFSIGNALED(status))
        say(to, line, sizeof line, exit_end_format, WEXITSTATUS(status));
    else if (signal_end_fact(name, status, fact))
        say(to, line, sizeof line, signal_fact_end_format, number, strsignal(number), fact);
    else
        say(to, line, sizeof line, signal_end_format, number, strsignal(number));
}

/* The parent's side: returns only when the device menu could not be started. */
static void return_to_menu(pid_t program, const char *name, int log, int failure_pipe,
                           const received_signals &came, terminal &found)
{
    bool failed = program > 0 && start_failed(failure_pipe);
    close_quietly(failure_pipe);
    int status = 0;
    bool ended = program > 0 && wait_for_program(program, status, came, found);
    take_terminal_back(found);
    if (ended && log >= 0 && !failed)
        say_end_line(log, name, status);
    close_quietly(log);
    /* The device is commonly switched off at its menu: the log and whatever the
       program saved must be on the card by then. */
    sync();
    /* Where the directory is missing, the menu is still started by its absolute
       path. */
    change_directory(MENU_DIR);
    execute(MENU_PATH, environ, came);
    say_on_own_output(failed_return);
}

int main()
{
    char name[NAME_SIZE];
    char log_path[LOG_PATH_SIZE];

    received_signals came;
    hold_signals(came);
    file_identity launcher;
    const file_identity *self = identify_this_launcher(launcher) ? &launcher : NULL;
    if (self != NULL && started_under_itself(*self)) {
        say_on_own_output(under_itself);
        return EXIT_FAILED;
    }
    name_status status = read_program_name(name);
    if (status != NAME_READ) {
        char line[SETTINGS_LINE_SIZE];
        say_without_a_log(line, sizeof line, "%s", name_failure_line(status));
        terminal none = {no_descriptor, false, getpgrp()};
        return_to_menu(no_program, NULL, no_descriptor, no_descriptor, came, none);
        return EXIT_FAILED;
    }
    log_path_for(name, log_path);
    int log = make_log(name, log_path);

    /* Without the pipe the program still starts and its end is still logged. */
    int failures[2] = {no_descriptor, no_descriptor};
    if (pipe(failures) == 0) {
        failures[0] = own_descriptor(failures[0]);
        failures[1] = own_descriptor(failures[1]);
    }
    terminal found;
    find_terminal(found);
    /* A copy of the parent would only be torn down again by the exec. The
       analyser's advice, posix_spawn, can neither hand the child the terminal
       nor write the banner and a failed start's reason in the log, and the
       card's runtime has none. The child calls only be_the_child, which ends
       in the exec or in _exit. */
    // cppcheck-suppress vforkCalled
    pid_t program = vfork(); // NOLINT(clang-analyzer-security.insecureAPI.vfork)
    if (program == 0)
        // NOLINTNEXTLINE(clang-analyzer-unix.Vfork)
        be_the_child(name, log, failures, self, came, found);
    if (program > 0)
        set_program_group(program);
    else
        report_no_process(name, log, errno);
    close_quietly(failures[1]);
    return_to_menu(program, name, log, failures[0], came, found);
    return EXIT_FAILED;
}
