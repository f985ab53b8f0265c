/* The handheld the game is held to, and where it lies on its card. By
   default, the family's oldest: an ARMv4T processor and Linux 2.4, which
   takes the old ARM ABI alone; a game that passes there starts on every
   model. */
#ifndef TARGET_H
#define TARGET_H

#include <string>

enum kernel_kind {
    KERNEL_OLD_ABI, /* the old ABI alone, as Linux 2.4 */
    KERNEL_COMPAT,  /* EABI, and the old ABI's calls too (CONFIG_OABI_COMPAT) */
    KERNEL_EABI     /* EABI alone */
};

struct target {
    int processor; /* its architecture, as Tag_CPU_arch numbers it */
    kernel_kind kernel;
};

/* Where the game directory lies on the device. */
struct placement {
    std::string mount;   /* the card's mount point */
    std::string on_card; /* the directory's path below the card's root */
};

extern const char oldest_processor[]; /* "ARMv4T" */

/* The architecture that `name` names ("ARMv5TE", "armv5te" or "v5TE"), or
   NO_ARCHITECTURE. */
int architecture_named(const std::string &name);

/* "ARMv5TE" */
std::string architecture_words(int architecture);

/* The kernel that `name` ("oabi", "compat", "eabi") names; false for another. */
bool kernel_named(const std::string &name, kernel_kind &kernel);

/* "an ARMv4T processor with a kernel of the old ABI alone (Linux 2.4)" */
std::string target_words(const target &of);

/* The game directory's path on the device: the mount point, "/" and its path
   below the card's root. */
std::string device_directory(const placement &at);

#endif
