/* Why a program could not be started, in words a packager can act on: the
   interpreter that a program file asks for and that is missing, which the
   system reports as if the program itself were missing, and the fact behind
   the system's text where the file or its mode tells one; and the warning for
   a script that may start but whose interpreter will meet Windows line
   endings. The file is read as untrusted bytes, in bounded reads into fixed
   buffers. */
#ifndef START_FAILURE_H
#define START_FAILURE_H

#include "launch_settings.h"
#include "program_interpreter.h"
#include "shown_bytes.h"

#include <sys/types.h>

enum {
    /* The longest hint, with its zero: a word of launcher.conf quoted, each
       byte shown in at most four. */
    HINT_SIZE = 96 + SHOWN_BYTE_SIZE * static_cast<int>(WORD_QUOTED),
    /* The longest reason, with its zero: the longest interpreter shown, each
       byte in at most four, and the words around it; or the system's text and
       the longest hint. */
    REASON_SIZE = SHOWN_BYTE_SIZE * static_cast<int>(INTERPRETER_SIZE) + 80,
    /* The first line as the warning shows it, each byte in at most four. */
    SHOWN_LINE_SIZE = SHOWN_BYTE_SIZE * static_cast<int>(FIRST_LINE_SIZE),
    /* The longest warning line: the path and the first line, both shown, the
       words around them, the newline and the zero. */
    WARNING_SIZE = SHOWN_PATH_SIZE + SHOWN_LINE_SIZE + 64,
    GROUPS_LIMIT = 64,     /* the supplementary groups of the launcher's user looked at */
    MACHINE_NAME_SIZE = 32 /* the longest machine's name in a hint, with its zero */
};

/* The reason for a program path that names the launcher, or a copy of it. */
extern const char launcher_itself[];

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

/* Writes into `hint`, of HINT_SIZE bytes, why the system found the program file
   open at `program` in no format it runs (ENOEXEC), or could not read the
   headers it needs (EIO), as a fact in parentheses: an ELF file cut short
   (is_cut_short), by its size and what its headers need; the machine, class
   or byte order an ELF file is for where it is not this launcher's; a
   byte-order mark before a script's "#!", a "#!" line that names no
   interpreter, or a file with neither "#!" nor ELF's magic. Empty where the
   file tells nothing or cannot be read. */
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

/* Whether the regular file at `path` gives the launcher's user no execute bit
   (lacks_execute_permission), so that the system refuses to start it. */
bool is_not_marked_executable(const char *path);

/* Writes into `reason`, of REASON_SIZE bytes, why the program at `program_path`
   could not be started when the system refused it with `error`: the system's
   text for the error, a blank and the fact behind it where one is known (for
   any error, first of all, that the file is cut short), or, where the file
   exists but its interpreter does not, which interpreter is missing, shown as
   show_bytes shows it. Where the program is missing and
   `name`, the name launcher.conf gave, is not NULL, the fact is what the
   packager may have meant: a path from "/", or a name with a blank (the word
   after the name, read again from launcher.conf in the current directory). */
void failure_reason(const char *program_path, int error, char *reason, const char *name = NULL);

/* Writes into `reason`, of REASON_SIZE bytes, the reason for a start that
   failed because `interpreter`, of `kind` and at most INTERPRETER_SIZE - 1
   bytes, is missing: "its loader PATH is missing" or "its interpreter PATH is
   missing", the path shown as show_bytes shows it, and a carriage return that
   ends a script's interpreter told for what it is, the script's Windows line
   endings. */
void missing_interpreter_reason(interpreter_kind kind, const char *interpreter, char *reason);

/* Writes into `hint`, of HINT_SIZE bytes, what the packager may have meant by
   the name `name` of a missing program, where launcher.conf holds `next_word`
   after it (an empty text for none): a path from "/", or a name with a blank,
   whose next word is quoted, its first WORD_QUOTED bytes at most, shown as
   show_bytes shows them. Empty for neither. */
void missing_program_hint(const char *name, const char *next_word, char *hint);

/* Writes into `warning`, of WARNING_SIZE bytes, a line warning that the script
   at `program_path` has Windows line endings, when its "#!" line ends in a
   carriage return within the first 256 bytes and yet its interpreter may start
   (the interpreter has arguments, or its name with the carriage return exists):
   the interpreter would then meet the carriage return. The path and the line
   are shown as show_bytes shows them; a path too long for the warning to fit
   gets none. Gives the line's length, its newline included, or 0 for
   no warning, and then leaves `warning` as it was: the launcher's child writes
   it in its parent's memory, and an untouched buffer costs the waiting parent
   nothing. */
size_t windows_line_end_warning(const char *program_path, char *warning);

/* The same for the file open at `program`, read from where its offset stands
   (its start, for a file just opened), the warning naming it `program_path`. */
size_t windows_line_end_warning_of(int program, const char *program_path, char *warning);

#endif
