/* What a program or library file is, read as the launcher, the system and its
   loader will meet it on the target: its processor, ABI and architecture,
   its loader and libraries, or a script's "#!" line. */
#ifndef PROGRAM_CHECK_H
#define PROGRAM_CHECK_H

#include "architecture.h"
#include "report.h"
#include "target.h"

#include <string>
#include <vector>

/* The launcher's line for a program it could not start, without its newline. */
std::string failed_start_line(const std::string &device_path, const std::string &reason);

/* The launcher's end line for a program that ended with `status`, without its
   newline. */
std::string exit_end_line(int status);

/* Whether the file open at `file` is a launcher, of this build or another,
   for the card or a PC: an ELF file that holds the banner that heads every
   log the launcher writes. */
bool is_a_launcher(int file);

struct program_facts {
    arm_abi abi;                     /* ABI_UNKNOWN unless it is an ARM program */
    std::vector<std::string> needed; /* the libraries its loader loads */
};

/* Checks the regular file open at `file`, the program that the launcher starts
   as `device_path`, for the target; `subject` names it in the findings. */
program_facts check_program_file(int file, const std::string &subject,
                                 const std::string &device_path, const target &held_to, report &to);

struct library_facts {
    /* Why no program of `abi` loads it on the target, empty when one can, and
       what to do then, where the fault does not say it itself. */
    std::string fault, remedy;
    std::string kind; /* what it is: "a shared object for 32-bit ARM, ..." */
    std::vector<std::string> needed;
};

/* Reads the library file open at `file` for a program of `abi` (ABI_UNKNOWN
   for one that is not known). */
library_facts examine_library(int file, arm_abi abi, const target &held_to);

#endif
