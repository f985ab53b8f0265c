/* A game that saves, then ends: writes its save file, then numbered lines to
   both standard streams, and leaves the flushing to the card to the launcher. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

enum { LINES = 20, EXIT_STATUS = 3 };

/* The save file's bytes, which the test computes the same way. */
static unsigned char save_byte(long i)
{
    return (unsigned char)(i % 251);
}

static void write_save(void)
{
    static unsigned char bytes[SAVE_BYTES];
    for (long i = 0; i < SAVE_BYTES; ++i)
        bytes[i] = save_byte(i);
    int save = open(SAVE_NAME, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (long done = 0; save >= 0 && done < SAVE_BYTES;) {
        ssize_t written = write(save, bytes + done, SAVE_BYTES - done);
        if (written <= 0)
            break;
        done += written;
    }
    close(save);
}

int main(void)
{
    write_save();
    for (int line = 1; line <= LINES; ++line) {
        int stream = line % 2 ? STDOUT_FILENO : STDERR_FILENO;
        dprintf(stream, "saver: line %d to %s\n", line, line % 2 ? "stdout" : "stderr");
    }
    return EXIT_STATUS;
}
