/* Starts the program that "launcher.conf" names, with its output in its log and
   its own library directory, waits for its end and returns the device to its menu. */
#include "architecture.h"
#include "interpreter.h"
#include "launch_settings.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

/* POSIX has the program declare it; C libraries declare it only on request. */
extern char **environ; /* NOLINT(readability-redundant-declaration) */

#ifndef MENU_DIR
#define MENU_DIR "/usr/gp2x"
#endif
#define MENU_PATH MENU_DIR "/gp2xmenu"

enum { EXIT_FAILED = 1 };

enum {
    /* The launcher's own descriptors stay clear of the standard streams, which
       the log takes in the child. */
    FIRST_OWN_DESCRIPTOR = 3,
    /* How far up its ancestors the launcher looks for itself. */
    ANCESTOR_STEPS = 64,
    /* Enough of /proc/PID/stat to hold the command name and the parent's number. */
    PROCESS_STAT_SIZE = 256,
    PROCESS_FILE_SIZE = 32, /* "/proc/", a process number, "/stat" or "/exe" */
    END_LINE_SIZE = 128,
    /* The longest directory the system names, for a message about it. */
    LONG_DIRECTORY_SIZE = 4096
};

static const pid_t no_program = 0;
static const int no_descriptor = -1;

/* The program's environment holds the string itself, so it must not be constant. */
static char library_setting[] = "LD_LIBRARY_PATH=./Corvelane";

/* The byte pair after "Starting" is a no-break space. */
static const char banner_format[] = "[ Starting\xC2\xA0]---{ %s }-----------------------\n";

static const char failed_start[] = "FAILED !\n";
static const char failed_return[] = "Could not execute " MENU_PATH "\n";
static const char this_launcher[] = "it is this launcher itself";
static const char under_itself[] = "Launcher started under itself: nothing is started\n";
static const char own_executable[] = "/proc/self/exe";
/* Where the launcher leaves a message that no program log can hold. */
static const char launcher_log[] = "launcher.log";

/* Signals whose default action would end the launcher before the menu is back.
   The program runs in the launcher's process group, so whatever it sends its
   group reaches the launcher too: the keyboard's interrupt and quit, as
   system() knows, and the hangup, terminate and user signals of a script's
   `trap "kill 0" EXIT`. A write of its own to a stream nobody reads any more,
   or past the file-size limit, must fail, not kill it. All of them are the
   program's to act on, and the launcher holds them off while it runs its own
   code and waits. Faults, the terminal's stop signals, SIGKILL and SIGSTOP are
   left as they are. */
static const int ending_signals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGPIPE, SIGALRM,
                                     SIGTERM,   SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                                     SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
enum { ENDING_SIGNALS = sizeof ending_signals / sizeof ending_signals[0] };

typedef void (*signal_action)(int);

/* How SIGCHLD came, which the launcher changes for its wait and gives back as
   it came. Every other signal it holds off gets back to the program and the
   menu by itself (below). It lives in main's frame, on the waiting launcher's
   own stack page, rather than beside the child's environment table. */
struct received_signals {
    bool child_signal_ignored;
};

/* A file as the system tells files apart. */
struct file_identity {
    dev_t device;
    ino_t inode;
};

/* Sets `number`'s action; `previous`, when given, reads as the default where
   the action could not be had. */
static void set_action(int number, signal_action action, int flags, struct sigaction *previous)
{
    struct sigaction wanted;
    memset(&wanted, 0, sizeof wanted);
    wanted.sa_handler = action;
    wanted.sa_flags = flags;
    sigemptyset(&wanted.sa_mask);
    if (sigaction(number, &wanted, previous) != 0 && previous != NULL)
        previous->sa_handler = SIG_DFL;
}

/* Catches a held-off signal and does nothing with it. While the launcher works
   and waits, that is as good as ignoring it, and the system calls it makes go
   on (SA_RESTART). But a caught signal is set back to its default by the exec
   that starts the program or the menu, as it came: nothing is left to restore,
   and there is no moment between a restore and the exec in which the signal
   could end the launcher. */
static void hold_off(int) {}

/* A signal that came ignored stays ignored, which the exec hands on as it is. */
static void hold_off_signal(int number)
{
    struct sigaction previous;
    set_action(number, hold_off, SA_RESTART, &previous);
    if (previous.sa_handler == SIG_IGN)
        set_action(number, SIG_IGN, 0, NULL);
}

