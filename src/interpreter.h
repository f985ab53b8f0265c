/* Why a program could not be started, in words a packager can act on: above all
   the interpreter that a program file asks for and that is missing, which the
   system reports as if the program itself were missing. The file is read as
   untrusted bytes, in bounded reads into fixed buffers. */
#ifndef INTERPRETER_H
#define INTERPRETER_H

enum {
    INTERPRETER_SIZE = 256, /* the longest interpreter path read, with its zero */
    REASON_SIZE = 384       /* the longest reason, with its zero */
};

enum interpreter_kind { NO_INTERPRETER, ELF_LOADER, SCRIPT_INTERPRETER };

/* Reads the interpreter that the program file open at `program` asks for into
   `interpreter`, of INTERPRETER_SIZE bytes: the loader that an ELF file's
   PT_INTERP header names (either class, either byte order), or the first word
   after a script's "#!". NO_INTERPRETER for anything else, including a file that
   is truncated, malformed or names one too long to read whole. */
interpreter_kind read_interpreter(int program, char *interpreter);

/* Writes into `reason`, of REASON_SIZE bytes, why the program at `program_path`
   could not be started when the system refused it with `error`: the system's
   text for the error, or, where the file exists but its interpreter does not,
   which interpreter is missing. */
void failure_reason(const char *program_path, int error, char *reason);

#endif
