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

/* The ARM ABI of a program, as the EABI version in its e_flags gives it:
   version 0 is the old ABI, that of Linux 2.4, whose system calls carry their
   number in the swi's immediate; 1 to 5 are EABI's (5 for current compilers),
   whose calls carry it in r7. */
enum arm_abi { NO_ABI = -1, OLD_ABI = 0 };

/* The ARM architecture, numbered as Tag_CPU_arch numbers it, that the kernel's
   machine name gives ("armv4tl" is ARMv4T, 2): "arm", the architecture and "l"
   or "b" for the byte order. NO_ARCHITECTURE for any other name. */
int processor_architecture(const char *machine);

/* The Tag_CPU_arch of the ARM program file open at `program`, from the "aeabi"
   attributes of its SHT_ARM_ATTRIBUTES section. NO_ARCHITECTURE for a file
   without one, or whose headers or attributes are malformed or cut short. */
int program_architecture(int program);

/* The ABI of the 32-bit ARM program file open at `program`: OLD_ABI, or the
   EABI version of its e_flags. NO_ABI for a file that is no 32-bit ARM ELF
   file or whose ELF header is cut short. */
int program_abi(int program);

/* The ARM ABI's name of an architecture, as Tag_CPU_arch numbers it ("v5TE"
   for 4); NULL for a number without a name. */
const char *architecture_name(int architecture);

/* Writes into `fact`, of FACT_SIZE bytes, "it is built for ARMv5TE, and this
   processor is ARMv4T" when the architecture `built_for` is newer than
   `processor`, both of them named; false and an empty text otherwise. */
bool architecture_fact_for(int built_for, int processor, char *fact);

/* Writes into `fact`, of FACT_SIZE bytes, "it is built for ARMv5TE, and this
   processor is ARMv4T" when the program file open at `program` is built for a
   newer architecture than the one `machine` names, both of them known; false
   and an empty text otherwise. */
bool architecture_fact(const char *machine, int program, char *fact);

/* The same for the program at `program_path` on the processor this launcher
   runs on. */
bool illegal_instruction_fact(const char *program_path, char *fact);

#endif
