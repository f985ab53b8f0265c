/* The error and signal texts, as glibc words them, so that the launcher's log
   reads the same on the card as on a host. */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>

/* The errors that the calls whose failures the launcher reports (execve,
   open, fstat, fcntl, getcwd, fork) can give, on any file system: any other
   number is named by its number. */
struct error_text {
    int error;
    const char *text;
};
static const struct error_text error_texts[] = {
    {0, "Success"},
    {EPERM, "Operation not permitted"},
    {ENOENT, "No such file or directory"},
    {EINTR, "Interrupted system call"},
    {EIO, "Input/output error"},
    {ENXIO, "No such device or address"},
    {E2BIG, "Argument list too long"},
    {ENOEXEC, "Exec format error"},
    {EBADF, "Bad file descriptor"},
    {EAGAIN, "Resource temporarily unavailable"},
    {ENOMEM, "Cannot allocate memory"},
    {EACCES, "Permission denied"},
    {EFAULT, "Bad address"},
    {EBUSY, "Device or resource busy"},
    {EEXIST, "File exists"},
    {ENODEV, "No such device"},
    {ENOTDIR, "Not a directory"},
    {EISDIR, "Is a directory"},
    {EINVAL, "Invalid argument"},
    {ENFILE, "Too many open files in system"},
    {EMFILE, "Too many open files"},
    {ETXTBSY, "Text file busy"},
    {EFBIG, "File too large"},
    {ENOSPC, "No space left on device"},
    {EROFS, "Read-only file system"},
    {ERANGE, "Numerical result out of range"},
    {ENAMETOOLONG, "File name too long"},
    {ENOSYS, "Function not implemented"},
    {ELOOP, "Too many levels of symbolic links"},
    {EOVERFLOW, "Value too large for defined data type"},
    {ELIBBAD, "Accessing a corrupted shared library"},
    {EOPNOTSUPP, "Operation not supported"},
    {ESTALE, "Stale file handle"},
    {EUCLEAN, "Structure needs cleaning"},
    {EREMOTEIO, "Remote I/O error"},
    {EDQUOT, "Disk quota exceeded"},
    {ENOMEDIUM, "No medium found"},
};
enum { ERROR_TEXTS = sizeof error_texts / sizeof error_texts[0] };

static const char *const signal_texts[] = {
    [SIGHUP] = "Hangup",
    [SIGINT] = "Interrupt",
    [SIGQUIT] = "Quit",
    [SIGILL] = "Illegal instruction",
    [SIGTRAP] = "Trace/breakpoint trap",
    [SIGABRT] = "Aborted",
    [SIGBUS] = "Bus error",
    [SIGFPE] = "Floating point exception",
    [SIGKILL] = "Killed",
    [SIGUSR1] = "User defined signal 1",
    [SIGSEGV] = "Segmentation fault",
    [SIGUSR2] = "User defined signal 2",
    [SIGPIPE] = "Broken pipe",
    [SIGALRM] = "Alarm clock",
    [SIGTERM] = "Terminated",
    [SIGSTKFLT] = "Stack fault",
    [SIGCHLD] = "Child exited",
    [SIGCONT] = "Continued",
    [SIGSTOP] = "Stopped (signal)",
    [SIGTSTP] = "Stopped",
    [SIGTTIN] = "Stopped (tty input)",
    [SIGTTOU] = "Stopped (tty output)",
    [SIGURG] = "Urgent I/O condition",
    [SIGXCPU] = "CPU time limit exceeded",
    [SIGXFSZ] = "File size limit exceeded",
    [SIGVTALRM] = "Virtual timer expired",
    [SIGPROF] = "Profiling timer expired",
    [SIGWINCH] = "Window changed",
    [SIGIO] = "I/O possible",
    [SIGPWR] = "Power failure",
    [SIGSYS] = "Bad system call",
};
enum { SIGNAL_TEXTS = sizeof signal_texts / sizeof signal_texts[0] };

/* glibc keeps signals 32 and 33 for its threads and numbers the real-time
   signals from 34 to 64, as "Real-time signal 0" and on. */
enum { FIRST_REAL_TIME = 34, LAST_REAL_TIME = 64 };

/* "Unknown signal -2147483648" and its zero fit. */
enum { NUMBERED_TEXT_SIZE = 32 };

static const char *known_text(const char *const texts[], int count, int number)
{
    return number >= 0 && number < count ? texts[number] : NULL;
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
    int i;
    for (i = 0; i < ERROR_TEXTS; ++i)
        if (error_texts[i].error == error)
            return (char *)error_texts[i].text;
    return numbered_text(numbered, "Unknown error %d", error);
}

char *RT_NAME(strsignal)(int signal)
{
    static char numbered[NUMBERED_TEXT_SIZE];
    const char *text = known_text(signal_texts, SIGNAL_TEXTS, signal);
    if (text != NULL)
        return (char *)text;
    if (signal >= FIRST_REAL_TIME && signal <= LAST_REAL_TIME)
        return numbered_text(numbered, "Real-time signal %d", signal - FIRST_REAL_TIME);
    return numbered_text(numbered, "Unknown signal %d", signal);
}
