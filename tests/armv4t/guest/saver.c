/* A game that saves, then ends: writes its save file, then numbered lines to
   both standard streams, and leaves the flushing to the card to the launcher. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "calls.h"

enum { LINES = 20, EXIT_STATUS = 3 };

static unsigned char bytes[SAVE_BYTES];

/* The save file's bytes, i % 251, which the test computes the same way;
   counted rather than divided, as ARMv4T has no divide instruction. */
static void write_save(void)
{
    unsigned char byte = 0;
    for (long i = 0; i < SAVE_BYTES; ++i) {
        bytes[i] = byte;
        byte = byte == 250 ? 0 : byte + 1;
    }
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
        int odd = line & 1;
        char text[64];
        (void)snprintf(text, sizeof text, "saver: line %d to %s\n", line,
                       odd ? "stdout" : "stderr");
        put(odd ? STDOUT_FILENO : STDERR_FILENO, text);
    }
    return EXIT_STATUS;
}
