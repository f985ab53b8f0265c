/* Starts the program that "launcher.conf" names, with its output in its log and
   its own library directory, waits for its end and returns the device to its menu. */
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

/* The launcher's own descriptors stay clear of the standard streams, which the
   log takes in the child. */
enum { FIRST_OWN_DESCRIPTOR = 3 };

static const pid_t no_program = 0;
static const int no_descriptor = -1;

/* The program's environment holds the string itself, so it must not be constant. */
static char library_setting[] = "LD_LIBRARY_PATH=./Corvelane";

/* The byte pair after "Starting" is a no-break space. */
static const char banner_format[] = "[ Starting\xC2\xA0]---{ %s }-----------------------\n";

static const char failed_start[] = "FAILED !\n";
static const char failed_return[] = "Could not execute " MENU_PATH "\n";
static const char this_launcher[] = "it is this launcher itself";
static const char own_executable[] = "/proc/self/exe";

/* Signals that must not end the launcher before the menu is back, nor keep it
   from the program's status. As system() does, it ignores the keyboard's
   interrupt and quit, which reach the whole process group: they are the
   program's to act on. A write of its own to a stream nobody reads any more, or
   past the file-size limit, must fail, not kill it. And a SIGCHLD received
   ignored would take the program's exit status away with the program. The
   program and the menu get all five as the launcher received them. */
struct held_signal {
    int number;
    void (*action)(int);
};
static const held_signal held_signals[] = {{SIGINT, SIG_IGN},
                                           {SIGQUIT, SIG_IGN},
                                           {SIGPIPE, SIG_IGN},
                                           {SIGXFSZ, SIG_IGN},
                                           {SIGCHLD, SIG_DFL}};
enum { HELD_SIGNALS = sizeof held_signals / sizeof held_signals[0] };
static struct sigaction received[HELD_SIGNALS];

/* What the child tells the parent through a pipe that closes when the program
   replaces the child: which log it made, and that the program is being started.
   After a failed start it says so again, with `started` false. */
struct start_news {
    dev_t log_device;
    ino_t log_inode;
    bool log_made;
    bool started;
};

static void hold_signals()
{
    for (int i = 0; i < HELD_SIGNALS; ++i) {
        struct sigaction held;
        memset(&held, 0, sizeof held);
        held.sa_handler = held_signals[i].action;
        sigemptyset(&held.sa_mask);
        sigaction(held_signals[i].number, &held, &received[i]);
    }
}

static void restore_signals()
{
    for (int i = 0; i < HELD_SIGNALS; ++i)
        sigaction(held_signals[i].number, &received[i], NULL);
}

/* Becomes the program at `path`, with no argument but its path and the given
   environment; returns only when that fails, with the signals held again. */
