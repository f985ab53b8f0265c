/* Why a program could not be started, in words a packager can act on: the
   interpreter that a program file asks for and that is missing, which the
   system reports as if the program itself were missing, and the fact behind
   the system's text where the file or its mode tells one. The file is read as
   untrusted bytes, in bounded reads into fixed buffers. */
#ifndef INTERPRETER_H
#define INTERPRETER_H

#include "launch_settings.h"

#include <sys/types.h>

enum {
    INTERPRETER_SIZE = 256, /* the longest interpreter path read, with its zero */
    REASON_SIZE = 384,      /* the longest reason, with its zero */
    HINT_SIZE = 80,         /* the longest hint, with its zero */
    /* The start of a script read for its "#!" line, as the system reads it. */
    FIRST_LINE_SIZE = 256,
    /* The first line as the warning shows it, each byte at most two. */
    SHOWN_LINE_SIZE = 2 * FIRST_LINE_SIZE,
    /* The longest warning line: the path, the first line shown, the words
       around them, the newline and the zero. */
    WARNING_SIZE = PROGRAM_PATH_SIZE + SHOWN_LINE_SIZE + 64,
    GROUPS_LIMIT = 64,     /* the supplementary groups of the launcher's user looked at */
    MACHINE_NAME_SIZE = 32 /* the longest machine's name in a hint, with its zero */
};

enum interpreter_kind { NO_INTERPRETER, ELF_LOADER, SCRIPT_INTERPRETER };

/* The machine, class and byte order of the ELF files that a launcher is built
   to start, in ELF's numbers. */
struct elf_kind {
    unsigned long machine;
    int elf_class;
    int data;
};

/* The user the system checks the program file's mode for. */
struct launcher_user {
    uid_t user;
    gid_t group;
    int group_count; /* of `groups`, -1 when they could not be read */
    gid_t groups[GROUPS_LIMIT];
};

/* Reads the interpreter that the program file open at `program` asks for into
   `interpreter`, of INTERPRETER_SIZE bytes: the loader that an ELF file's
   PT_INTERP header names (either class, either byte order), or the first word
   after a script's "#!". NO_INTERPRETER for anything else, including a file that
   is truncated, malformed or names one too long to read whole. */
interpreter_kind read_interpreter(int program, char *interpreter);

/* Writes into `hint`, of HINT_SIZE bytes, why the system found the program file
   open at `program` in no format it runs (ENOEXEC), as a fact in parentheses:
   the machine, class or byte order an ELF file is for where it is not this
   launcher's, a byte-order mark before a script's "#!", or a file with neither
   "#!" nor ELF's magic. Empty where the file tells nothing or cannot be read. */
void exec_format_hint(int program, char *hint);

/* The same hint for a launcher built for the ELF files of `own`, whatever this
   one is built for. */
void exec_format_hint_for(int program, const elf_kind &own, char *hint);

/* Writes into `name`, of MACHINE_NAME_SIZE bytes, what the hints call the
   machine of an ELF file of `machine`, 64-bit when `wide`: "x86-64", "32-bit
   ARM", "64-bit MIPS", or "another processor" for one without a name here. */
void name_machine(unsigned long machine, bool wide, char *name);

/* Whether the bits of `mode` that the system applies to `user` for a file of
   `owner` and `group` hold no execute bit: the owner's bits for its owner, else
   the group's for a member of its group, else the others'; for root, who may
   execute a file with any execute bit, none at all. False where it cannot be
   told. */
bool lacks_execute_permission(mode_t mode, uid_t owner, gid_t group, const launcher_user &user);

/* Writes into `reason`, of REASON_SIZE bytes, why the program at `program_path`
   could not be started when the system refused it with `error`: the system's
   text for the error, a blank and the fact behind it where one is known, or,
   where the file exists but its interpreter does not, which interpreter is
   missing. */
void failure_reason(const char *program_path, int error, char *reason);

/* Writes into `reason`, of REASON_SIZE bytes, the reason for a start that
   failed because `interpreter`, of `kind`, is missing: "its loader PATH is
   missing", or "its interpreter PATH is missing", where a carriage return that
   ends the interpreter's name is shown as "\r" and told for what it is, the
   script's Windows line endings. */
void missing_interpreter_reason(interpreter_kind kind, const char *interpreter, char *reason);

/* Writes into `warning`, of WARNING_SIZE bytes, a line warning that the script
   at `program_path` has Windows line endings, when its "#!" line ends in a
   carriage return within the first 256 bytes and yet its interpreter may start
   (the interpreter has arguments, or its name with the carriage return exists):
   the interpreter would then meet the carriage return. Gives the line's length,
   its newline included, or 0 and an empty text for no warning. */
size_t windows_line_end_warning(const char *program_path, char *warning);

/* The same for the file open at `program`, read from where its offset stands
   (its start, for a file just opened), the warning naming it `program_path`. */
size_t windows_line_end_warning_of(int program, const char *program_path, char *warning);

#endif
