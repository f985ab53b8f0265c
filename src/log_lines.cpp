#include "log_lines.h"
#include "function_attributes.h"
#include "launch_settings.h"
#include "shown_bytes.h"
#include "system_calls.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Where the launcher leaves a message that no program log can hold. */
static const char launcher_log[] = "launcher.log";

/* The byte pair after "Starting" is a no-break space. */
const char banner_format[] = "[ Starting\xC2\xA0]---{ %s }-----------------------\n";

const char exit_end_format[] = "Program ended with exit status %d\n";
const char signal_end_format[] = "Program ended by signal %d (%s)\n";
const char signal_fact_end_format[] = "Program ended by signal %d (%s); %s\n";

static const char a_fifo[] = "it is a FIFO";
static const char a_link[] = "it is a symbolic link";
static const char other_names[] = "it has other names (hard links)";

/* The size of the file open at `fd`, or -1 when it cannot be had. */
static off_t file_size(int fd)
{
    struct stat file;
    return fstat(fd, &file) == 0 ? static_cast<off_t>(file.st_size) : -1;
}

/* Takes back the `written` bytes of a line that the log had no room for whole,
   which went in at its end, `size_before`: only while the file still ends
   where they end. Where anything else was written after them meanwhile (a
   child of the program, on the same log), cutting would cut its bytes, and the
   part is left as it stands. */
static void take_back(int log, off_t size_before, ssize_t written)
{
    if (size_before >= 0 && file_size(log) == size_before + written)
        truncate_file(log, size_before);
}

void write_line(const destination &to, const char *line, size_t length)
{
    off_t size_before = to.log ? file_size(to.fd) : -1;
    ssize_t written = write_once(to.fd, line, length);
    if (written <= 0 || static_cast<size_t>(written) == length)
        return;
    if (to.log)
        take_back(to.fd, size_before, written);
    else
        write_all(to.fd, line + written, length - static_cast<size_t>(written));
}

void append_again(int log)
{
    int flags = fcntl(log, F_GETFL);
    if (flags >= 0 && (flags & O_APPEND) == 0)
        (void)fcntl(log, F_SETFL, flags | O_APPEND);
}

/* The length of a line that vsnprintf made into a buffer of `size` bytes, or 0
   for one cut short by it. */
static size_t whole_length(int length, size_t size)
{
    return length > 0 && static_cast<size_t>(length) < size ? static_cast<size_t>(length) : 0;
}

/* C-style variadic, for C++98 has no parameter packs, over the C library's or
   the card runtime's vsnprintf. (The analyser loses va_start through the
   compile database's view of the C library's headers.) */
// NOLINTNEXTLINE(cert-dcl50-cpp)
void say(const destination &to, char *buffer, size_t size, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized)
    size_t length = whole_length(vsnprintf(buffer, size, format, arguments), size);
    va_end(arguments);
    if (length > 0)
        write_line(to, buffer, length);
}

void say_banner(const destination &to, const char *program_path)
{
    /* A path shown with its control bytes escaped takes up to four bytes for
       each; it and its longer line are made outside the stack, where only
       such a path writes, so that the usual banner takes no more of the
       stack, which the launcher's child shares with its waiting parent. */
    static char shown[SHOWN_PATH_SIZE];
    static char shown_line[sizeof banner_format + SHOWN_PATH_SIZE];
    char line[sizeof banner_format + PROGRAM_PATH_SIZE];
    const char *path = shown_text(program_path, shown);
    bool plain = path == program_path;
    say(to, plain ? line : shown_line, plain ? sizeof line : sizeof shown_line, banner_format,
        path);
}

void RARELY_RUN say_on_own_output(const char *text)
{
    write_all(STDOUT_FILENO, text, strlen(text));
}

/* Whether the file of `status` has names other than the one it was opened by:
   emptied and written through one of them, a log would empty a file that is
   another's (a save beside the game, linked to the log's name). FAT holds no
   such names. */
static bool has_other_names(const struct stat &status)
{
    return S_ISREG(status.st_mode) && status.st_nlink > 1;
}

