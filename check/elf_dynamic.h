/* The shared libraries that a 32-bit ELF program or library names (DT_NEEDED),
   read as the system's loader finds them: through its program headers, the
   dynamic section and the string table its DT_STRTAB address gives. The bytes
   are untrusted: they are read in bounded reads, with fixed limits on every
   count and on every name's length. */
#ifndef ELF_DYNAMIC_H
#define ELF_DYNAMIC_H

#include <string>
#include <vector>

enum {
    PROGRAM_HEADERS_READ_LIMIT = 256,
    DYNAMIC_ENTRIES_LIMIT = 4096,
    NEEDED_LIMIT = 256,
    /* A library name longer than FAT's longest cannot be on the card. */
    LIBRARY_NAME_LIMIT = 255
};

enum dynamic_status {
    DYNAMIC_NONE, /* a 32-bit ELF file without PT_DYNAMIC */
    DYNAMIC_READ,
    /* No 32-bit ELF file, or its program headers cut short, past the end of
       the file or of another size than ELF's. */
    DYNAMIC_NO_HEADERS,
    /* The section or a name cut short or past the end of the file or of its
       segments; a name empty or without its zero; names without DT_STRTAB. */
    DYNAMIC_MALFORMED,
    /* More program headers, entries or names than the limits, or a longer name. */
    DYNAMIC_TOO_LARGE
};

struct needed_libraries {
    dynamic_status status;
    std::vector<std::string> names; /* in the section's order; none unless read */
};

/* The libraries that the file open at `file` needs, from its last PT_DYNAMIC
   header, as glibc's loader takes it. */
needed_libraries read_needed_libraries(int file);

#endif
