/* Why a program may have ended by an illegal instruction on an ARM system: it
   is built for a newer architecture than the processor's. Both are read as
   facts, the processor's from the kernel's machine name, the program's from its
   file's build attributes, whose bytes are untrusted. */
#ifndef ARCHITECTURE_H
#define ARCHITECTURE_H

enum {
    FACT_SIZE = 96, /* the longest fact, with its zero */
    NO_ARCHITECTURE = -1
};

/* Whether a program that ended with `status`, as wait gives it, may owe its end
   to the architecture it is built for: only an illegal instruction does, and
   only then is its file read for the fact. */
bool ended_by_illegal_instruction(int status);

/* The ARM architecture, numbered as Tag_CPU_arch numbers it, that the kernel's
   machine name gives ("armv4tl" is ARMv4T, 2): "arm", the architecture and "l"
   or "b" for the byte order. NO_ARCHITECTURE for any other name. */
int processor_architecture(const char *machine);

/* The Tag_CPU_arch of the ARM program file open at `program`, from the "aeabi"
   attributes of its SHT_ARM_ATTRIBUTES section. NO_ARCHITECTURE for a file
   without one, or whose headers or attributes are malformed or cut short. */
int program_architecture(int program);

/* Writes into `fact`, of FACT_SIZE bytes, "it is built for ARMv5TE, and this
   processor is ARMv4T" when the program file open at `program` is built for a
   newer architecture than the one `machine` names, both of them known; false
   and an empty text otherwise. */
bool architecture_fact(const char *machine, int program, char *fact);

/* The same for the program at `program_path` on the processor this launcher
   runs on. */
bool illegal_instruction_fact(const char *program_path, char *fact);

#endif