/* SIGCHLD is held at its default while the launcher waits: received ignored,
   it would take the program's exit status away with the program. */
static void hold_signals(received_signals &came)
{
    for (int i = 0; i < ENDING_SIGNALS; ++i)
        hold_off_signal(ending_signals[i]);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
        hold_off_signal(number);
    struct sigaction previous;
    set_action(SIGCHLD, SIG_DFL, 0, &previous);
    came.child_signal_ignored = previous.sa_handler == SIG_IGN;
}

/* Becomes the program at `path`, with no argument but its path and the given
   environment; returns only when that fails, with SIGCHLD held again. */
static void execute(const char *path, char *const *environment, const received_signals &came)
{
    char *arguments[] = {const_cast<char *>(path), NULL};
    if (came.child_signal_ignored)
        set_action(SIGCHLD, SIG_IGN, 0, NULL);
    execve(path, arguments, environment);
    int error = errno;
    if (came.child_signal_ignored)
        set_action(SIGCHLD, SIG_DFL, 0, NULL);
    errno = error;
}

/* Text is written straight to the descriptor: nothing is left in a buffer for a
   replaced process image to lose or for a returning child to write twice. */
static void write_all(int fd, const char *text, size_t length)
{
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

static void put_text(const char *text)
{
    write_all(STDOUT_FILENO, text, strlen(text));
}

/* Where the launcher's own lines go: the log, or its own standard output when
   the log could not be made. */
struct destination {
    int fd;
    bool log;
};

/* Takes back the first `written` bytes of a line that the log had no room for
   whole (a full card, a file-size limit): they end where its offset stands. */
static void take_back(int log, ssize_t written)
{
    off_t end = lseek(log, 0, SEEK_CUR);
    if (end >= written && ftruncate(log, end - written) != 0) {
        /* The part stays; nothing more can be done about a log that will not shrink. */
    }
}

/* Writes a line in one write, so that it lands whole beside what others write
   to the same log. A line the log has no room for leaves no part of itself
   there; elsewhere what is left of it follows. */
static void write_whole_line(const destination &to, const char *line, size_t length)
{
    ssize_t written;
    do
        written = write(to.fd, line, length);
    while (written < 0 && errno == EINTR);
    if (written <= 0 || static_cast<size_t>(written) == length)
        return;
    if (to.log)
        take_back(to.fd, written);
    else
        write_all(to.fd, line + written, length - static_cast<size_t>(written));
}

/* Writes a line that snprintf made; one cut short by its buffer is not written. */
static void write_line(const destination &to, const char *line, int length, size_t size)
{
    if (length > 0 && static_cast<size_t>(length) < size)
        write_whole_line(to, line, static_cast<size_t>(length));
}

static void write_text_line(const destination &to, const char *line)
{
    write_whole_line(to, line, strlen(line));
}

/* Moves a descriptor of the launcher's own above the standard streams, closing
   its source, and marks it to close when a program replaces the process. */
static int own_descriptor(int fd)
{
    if (fd >= 0 && fd < FIRST_OWN_DESCRIPTOR) {
        int moved = fcntl(fd, F_DUPFD, FIRST_OWN_DESCRIPTOR);
        close(fd);
        fd = moved;
    }
    if (fd >= 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        close(fd);
        fd = no_descriptor;
    }
    return fd;
}

static void close_own(int fd)
{
    if (fd >= 0)
        close(fd);
}

/* Leaves `message` where someone at the card finds it when no program log
   holds it (nobody sees the launcher's own output on the device): in
   launcher.log in the current directory, made anew and closed at once. A FIFO
   or a device in its place is left alone. */
static void leave_in_launcher_log(const char *message)
{
    int file = open(launcher_log, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK, 0666);
    if (file < 0)
        return;
    struct stat status;
    if (fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
        const destination to = {file, true};
        write_text_line(to, message);
    }
    close(file);
}

/* Says a message of the launcher's own on its standard output and in
   launcher.log. */
static void say_without_a_log(const char *message)
{
    put_text(message);
    leave_in_launcher_log(message);
}

/* Opens the log for appending, so that no other open of it (a script's
   `>> /dev/stdout`, a helper left from an earlier run) ever writes over what is
   in it. A FIFO is opened without waiting and then refused, as a log that
   cannot be opened: the program's streams must not hang on it. The descriptor
   is the launcher's own, so that the end line goes to the very file the
   program's streams stand on, whatever the program does to its name. Gives
   why in `why` when the log cannot be made. */
static int open_log(const char *log_path, const char *&why)
{
    int log = open(log_path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_NONBLOCK, 0666);
    if (log < 0) {
        why = strerror(errno);
        return no_descriptor;
    }
    struct stat file;
    int flags = fcntl(log, F_GETFL);
    bool known = fstat(log, &file) == 0 && flags >= 0;
    if (known && S_ISFIFO(file.st_mode)) {
        why = "it is a FIFO";
    } else if (known && fcntl(log, F_SETFL, flags & ~O_NONBLOCK) == 0) {
        log = own_descriptor(log);
        why = log < 0 ? strerror(errno) : NULL;
        return log;
    } else {
        why = strerror(errno);
    }
    close(log);
    return no_descriptor;
}

/* Makes the program's log, or says why it cannot be made where someone will
   find it; the program is started all the same. */
static int make_log(const char *log_path)
{
    const char *why = NULL;
    int log = open_log(log_path, why);
    if (log < 0) {
        char message[LOG_PATH_SIZE + REASON_SIZE + 32];
        int length =
            snprintf(message, sizeof message, "Could not make the log %s: %s\n", log_path, why);
        if (length > 0 && static_cast<size_t>(length) < sizeof message)
            say_without_a_log(message);
    }
    return log;
}

/* Stands both standard streams on the log's one open file, so that the
   program's two streams share one offset. Without a log they stay as they
   came; standard input is never touched. */
static void stand_streams_on(int log)
{
    if (log < 0)
        return;
    dup2(log, STDERR_FILENO);
    dup2(log, STDOUT_FILENO);
    close(log);
}

/* Says why the program path could not be formed: the path it would be, read
   anew into a buffer as long as the system's longest, or the system's reason. */
static void write_path_failure(const destination &to, const char *name, path_status status,
                               int error)
{
    char directory[LONG_DIRECTORY_SIZE];
    char line[LONG_DIRECTORY_SIZE + NAME_SIZE + 64];
    int length;
    if (status == PATH_NO_DIRECTORY)
        length = snprintf(line, sizeof line, "Could not read the current directory: %s\n",
                          strerror(error));
    else if (getcwd(directory, sizeof directory) != NULL)
        length = snprintf(line, sizeof line, path_too_long_format, directory, name,
                          static_cast<unsigned>(strlen(directory) + 1 + strlen(name)));
    else
        length = snprintf(line, sizeof line, "Program path is longer than 99 bytes\n");
    write_line(to, line, length, sizeof line);
}

/* Forms the program path, or says in `to` why it cannot be formed. */
static bool form_program_path(const destination &to, const char *name, char *program_path)
{
    path_status status = program_path_for(name, program_path);
    if (status == PATH_FORMED)
        return true;
    write_path_failure(to, name, status, errno);
    write_text_line(to, failed_start);
    return false;
}

static void write_banner(const destination &to, const char *program_path)
{
    char banner[sizeof banner_format + PROGRAM_PATH_SIZE];
    write_line(to, banner, snprintf(banner, sizeof banner, banner_format, program_path),
               sizeof banner);
}

static void write_failed_start(const destination &to, const char *program_path, const char *reason)
{
    write_text_line(to, failed_start);
    char line[PROGRAM_PATH_SIZE + REASON_SIZE + 32];
    write_line(to, line, snprintf(line, sizeof line, failed_start_format, program_path, reason),
               sizeof line);
}

/* Identifies the executable file that a /proc link names. It is opened rather
   than looked up, so that an emulator or valgrind running the launcher gives
   the launcher's file, not its own; a file that cannot be opened (an
   execute-only one) is looked up instead. */
static bool identify_executable(const char *link, file_identity &file)
{
    struct stat status;
    int exe = open(link, O_RDONLY);
    bool known = exe >= 0 ? fstat(exe, &status) == 0 : stat(link, &status) == 0;
    close_own(exe);
    if (!known)
        return false;
    file.device = status.st_dev;
    file.inode = status.st_ino;
    return true;
}

/* Whether `path` names the launcher's own executable file: a program path that
   would start launchers inside launchers without end, or an ancestor's
   /proc/PID/exe. */
static bool is_this_launcher(const char *path, const file_identity *self)
{
    struct stat program;
    if (self == NULL || stat(path, &program) != 0)
        return false;
    return program.st_dev == self->device && program.st_ino == self->inode;
}

/* The parent of process `pid`, from the field after its command name in
   /proc/PID/stat: the name may hold blanks and parentheses, so it ends at the
   last ')'. 0 when it cannot be read. */
static pid_t parent_of(pid_t pid)
{
    char path[PROCESS_FILE_SIZE];
    (void)snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    int stat_file = open(path, O_RDONLY);
    if (stat_file < 0)
        return no_program;
    char line[PROCESS_STAT_SIZE];
    ssize_t got;
    do
        got = read(stat_file, line, sizeof line - 1);
    while (got < 0 && errno == EINTR);
    close(stat_file);
    if (got <= 0)
        return no_program;
    line[got] = '\0';
    const char *after = strrchr(line, ')');
    /* ") S PPID ...": a blank, the state, a blank, then the number. */
    if (after == NULL || after[1] != ' ' || after[2] == '\0' || after[3] != ' ')
        return no_program;
    pid_t parent = 0;
    for (const char *digit = after + 4; *digit >= '0' && *digit <= '9'; ++digit)
        parent = parent * 10 + (*digit - '0');
    return parent;
}

/* Whether one of the launcher's ancestors runs the launcher's own file: then a
   program (a wrapper script that starts the launcher again, say) has started it
   under itself, and it would nest launchers until memory runs out. */
static bool started_under_itself(const file_identity &self)
{
    pid_t ancestor = getppid();
    for (int step = 0; step < ANCESTOR_STEPS && ancestor > 0; ++step) {
        char link[PROCESS_FILE_SIZE];
        (void)snprintf(link, sizeof link, "/proc/%d/exe", static_cast<int>(ancestor));
        if (is_this_launcher(link, &self))
            return true;
        ancestor = parent_of(ancestor);
    }
    return false;
}

static void tell_parent_start_failed(int failure_pipe)
{
    static const char failed = 'F';
    if (failure_pipe >= 0)
        write_all(failure_pipe, &failed, 1);
}

/* Starts the program with its environment; returns only when that fails, with
   why in `reason`. */
static void try_start(const char *program_path, const file_identity *self, char *reason,
                      const received_signals &came)
{
    if (is_this_launcher(program_path, self)) {
        (void)snprintf(reason, REASON_SIZE, "%s", this_launcher);
        return;
    }
    /* Outside the stack, so that the parent, which shares this code's frames
       until the fork, never has the table's pages in its own memory. */
    static char *environment[ENVIRONMENT_SIZE];
    if (!program_environment(environ, library_setting, environment, ENVIRONMENT_SIZE)) {
        failure_reason(program_path, E2BIG, reason);
        return;
    }
    execute(program_path, environment, came);
    failure_reason(program_path, errno, reason);
}

/* A script whose "#!" line ends in a carriage return may still start, and then
   its interpreter fails in words of its own: the log says what it meets. */
static void write_windows_line_end_warning(const destination &to, const char *program_path)
{
    char warning[WARNING_SIZE];
    size_t length = windows_line_end_warning(program_path, warning);
    if (length > 0)
        write_whole_line(to, warning, length);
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
    write_banner(out, program_path);
    write_windows_line_end_warning(out, program_path);
    char reason[REASON_SIZE];
    try_start(program_path, self, reason, came);
    tell_parent_start_failed(failure_pipe);
    write_failed_start(out, program_path, reason);
}

/* When no process can be made for the program, the log says so as it says any
   other failed start. */
static void report_no_process(const char *name, int log, int error)
{
    const destination out = {log >= 0 ? log : STDOUT_FILENO, log >= 0};
    char program_path[PROGRAM_PATH_SIZE];
    if (!form_program_path(out, name, program_path))
        return;
    write_banner(out, program_path);
    char reason[REASON_SIZE];
    failure_reason(program_path, error, reason);
    write_failed_start(out, program_path, reason);
}

/* Waits for the program's own process, not for any other child the launcher
   may have inherited; gives its status, or false when it cannot be had. */
static bool wait_for_end(pid_t program, int &status)
{
    for (;;) {
        if (waitpid(program, &status, 0) == program)
            return true;
        if (errno != EINTR)
            return false;
    }
}

/* Whether the child said that the program could not be started. Every writer of
   the pipe is gone by now, so this never waits. Without the pipe (no descriptor
   was free for it) a failed start cannot be told from the program's end. */
static bool start_failed(int failure_pipe)
{
    if (failure_pipe < 0)
        return false;
    char word;
    ssize_t got;
    do
        got = read(failure_pipe, &word, 1);
    while (got < 0 && errno == EINTR);
    return got == 1;
}

/* Writes into `fact`, of FACT_SIZE bytes, why the program `name` may have met
   an illegal instruction: it is built for a newer processor. The file is read
   only now, after its end, and only for this signal. */
static bool illegal_instruction_cause(const char *name, char *fact)
{
    char program_path[PROGRAM_PATH_SIZE];
    return program_path_for(name, program_path) == PATH_FORMED &&
           illegal_instruction_fact(program_path, fact);
}

/* Ends the log with how the program `name` ended, through the launcher's own
   open file of it: the line follows whatever is in it, in the file the
   program's streams stood on, whatever became of its name. */
static void write_end_line(int log, const char *name, int status)
{
    char line[END_LINE_SIZE + FACT_SIZE];
    char fact[FACT_SIZE];
    int length;
    if (!WIFSIGNALED(status))
        length =
            snprintf(line, sizeof line, "Program ended with exit status %d\n", WEXITSTATUS(status));
    else if (WTERMSIG(status) == SIGILL && illegal_instruction_cause(name, fact))
        length = snprintf(line, sizeof line, "Program ended by signal %d (%s); %s\n",
                          WTERMSIG(status), strsignal(WTERMSIG(status)), fact);
    else
        length = snprintf(line, sizeof line, "Program ended by signal %d (%s)\n", WTERMSIG(status),
                          strsignal(WTERMSIG(status)));
    const destination to = {log, true};
    write_line(to, line, length, sizeof line);
}

/* The parent's side: returns only when the device menu could not be started. */
static void return_to_menu(pid_t program, const char *name, int log, int failure_pipe,
                           const received_signals &came)
{
    int status = 0;
    if (program > 0 && wait_for_end(program, status) && log >= 0 && !start_failed(failure_pipe))
        write_end_line(log, name, status);
    close_own(failure_pipe);
    close_own(log);
    /* The device is commonly switched off at its menu: the log and whatever the
       program saved must be on the card by then. */
    sync();
    if (chdir(MENU_DIR) != 0) {
        /* The menu is still started by its absolute path. */
    }
    execute(MENU_PATH, environ, came);
    put_text(failed_return);
}

int main()
{
    char name[NAME_SIZE];
    char log_path[LOG_PATH_SIZE];

    received_signals came;
    hold_signals(came);
    /* Where /proc is not mounted the launcher cannot know its own file, and
       neither of the checks that need it is made. */
    file_identity launcher;
    const file_identity *self = identify_executable(own_executable, launcher) ? &launcher : NULL;
    if (self != NULL && started_under_itself(*self)) {
        put_text(under_itself);
        return EXIT_FAILED;
    }
    name_status status = read_program_name(name);
    if (status != NAME_READ) {
        say_without_a_log(name_status_message(status));
        return_to_menu(no_program, NULL, no_descriptor, no_descriptor, came);
        return EXIT_FAILED;
    }
    log_path_for(name, log_path);
    int log = make_log(log_path);

    /* Without the pipe the program still starts and its end is still logged. */
    int failures[2] = {no_descriptor, no_descriptor};
    if (pipe(failures) == 0) {
        failures[0] = own_descriptor(failures[0]);
        failures[1] = own_descriptor(failures[1]);
    }
    pid_t program = fork();
    if (program == 0) {
        close_own(failures[0]);
        start_program(name, log, failures[1], self, came);
        return EXIT_FAILED;
    }
    if (program < 0)
        report_no_process(name, log, errno);
    close_own(failures[1]);
    return_to_menu(program, name, log, failures[0], came);
    return EXIT_FAILED;
}
