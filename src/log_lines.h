/* Where the launcher's own lines go and how: each in one write, straight to its
   descriptor, with nothing left in a buffer for a replaced process image to lose
   or for a returning child to write twice; the program's log, and launcher.log
   for a message that no program log holds. */
#ifndef LOG_LINES_H
#define LOG_LINES_H

#include <stddef.h>

/* The banner that heads the log, with the program's path. */
extern const char banner_format[];

/* The end line of a program that ended with an exit status. */
extern const char exit_end_format[];

/* The end line of a program ended by a signal, with its number and the
   system's name of it; and the same with a fact after them, that of
   architecture_fact. */
extern const char signal_end_format[];
extern const char signal_fact_end_format[];

/* Where a line goes: the log, or the launcher's own standard output when the
   log could not be made. */
struct destination {
    int fd;
    bool log;
};

/* Writes a line in one write, so that it lands whole beside what others write
   to the same log. A line the log has no room for whole (a full card, a
   file-size limit) leaves no part of itself there, unless something else was
   written after that part before it could be taken back; elsewhere what is
   left of it follows. */
void write_line(const destination &to, const char *line, size_t length);

/* Sets the log's open file description, which the program shares, to append
   again: a program that clears O_APPEND (as fcntl(1, F_SETFL, O_NONBLOCK)
   does) and seeks back would have the launcher's next line written over its
   own. */
void append_again(int log);

/* Formats a line into `buffer`, of `size` bytes, which the caller sizes for the
   longest line it says, and writes it as write_line does; a line cut short by
   its buffer is not written at all. */
void say(const destination &to, char *buffer, size_t size, const char *format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 4, 5)))
#endif
    ;

/* Writes the banner for the program at `program_path`, of at most
   PROGRAM_PATH_SIZE - 1 bytes, shown as show_bytes shows it. */
void say_banner(const destination &to, const char *program_path);

/* Writes `text` whole to the launcher's own standard output. */
void say_on_own_output(const char *text);

/* Says a message of the launcher's own, formatted as say() formats it, on its
   standard output and in launcher.log in the current directory: nobody sees the
   launcher's own output on the device. */
void say_without_a_log(char *buffer, size_t size, const char *format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 3, 4)))
#endif
    ;

/* Makes the program's log at `log_path`, for the program that launcher.conf
   names `name`, and gives the launcher's own descriptor of it, or says why it
   cannot be made where someone will find it, the path shown as show_bytes
   shows it, and gives -1; the program is started all the same. */
int make_log(const char *name, const char *log_path);

#endif