static void execute(const char *path, char *const *environment)
{
    char *arguments[] = {const_cast<char *>(path), NULL};
    restore_signals();
    execve(path, arguments, environment);
    int error = errno;
    hold_signals();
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

/* Writes a line that snprintf made in one write, so that it lands whole beside
   what others write to the same log; a line cut short is not written. */
static void write_line(int fd, const char *line, int length, size_t size)
{
    if (length > 0 && static_cast<size_t>(length) < size)
        write_all(fd, line, static_cast<size_t>(length));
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

static const char *settings_failure(name_status status)
{
    switch (status) {
    case NAME_MISSING:
        return "No program name in launcher.conf\n";
    case NAME_TOO_LONG:
        return "Program name in launcher.conf is longer than 255 bytes\n";
    case NAME_HAS_ZERO:
        return "Program name in launcher.conf holds a zero byte\n";
    default:
        return "Could not read launcher.conf\n";
    }
}

static const char *path_failure(path_status status)
{
    if (status == PATH_TOO_LONG)
        return "Program path is longer than 99 bytes\n";
    return "Could not read the current directory\n";
}

/* Opens the log for appending, so that no other open of it (a script's
   `>> /dev/stdout`, a helper left from an earlier run) ever writes over what is
   in it. A FIFO is opened without waiting and then refused, as a log that
   cannot be opened: the program's streams must not hang on it. */
static int open_log(const char *log_path, struct stat &file)
{
    int log = open(log_path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_NONBLOCK, 0666);
    if (log < 0)
        return no_descriptor;
    int flags = fcntl(log, F_GETFL);
    if (fstat(log, &file) != 0 || S_ISFIFO(file.st_mode) || flags < 0 ||
        fcntl(log, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(log);
        return no_descriptor;
    }
    return log;
}

/* Opens the log once and stands both standard streams on that one open file, so
   that the program's two streams share one offset. A log that cannot be opened
   leaves the streams as they came. Tells in `news` which file the log is. */
static void point_streams_at(const char *log_path, start_news &news)
{
    struct stat file;
    int log = open_log(log_path, file);
    if (log < 0)
        return;
    news.log_made = true;
    news.log_device = file.st_dev;
    news.log_inode = file.st_ino;
    dup2(log, STDERR_FILENO);
    dup2(log, STDOUT_FILENO);
    /* A launcher started with a standard stream closed may have the log open on
       it: it stays on standard output or error, and standard input is left
       closed, as it came. */
    if (log != STDOUT_FILENO && log != STDERR_FILENO)
        close(log);
}

static void write_banner(const char *program_path)
{
    char banner[sizeof banner_format + PROGRAM_PATH_SIZE];
    write_line(STDOUT_FILENO, banner, snprintf(banner, sizeof banner, banner_format, program_path),
               sizeof banner);
}

static void tell_parent(int news_pipe, const start_news &news)
{
    if (news_pipe >= 0)
        write_all(news_pipe, reinterpret_cast<const char *>(&news), sizeof news);
}

/* Whether `path` names the launcher's own executable file, which would start
   launchers inside launchers without end. Where /proc is not mounted this cannot
   be told, and the start goes on. */
static bool is_this_launcher(const char *path)
{
    struct stat program, self;
    if (stat(path, &program) != 0)
        return false;
    /* Opened rather than looked up, so that an emulator or valgrind running the
       launcher gives the launcher's file, not its own. */
    int exe = open(own_executable, O_RDONLY);
    bool known = exe >= 0 ? fstat(exe, &self) == 0 : stat(own_executable, &self) == 0;
    if (exe >= 0)
        close(exe);
    return known && self.st_dev == program.st_dev && self.st_ino == program.st_ino;
}

/* Starts the program with its environment; returns only when that fails, with
   why in `reason`. */
static void try_start(const char *program_path, int news_pipe, start_news &news, char *reason)
{
    if (is_this_launcher(program_path)) {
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
    news.started = true;
    tell_parent(news_pipe, news);
    execute(program_path, environment);
    int error = errno;
    news.started = false;
    tell_parent(news_pipe, news);
    failure_reason(program_path, error, reason);
}

/* The child's side: returns only when the program could not be started. */
static void start_program(const char *name, const char *log_path, int news_pipe)
{
    start_news news;
    memset(&news, 0, sizeof news);
    point_streams_at(log_path, news);

    char program_path[PROGRAM_PATH_SIZE];
    path_status status = program_path_for(name, program_path);
    if (status != PATH_FORMED) {
        put_text(path_failure(status));
        put_text(failed_start);
        return;
    }
    write_banner(program_path);
    char reason[REASON_SIZE];
    try_start(program_path, news_pipe, news, reason);
    put_text(failed_start);
    char line[PROGRAM_PATH_SIZE + REASON_SIZE + 32];
    write_line(STDOUT_FILENO, line,
               snprintf(line, sizeof line, "Could not start %s: %s\n", program_path, reason),
               sizeof line);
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

/* The last word the child sent before the program replaced it or it ended. All
   writers of the pipe are gone by now, so this never waits. */
static start_news read_news(int news_pipe)
{
    start_news last, news;
    memset(&last, 0, sizeof last);
    for (;;) {
        ssize_t got = read(news_pipe, &news, sizeof news);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != static_cast<ssize_t>(sizeof news))
            return last;
        last = news;
    }
}

/* Ends the log with how the program ended. The log is opened anew for
   appending, so the line follows whatever is in it, and only if it is still the
   file the child made. */
static void write_end_line(const char *log_path, const start_news &news, int status)
{
    int log = open(log_path, O_WRONLY | O_APPEND | O_NONBLOCK);
    if (log < 0)
        return;
    struct stat file;
    if (fstat(log, &file) == 0 && file.st_dev == news.log_device && file.st_ino == news.log_inode) {
        char line[128];
        int length = WIFSIGNALED(status)
                         ? snprintf(line, sizeof line, "Program ended by signal %d (%s)\n",
                                    WTERMSIG(status), strsignal(WTERMSIG(status)))
                         : snprintf(line, sizeof line, "Program ended with exit status %d\n",
                                    WEXITSTATUS(status));
        write_line(log, line, length, sizeof line);
    }
    close(log);
}

/* The parent's side: returns only when the device menu could not be started. */
static void return_to_menu(pid_t program, const char *log_path, int news_pipe)
{
    int status = 0;
    if (program > 0 && wait_for_end(program, status)) {
        start_news news = read_news(news_pipe);
        if (news.started && news.log_made)
            write_end_line(log_path, news, status);
    }
    if (news_pipe >= 0)
        close(news_pipe);
    /* The device is commonly switched off at its menu: the log and whatever the
       program saved must be on the card by then. */
    sync();
    if (chdir(MENU_DIR) != 0) {
        /* The menu is still started by its absolute path. */
    }
    execute(MENU_PATH, environ);
    put_text(failed_return);
}

int main()
{
    char name[NAME_SIZE];
    char log_path[LOG_PATH_SIZE];

    hold_signals();
    name_status status = read_program_name(name);
    if (status != NAME_READ) {
        put_text(settings_failure(status));
        return_to_menu(no_program, log_path, no_descriptor);
        return EXIT_FAILED;
    }
    log_path_for(name, log_path);

    /* Without the pipe the program still starts; only its end goes unlogged. */
    int news[2] = {no_descriptor, no_descriptor};
    if (pipe(news) == 0) {
        news[0] = own_descriptor(news[0]);
        news[1] = own_descriptor(news[1]);
    }
    pid_t program = fork();
    if (program == 0) {
        close(news[0]);
        start_program(name, log_path, news[1]);
    } else {
        close(news[1]);
        return_to_menu(program, log_path, news[0]);
    }
    return EXIT_FAILED;
}
