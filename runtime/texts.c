/* The error and signal texts, as glibc words them, so that the launcher's log
   reads the same on the card as on a host. */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>

/* The errors that the calls whose failures the launcher reports (execve,
   open, fstat, fcntl, getcwd, fork) can give, on any file system: any other
   number is named by its number. Each number and its text stand together in
   one list, from which a table of the numbers and one string of the texts,
   each ended by its zero, are made: the card binary has no room for a pointer
   to each text. */
#define ERROR_TEXTS(X)                                                                             \
    X(0, "Success")                                                                                \
    X(EPERM, "Operation not permitted")                                                            \
    X(ENOENT, "No such file or directory")                                                         \
    X(EINTR, "Interrupted system call")                                                            \
    X(EIO, "Input/output error")                                                                   \
    X(ENXIO, "No such device or address")                                                          \
    X(E2BIG, "Argument list too long")                                                             \
    X(ENOEXEC, "Exec format error")                                                                \
    X(EBADF, "Bad file descriptor")                                                                \
    X(EAGAIN, "Resource temporarily unavailable")                                                  \
    X(ENOMEM, "Cannot allocate memory")                                                            \
    X(EACCES, "Permission denied")                                                                 \
    X(EFAULT, "Bad address")                                                                       \
    X(EBUSY, "Device or resource busy")                                                            \
    X(EEXIST, "File exists")                                                                       \
    X(ENODEV, "No such device")                                                                    \
    X(ENOTDIR, "Not a directory")                                                                  \
    X(EISDIR, "Is a directory")                                                                    \
    X(EINVAL, "Invalid argument")                                                                  \
    X(ENFILE, "Too many open files in system")                                                     \
    X(EMFILE, "Too many open files")                                                               \
    X(ETXTBSY, "Text file busy")                                                                   \
    X(EFBIG, "File too large")                                                                     \
    X(ENOSPC, "No space left on device")                                                           \
    X(EROFS, "Read-only file system")                                                              \
    X(ERANGE, "Numerical result out of range")                                                     \
    X(ENAMETOOLONG, "File name too long")                                                          \
    X(ENOSYS, "Function not implemented")                                                          \
    X(ELOOP, "Too many levels of symbolic links")                                                  \
    X(EOVERFLOW, "Value too large for defined data type")                                          \
    X(ELIBBAD, "Accessing a corrupted shared library")                                             \
    X(EOPNOTSUPP, "Operation not supported")                                                       \
    X(ESTALE, "Stale file handle")                                                                 \
    X(EUCLEAN, "Structure needs cleaning")                                                         \
    X(EREMOTEIO, "Remote I/O error")                                                               \
    X(EDQUOT, "Disk quota exceeded")                                                               \
    X(ENOMEDIUM, "No medium found")

#define NUMBER_OF(number, text) number,
#define TEXT_OF(number, text) text "\0"

static const unsigned char error_numbers[] = {ERROR_TEXTS(NUMBER_OF)};
static const char error_texts[] = ERROR_TEXTS(TEXT_OF);
enum { ERROR_TEXTS = sizeof error_numbers };

/* Every signal below the real-time ones, in the same form. */
#define SIGNAL_TEXTS(X)                                                                            \
    X(SIGHUP, "Hangup")                                                                            \
    X(SIGINT, "Interrupt")                                                                         \
    X(SIGQUIT, "Quit")                                                                             \
    X(SIGILL, "Illegal instruction")                                                               \
    X(SIGTRAP, "Trace/breakpoint trap")                                                            \
    X(SIGABRT, "Aborted")                                                                          \
    X(SIGBUS, "Bus error")                                                                         \
    X(SIGFPE, "Floating point exception")                                                          \
    X(SIGKILL, "Killed")                                                                           \
    X(SIGUSR1, "User defined signal 1")                                                            \
    X(SIGSEGV, "Segmentation fault")                                                               \
    X(SIGUSR2, "User defined signal 2")                                                            \
    X(SIGPIPE, "Broken pipe")                                                                      \
    X(SIGALRM, "Alarm clock")                                                                      \
    X(SIGTERM, "Terminated")                                                                       \
    X(SIGSTKFLT, "Stack fault")                                                                    \
    X(SIGCHLD, "Child exited")                                                                     \
    X(SIGCONT, "Continued")                                                                        \
    X(SIGSTOP, "Stopped (signal)")                                                                 \
    X(SIGTSTP, "Stopped")                                                                          \
    X(SIGTTIN, "Stopped (tty input)")                                                              \
    X(SIGTTOU, "Stopped (tty output)")                                                             \
    X(SIGURG, "Urgent I/O condition")                                                              \
    X(SIGXCPU, "CPU time limit exceeded")                                                          \
    X(SIGXFSZ, "File size limit exceeded")                                                         \
    X(SIGVTALRM, "Virtual timer expired")                                                          \
    X(SIGPROF, "Profiling timer expired")                                                          \
    X(SIGWINCH, "Window changed")                                                                  \
    X(SIGIO, "I/O possible")                                                                       \
    X(SIGPWR, "Power failure")                                                                     \
    X(SIGSYS, "Bad system call")

static const unsigned char signal_numbers[] = {SIGNAL_TEXTS(NUMBER_OF)};
static const char signal_texts[] = SIGNAL_TEXTS(TEXT_OF);
enum { SIGNAL_TEXTS = sizeof signal_numbers };

/* glibc keeps signals 32 and 33 for its threads and numbers the real-time
   signals from 34 to 64, as "Real-time signal 0" and on. */
enum { FIRST_REAL_TIME = 34, LAST_REAL_TIME = 64 };

/* "Unknown signal -2147483648" and its zero fit. */
enum { NUMBERED_TEXT_SIZE = 32 };

/* The text of `number` among `count` numbers and their texts, or NULL. */
static const char *known_text(const unsigned char numbers[], const char *texts, int count,
                              int number)
{
    int i;
    for (i = 0; i < count; ++i, texts += RT_NAME(strlen)(texts) + 1)
        if (numbers[i] == number)
            return texts;
    return NULL;
}

/* A text for a number without one of its own, in a buffer of the caller's that
   lasts, as glibc's does, until the next call. */
static char *numbered_text(char *buffer, const char *format, int number)
{
    RT_NAME(snprintf)(buffer, NUMBERED_TEXT_SIZE, format, number);
    return buffer;
}

char *RT_NAME(strerror)(int error)
{
    static char numbered[NUMBERED_TEXT_SIZE];
    const char *text = known_text(error_numbers, error_texts, ERROR_TEXTS, error);
    if (text != NULL)
        return (char *)text;
    return numbered_text(numbered, "Unknown error %d", error);
}

char *RT_NAME(strsignal)(int signal)
{
    static char numbered[NUMBERED_TEXT_SIZE];
    const char *text = known_text(signal_numbers, signal_texts, SIGNAL_TEXTS, signal);
    if (text != NULL)
        return (char *)text;
    if (signal >= FIRST_REAL_TIME && signal <= LAST_REAL_TIME)
        return numbered_text(numbered, "Real-time signal %d", signal - FIRST_REAL_TIME);
    return numbered_text(numbered, "Unknown signal %d", signal);
}
