/* The interpreter that a program file asks the system for: the loader that an
   ELF file's PT_INTERP header names, or the first word of a script's "#!" line.
   The file is read as untrusted bytes, in bounded reads into fixed buffers. */
#ifndef PROGRAM_INTERPRETER_H
#define PROGRAM_INTERPRETER_H

#include <stddef.h>

enum {
    INTERPRETER_SIZE = 256, /* the longest interpreter path read, with its zero */
    /* The start of a script read for its "#!" line, as the system reads it. */
    FIRST_LINE_SIZE = 256
};

enum interpreter_kind { NO_INTERPRETER, ELF_LOADER, SCRIPT_INTERPRETER };

/* Reads the interpreter that the program file open at `program` asks for into
   `interpreter`, of INTERPRETER_SIZE bytes: the loader that an ELF file's
   PT_INTERP header names (either class, either byte order), or the first word
   after a script's "#!". NO_INTERPRETER for anything else, including a file that
   is truncated, malformed or names one too long to read whole. */
interpreter_kind read_interpreter(int program, char *interpreter);

/* Whether the `length` bytes at `start` begin with "#!". */
bool is_script(const unsigned char *start, size_t length);

/* The first word after the "#!" that `line`, of `length` bytes read from a
   script's start, begins with, into `interpreter`, of INTERPRETER_SIZE bytes, as
   the system takes it: SCRIPT_INTERPRETER, or NO_INTERPRETER where there is no
   word or a full read may cut it. */
interpreter_kind read_script_interpreter(const char *line, size_t length, char *interpreter);

/* Whether the "#!" line that `line`, of `length` bytes read from a script's
   start, begins with names no interpreter: only blanks follow the "#!" up to
   the line's end, a zero byte or the end of a file shorter than a full read. */
bool names_no_interpreter(const char *line, size_t length);

#endif