/* Leaves `message` in launcher.log, made anew and closed at once. A FIFO, a
   device, a symbolic link or a file with other names in its place is left
   alone: through a link or another name the launcher would empty whatever
   file it names. The file is emptied only once it is known to be the log's
   own. */
static void leave_in_launcher_log(const char *message, size_t length)
{
    int file = open(launcher_log, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW, 0666);
    if (file < 0)
        return;
    struct stat status;
    if (fstat(file, &status) == 0 && S_ISREG(status.st_mode) && !has_other_names(status) &&
        ftruncate(file, 0) == 0) {
        const destination to = {file, true};
        write_line(to, message, length);
    }
    close_quietly(file);
}

// NOLINTNEXTLINE(cert-dcl50-cpp)
void RARELY_RUN say_without_a_log(char *buffer, size_t size, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized)
    size_t length = whole_length(vsnprintf(buffer, size, format, arguments), size);
    va_end(arguments);
    if (length == 0)
        return;
    write_all(STDOUT_FILENO, buffer, length);
    leave_in_launcher_log(buffer, length);
}

/* Why the log at `log_path` could not be opened with `error`: a FIFO that no
   process holds open, or a symbolic link, is named for what it is. */
static const char *RARELY_RUN why_not_opened(const char *log_path, int error)
{
    struct stat file;
    bool known = lstat(log_path, &file) == 0;
    if (known && S_ISLNK(file.st_mode))
        return a_link;
    if (known && S_ISFIFO(file.st_mode))
        return a_fifo;
    return strerror(error);
}

/* Empties the log open at `log`, of `status`, now that it is known to be the
   log's own; a device in its place is written as it is. */
static bool emptied(int log, const struct stat &status)
{
    return !S_ISREG(status.st_mode) || ftruncate(log, 0) == 0;
}

/* Opens the log for appending, so that no other open of it (a script's
   `>> /dev/stdout`, a helper left from an earlier run) ever writes over what is
   in it. A FIFO is opened without waiting and then refused, as a log that
   cannot be opened: the program's streams must not hang on it. A symbolic link
   is refused too: it would empty whatever file it names (a save beside the
   game) and write the log into it; and so is a file with other names, which
   is that file itself. The file is emptied only once it is known to be the
   log. The descriptor is the launcher's own, so that the end line goes to the
   very file the program's streams stand on, whatever the program does to its
   name. Gives in `refusal` why the log is refused where the launcher refuses
   it, else in `error` the system's error. */
static int open_log(const char *log_path, const char *&refusal, int &error)
{
    refusal = NULL;
    int log = open(log_path, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOFOLLOW, 0666);
    if (log < 0) {
        error = errno;
        return -1;
    }
    struct stat file;
    int flags = fcntl(log, F_GETFL);
    bool known = fstat(log, &file) == 0 && flags >= 0;
    if (known && S_ISFIFO(file.st_mode)) {
        refusal = a_fifo;
    } else if (known && has_other_names(file)) {
        refusal = other_names;
    } else if (known && emptied(log, file) && fcntl(log, F_SETFL, flags & ~O_NONBLOCK) == 0) {
        log = own_descriptor(log);
        error = errno;
        return log;
    }
    error = errno;
    close_quietly(log);
    return -1;
}

/* Says that the log at `log_path` cannot be made, for `why`, with the hint
   for an absolute name where it has one. Only such a log writes its buffers,
   outside the stack: the path shown takes up to four bytes for each. */
static void say_no_log(const char *log_path, const char *why, bool absolute)
{
    static char shown[SHOWN_BYTE_SIZE * LOG_PATH_SIZE];
    /* The path, the reason and the hint, with room. */
    static char message[sizeof shown + 192];
    say_without_a_log(message, sizeof message, "Could not make the log %s: %s%s%s\n",
                      shown_text(log_path, shown), why, absolute ? " " : "",
                      absolute ? absolute_name_hint : "");
}

int make_log(const char *name, const char *log_path)
{
    const char *refusal = NULL;
    int error = 0;
    int log = open_log(log_path, refusal, error);
    if (log < 0)
        say_no_log(log_path, refusal != NULL ? refusal : why_not_opened(log_path, error),
                   refusal == NULL && error == ENOENT && name[0] == '/');
    return log;
}
