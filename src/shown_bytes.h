/* How the launcher shows bytes it did not write itself (a program file's, a
   name from launcher.conf, a path): each control byte escaped, so that a line
   of the launcher's keeps to one line and no control byte reaches a
   terminal. */
#ifndef SHOWN_BYTES_H
#define SHOWN_BYTES_H

#include <stddef.h>

enum {
    /* The most bytes that show_bytes writes for one byte: "\xNN". */
    SHOWN_BYTE_SIZE = 4
};

/* Writes the `length` bytes at `bytes` into `shown`, of SHOWN_BYTE_SIZE *
   `length` + 1 bytes: each control byte (below 0x20, and 0x7F) escaped, as
   "\n", "\t", "\r" or "\xNN", so that it can neither end the line nor reach a
   terminal; every other byte as it is, so that a UTF-8 path reads as itself.
   Gives the length written, before its zero. */
size_t show_bytes(const char *bytes, size_t length, char *shown);

/* The text `text` as show_bytes shows it: `text` itself where it holds no
   control byte, else `shown`, of SHOWN_BYTE_SIZE * strlen(`text`) + 1 bytes,
   which is written only then. */
const char *shown_text(const char *text, char *shown);

#endif
