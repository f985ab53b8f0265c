/* Starts the program that "launcher.conf" names, with its output in its log and
   its own library directory, waits for its end and returns the device to its menu. */
#include "launch_settings.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef MENU_DIR
#define MENU_DIR "/usr/gp2x"
#endif
#define MENU_PATH MENU_DIR "/gp2xmenu"

enum { EXIT_FAILED = 1 };

static const pid_t no_program = 0;

/* putenv keeps the string itself in the environment, so it must not be constant. */
static char library_setting[] = "LD_LIBRARY_PATH=./Corvelane";

/* The byte pair after "Starting" is a no-break space. */
static const char banner_format[] = "[ Starting\xC2\xA0]---{ %s }-----------------------\n";

static const char failed_start[] = "FAILED !\n";
static const char failed_return[] = "Could not execute " MENU_PATH "\n";

/* Signals that must not end the launcher before the menu is back. As system()
   does, it ignores the keyboard's interrupt and quit, which reach the whole
   process group: they are the program's to act on. And a write of its own to a
   stream nobody reads any more must fail, not kill it. The program and the menu
   get all three as the launcher received them. */
static const int held_signals[] = {SIGINT, SIGQUIT, SIGPIPE};
enum { HELD_SIGNALS = sizeof held_signals / sizeof held_signals[0] };
static struct sigaction received[HELD_SIGNALS];

static void ignore_held_signals()
{
    struct sigaction ignore;
    memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int i = 0; i < HELD_SIGNALS; ++i)
        sigaction(held_signals[i], &ignore, &received[i]);
}

static void restore_held_signals()
{
    for (int i = 0; i < HELD_SIGNALS; ++i)
        sigaction(held_signals[i], &received[i], NULL);
}

/* Becomes the program at `path`, with no argument but its path; returns only when
   that fails, with the held signals held again. */
static void execute(const char *path)
{
    restore_held_signals();
    execl(path, path, static_cast<char *>(0));
    ignore_held_signals();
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

/* Opens the log once and stands both standard streams on that one open file, so
   that the program's two streams share one offset and never overwrite each other.
   A log that cannot be opened leaves the streams as they came. */
static void point_streams_at(const char *log_path)
{
    int log = open(log_path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (log < 0)
        return;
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
    int length = snprintf(banner, sizeof banner, banner_format, program_path);
    if (length > 0 && static_cast<size_t>(length) < sizeof banner)
        write_all(STDOUT_FILENO, banner, static_cast<size_t>(length));
}

/* The child's side: returns only when the program could not be started. */
static void start_program(const char *name, const char *log_path)
{
    point_streams_at(log_path);

    char program_path[PROGRAM_PATH_SIZE];
    path_status status = program_path_for(name, program_path);
    if (status != PATH_FORMED) {
        put_text(path_failure(status));
        put_text(failed_start);
        return;
    }
    write_banner(program_path);
    if (putenv(library_setting) == 0)
        execute(program_path);
    put_text(failed_start);
}

static void wait_for_end(pid_t program)
{
    int status;
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
}

/* The parent's side: returns only when the device menu could not be started. */
static void return_to_menu(pid_t program)
{
    if (program > 0)
        wait_for_end(program);
    /* The device is commonly switched off at its menu: the log and whatever the
       program saved must be on the card by then. */
    sync();
    if (chdir(MENU_DIR) != 0) {
        /* The menu is still started by its absolute path. */
    }
    execute(MENU_PATH);
    put_text(failed_return);
}

int main()
{
    char name[NAME_SIZE];
    char log_path[LOG_PATH_SIZE];

    ignore_held_signals();
    name_status status = read_program_name(name);
    if (status != NAME_READ) {
        put_text(settings_failure(status));
        return_to_menu(no_program);
        return EXIT_FAILED;
    }
    log_path_for(name, log_path);

    pid_t program = fork();
    if (program == 0)
        start_program(name, log_path);
    else
        return_to_menu(program);
    return EXIT_FAILED;
}
