/* The error and signal texts, as glibc words them, so that the launcher's log
   reads the same on the card as on a host. */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>

/* The errors that the calls whose failures the launcher reports (execve,
   open, fstat, fcntl, getcwd, vfork) can give, on any file system: any other
   number is named by its number. Each number here has its text in
   error_words, in the same order; the texts are packed one after another,
   each with its zero, rather than pointed at, so that the card binary keeps
   to its 20 kB. */
static const unsigned char error_numbers[] = {
    0,       EPERM,   ENOENT,       EINTR,  EIO,       ENXIO,     E2BIG,   ENOEXEC,
    EBADF,   EAGAIN,  ENOMEM,       EACCES, EFAULT,    EBUSY,     EEXIST,  ENODEV,
    ENOTDIR, EISDIR,  EINVAL,       ENFILE, EMFILE,    ETXTBSY,   EFBIG,   ENOSPC,
    EROFS,   ERANGE,  ENAMETOOLONG, ENOSYS, ELOOP,     EOVERFLOW, ELIBBAD, EOPNOTSUPP,
    ESTALE,  EUCLEAN, EREMOTEIO,    EDQUOT, ENOMEDIUM,
};
enum { ERROR_TEXTS = sizeof error_numbers };
static const char error_words[] = "Success\0"
                                  "Operation not permitted\0"
                                  "No such file or directory\0"
                                  "Interrupted system call\0"
                                  "Input/output error\0"
                                  "No such device or address\0"
                                  "Argument list too long\0"
                                  "Exec format error\0"
                                  "Bad file descriptor\0"
                                  "Resource temporarily unavailable\0"
                                  "Cannot allocate memory\0"
                                  "Permission denied\0"
                                  "Bad address\0"
                                  "Device or resource busy\0"
                                  "File exists\0"
                                  "No such device\0"
                                  "Not a directory\0"
                                  "Is a directory\0"
                                  "Invalid argument\0"
                                  "Too many open files in system\0"
                                  "Too many open files\0"
                                  "Text file busy\0"
                                  "File too large\0"
                                  "No space left on device\0"
                                  "Read-only file system\0"
                                  "Numerical result out of range\0"
                                  "File name too long\0"
                                  "Function not implemented\0"
                                  "Too many levels of symbolic links\0"
                                  "Value too large for defined data type\0"
                                  "Accessing a corrupted shared library\0"
                                  "Operation not supported\0"
                                  "Stale file handle\0"
                                  "Structure needs cleaning\0"
                                  "Remote I/O error\0"
                                  "Disk quota exceeded\0"
                                  "No medium found\0";

/* The text of each signal from 1 on, packed in its number's order as the
   errors' texts are; none stands for signal 0. */
static const char signal_words[] = "Hangup\0"                   /* SIGHUP */
                                   "Interrupt\0"                /* SIGINT */
                                   "Quit\0"                     /* SIGQUIT */
                                   "Illegal instruction\0"      /* SIGILL */
                                   "Trace/breakpoint trap\0"    /* SIGTRAP */
                                   "Aborted\0"                  /* SIGABRT */
                                   "Bus error\0"                /* SIGBUS */
                                   "Floating point exception\0" /* SIGFPE */
                                   "Killed\0"                   /* SIGKILL */
                                   "User defined signal 1\0"    /* SIGUSR1 */
                                   "Segmentation fault\0"       /* SIGSEGV */
                                   "User defined signal 2\0"    /* SIGUSR2 */
                                   "Broken pipe\0"              /* SIGPIPE */
                                   "Alarm clock\0"              /* SIGALRM */
                                   "Terminated\0"               /* SIGTERM */
                                   "Stack fault\0"              /* SIGSTKFLT */
                                   "Child exited\0"             /* SIGCHLD */
                                   "Continued\0"                /* SIGCONT */
                                   "Stopped (signal)\0"         /* SIGSTOP */
                                   "Stopped\0"                  /* SIGTSTP */
                                   "Stopped (tty input)\0"      /* SIGTTIN */
                                   "Stopped (tty output)\0"     /* SIGTTOU */
                                   "Urgent I/O condition\0"     /* SIGURG */
                                   "CPU time limit exceeded\0"  /* SIGXCPU */
                                   "File size limit exceeded\0" /* SIGXFSZ */
                                   "Virtual timer expired\0"    /* SIGVTALRM */
                                   "Profiling timer expired\0"  /* SIGPROF */
                                   "Window changed\0"           /* SIGWINCH */
                                   "I/O possible\0"             /* SIGIO */
                                   "Power failure\0"            /* SIGPWR */
                                   "Bad system call\0" /* SIGSYS */;
enum { SIGNAL_TEXTS = SIGSYS + 1 };

/* The `index`th of the texts packed in `words`, from 0. */
static const char *packed_text(const char *words, int index)
{
    for (; index > 0; --index)
        while (*words++ != '\0')
            ;
    return words;
}

/* glibc keeps signals 32 and 33 for its threads and numbers the real-time
   signals from 34 to 64, as "Real-time signal 0" and on. */
enum { FIRST_REAL_TIME = 34, LAST_REAL_TIME = 64 };

/* "Unknown signal -2147483648" and its zero fit. */
enum { NUMBERED_TEXT_SIZE = 32 };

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
        if (error_numbers[i] == error)
            return (char *)packed_text(error_words, i);
    return numbered_text(numbered, "Unknown error %d", error);
}

char *RT_NAME(strsignal)(int signal)
{
    static char numbered[NUMBERED_TEXT_SIZE];
    if (signal > 0 && signal < SIGNAL_TEXTS)
        return (char *)packed_text(signal_words, signal - 1);
    if (signal >= FIRST_REAL_TIME && signal <= LAST_REAL_TIME)
        return numbered_text(numbered, "Real-time signal %d", signal - FIRST_REAL_TIME);
    return numbered_text(numbered, "Unknown signal %d", signal);
}
