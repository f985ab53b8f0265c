/* Why a program may have ended by an illegal instruction on an ARM system: it
   is an EABI program on a kernel that takes only the old ABI's system calls,
   or it is built for a newer architecture than the processor's. Each is read
   as a fact: the kernel's from its release and its machine name, the
   program's from its file's ELF header and build attributes, whose bytes are
   untrusted. */
#ifndef ARCHITECTURE_H
#define ARCHITECTURE_H

enum {
    FACT_SIZE = 144, /* the longest facts, both of them, with their zero */
    NO_ARCHITECTURE = -1
};

enum arm_abi { ABI_UNKNOWN, ABI_OLD, ABI_EABI };

/* Whether a program that ended with `status`, as wait gives it, may owe its end
   to the architecture it is built for: only an illegal instruction does, and
   only then is its file read for the fact. */
bool ended_by_illegal_instruction(int status);

/* The ARM architecture, numbered as Tag_CPU_arch numbers it, that the kernel's
   machine name spells: "arm", the architecture and "l" or "b" for the byte
   order. NO_ARCHITECTURE for any other name. Linux 2.6 and later name most
   ARMv4T processors "armv4tl" (2), but Linux 2.4 names the ARM920T "armv4l",
   as every kernel names the ARMv4 StrongARM (1) and Linux 6.1 still names the
   ARMv4T ARM740T: "armv4l" is ARMv4 or ARMv4T. */
int processor_architecture(const char *machine);

/* Whether a kernel of the release `release` (uname's) takes only the old ARM
   ABI's system calls: every release before 2.6.16, which brought EABI. False
   where a release from 2.6.16 on may take either, and where the release
   cannot be read. */
bool takes_only_old_abi(const char *release);

/* The ABI that the ARM program file open at `program` is built for, from its
   ELF header's e_flags: EABI where their top byte holds an EABI version, the
   old ABI where it is 0. ABI_UNKNOWN for any other file, or one whose header
   is cut short. */
arm_abi program_abi(int program);

/* The Tag_CPU_arch of the ARM program file open at `program`, from the "aeabi"
   attributes of its SHT_ARM_ATTRIBUTES section. NO_ARCHITECTURE for a file
   without one, or whose headers or attributes are malformed or cut short. */
int program_architecture(int program);

/* The ARM ABI's name of the architecture `architecture`, as Tag_CPU_arch
   numbers it ("v5TE" for 4); NULL for a number without a name. */
const char *architecture_name(int architecture);

/* The fact for an EABI program on a kernel that takes only the old ABI. */
extern const char eabi_fact[];

/* Writes into `fact`, of FACT_SIZE bytes, "it is built for ARMv5TE, and this
   processor is ARMv4T" when the architecture `built_for` is newer than the
   processor's, `processor`, both of them named; false and an empty text
   otherwise. */
bool architecture_fact_for(int built_for, int processor, char *fact);

/* Writes into `fact`, of FACT_SIZE bytes, what the program file open at
   `program` meets on a kernel of the release `release` and the machine name
   `machine`, where it is known: "it is an EABI program, and this kernel takes
   only the old ABI", which alone explains the end, or else "it is built for
   ARMv5TE, and this processor is ARMv4T" for a program built for a newer
   architecture than the processor's. False and an empty text when neither is
   known. */
bool architecture_fact(const char *machine, const char *release, int program, char *fact);

/* The same for the program at `program_path` on the processor this launcher
   runs on. */
bool illegal_instruction_fact(const char *program_path, char *fact);

#endif
