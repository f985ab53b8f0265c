#include "architecture.h"
#include "file_reads.h"
#include "system_calls.h"

#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

enum {
    ELF32_HEADER_SIZE = 52,
    FLAGS_AT = 36,
    SECTION_HEADERS_AT = 32,
    SECTION_HEADER_SIZE_AT = 46,
    SECTION_COUNT_AT = 48,
    SECTION_HEADER_SIZE = 40,
    SECTION_TYPE_AT = 4,
    SECTION_OFFSET_AT = 16,
    SECTION_SIZE_AT = 20,
    SECTION_HEADERS_LIMIT = 256,
    /* SHT_ARM_ATTRIBUTES */
    ARM_ATTRIBUTES_TYPE = 0x70000003,
    /* A compiler's attributes take some dozens of bytes. */
    ATTRIBUTES_SIZE_LIMIT = 512,
    ATTRIBUTES_FORMAT = 'A',
    LENGTH_SIZE = 4,
    /* No tag or value read here needs more than 28 bits. */
    ULEB128_BYTES_LIMIT = 4,
    TAG_FILE = 1,
    TAG_CPU_RAW_NAME = 4,
    TAG_CPU_NAME = 5,
    TAG_CPU_ARCH = 6,
    /* From this tag on, an odd tag has a text for its value, an even one a number. */
    TAG_BY_PARITY = 32,
    TAG_COMPATIBILITY = 32, /* a number, then a text */
    ARCHITECTURE_V4 = 1,
    ARCHITECTURE_V4T = 2,
    VERSION_PARTS = 3,
    /* As many digits as any kernel's version numbers have, and room for them. */
    VERSION_DIGITS_LIMIT = 3,
    VERSION_BITS = 10
};

/* The ARM ABI's names of the Tag_CPU_arch values, from 0, packed one after
   another, each with its zero, so that the card binary keeps to its 20 kB;
   the first, for the architectures before v4, has no name to write. */
static const char architecture_words[] = "\0"
                                         "v4\0"
                                         "v4T\0"
                                         "v5T\0"
                                         "v5TE\0"
                                         "v5TEJ\0"
                                         "v6\0"
                                         "v6KZ\0"
                                         "v6T2\0"
                                         "v6K\0"
                                         "v7\0"
                                         "v6-M\0"
                                         "v6S-M\0"
                                         "v7E-M\0"
                                         "v8-A\0"
                                         "v8-R\0"
                                         "v8-M.baseline\0"
                                         "v8-M.mainline\0"
                                         "v8.1-A\0"
                                         "v8.2-A\0"
                                         "v8.3-A\0"
                                         "v8.1-M.mainline\0"
                                         "v9-A\0";
enum { ARCHITECTURES = 23 };

static bool is_named(int architecture)
{
    return architecture > 0 && architecture < ARCHITECTURES;
}

const char *architecture_name(int architecture)
{
    if (!is_named(architecture))
        return NULL;
    const char *name = architecture_words;
    for (; architecture > 0; --architecture)
        name += strlen(name) + 1;
    return name;
}

/* EF_ARM_EABI_MASK: the EABI version, 0 for the old ABI. */
static const unsigned long eabi_version_mask = 0xff000000UL;

static const char aeabi_vendor[] = "aeabi";
static const char machine_prefix[] = "arm";
/* The kernel names an A-profile architecture without its profile: "armv8l". */
static const char application_profile[] = "-A";
static const char fact_format[] = "it is built for ARM%s, and this processor is ARM%s";
const char eabi_fact[] = "it is an EABI program, and this kernel takes only the old ABI";
/* What "armv4l" names: see processor_architecture. */
static const char v4_or_v4t[] = "v4 or ARMv4T";

static char lower_case(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/* Whether the kernel's `core` of `length` bytes is the architecture `name`. */
static bool names_architecture(const char *core, size_t length, const char *name)
{
    for (size_t i = 0; i < length; ++i)
        if (name[i] == '\0' || lower_case(name[i]) != core[i])
            return false;
    return name[length] == '\0' ||
           strncmp(name + length, application_profile, sizeof application_profile) == 0;
}

bool ended_by_illegal_instruction(int status)
{
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGILL;
}

int processor_architecture(const char *machine)
{
    size_t prefix = sizeof machine_prefix - 1;
    if (strncmp(machine, machine_prefix, prefix) != 0)
        return NO_ARCHITECTURE;
    const char *core = machine + prefix;
    size_t length = strlen(core);
    if (length < 2 || (core[length - 1] != 'l' && core[length - 1] != 'b'))
        return NO_ARCHITECTURE;
    for (int number = 1; number < ARCHITECTURES; ++number)
        if (names_architecture(core, length - 1, architecture_name(number)))
            return number;
    return NO_ARCHITECTURE;
}

static bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool takes_only_old_abi(const char *release)
{
    /* Its major, minor and patch numbers, each in VERSION_BITS bits. */
    unsigned long version = 0;
    for (int part = 0; part < VERSION_PARTS; ++part) {
        unsigned long number = 0;
        int digits = 0;
        for (; is_digit(*release) && digits < VERSION_DIGITS_LIMIT; ++digits)
            number = number * 10 + static_cast<unsigned long>(*release++ - '0');
        if (digits == 0 || is_digit(*release) || (part < VERSION_PARTS - 1 && *release++ != '.'))
            return false;
        version = (version << VERSION_BITS) | number;
    }
    /* EABI came with 2.6.16. */
    return version < ((2UL << VERSION_BITS | 6UL) << VERSION_BITS | 16UL);
}

/* The readers below take their item from `at`, move it past the item, and
   fail at `end`. */

static bool take_uleb128(const unsigned char *&at, const unsigned char *end, unsigned long &value)
{
    value = 0;
    for (int i = 0; i < ULEB128_BYTES_LIMIT && at < end; ++i) {
        unsigned char byte = *at++;
        value |= static_cast<unsigned long>(byte & 0x7f) << (7 * i);
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

static bool take_length(const unsigned char *&at, const unsigned char *end, bool big,
                        unsigned long &value)
{
    if (static_cast<size_t>(end - at) < LENGTH_SIZE)
        return false;
    value = field(at, LENGTH_SIZE, big);
    at += LENGTH_SIZE;
    return true;
}

static bool skip_text(const unsigned char *&at, const unsigned char *end)
{
    while (at < end)
        if (*at++ == '\0')
            return true;
    return false;
}

static bool skip_value(unsigned long tag, const unsigned char *&at, const unsigned char *end)
{
    unsigned long number = 0;
    if (tag == TAG_COMPATIBILITY)
        return take_uleb128(at, end, number) && skip_text(at, end);
    if (tag == TAG_CPU_RAW_NAME || tag == TAG_CPU_NAME || (tag >= TAG_BY_PARITY && tag % 2 == 1))
        return skip_text(at, end);
    return take_uleb128(at, end, number);
}

/* Tag_CPU_arch among the attributes of the whole file. */
static int file_architecture(const unsigned char *at, const unsigned char *end)
{
    while (at < end) {
        unsigned long tag = 0;
        if (!take_uleb128(at, end, tag))
            return NO_ARCHITECTURE;
        if (tag == TAG_CPU_ARCH) {
            unsigned long value = 0;
            return take_uleb128(at, end, value) ? static_cast<int>(value) : NO_ARCHITECTURE;
        }
        if (!skip_value(tag, at, end))
            return NO_ARCHITECTURE;
    }
    return NO_ARCHITECTURE;
}

/* The vendor's attributes: the file's, or those of some sections or symbols,
   each with its tag and its size, which counts the tag and the size too. */
static int vendor_architecture(const unsigned char *at, const unsigned char *end, bool big)
{
    while (at < end) {
        const unsigned char *start = at;
        unsigned long tag = 0, size = 0;
        if (!take_uleb128(at, end, tag) || !take_length(at, end, big, size) ||
            size < static_cast<size_t>(at - start) || size > static_cast<size_t>(end - start))
            return NO_ARCHITECTURE;
        if (tag == TAG_FILE)
            return file_architecture(at, start + size);
        at = start + size;
    }
    return NO_ARCHITECTURE;
}

/* The section: its format, then each vendor's part, with its length (which
   counts itself) and its name. */
static int attributes_architecture(const unsigned char *at, const unsigned char *end, bool big)
{
    if (at == end || *at++ != ATTRIBUTES_FORMAT)
        return NO_ARCHITECTURE;
    while (at < end) {
        const unsigned char *start = at;
        unsigned long length = 0;
        if (!take_length(at, end, big, length) || length < LENGTH_SIZE ||
            length > static_cast<size_t>(end - start))
            return NO_ARCHITECTURE;
        const unsigned char *vendor = at, *vendor_end = start + length;
        if (!skip_text(at, vendor_end))
            return NO_ARCHITECTURE;
        if (strncmp(reinterpret_cast<const char *>(vendor), aeabi_vendor, sizeof aeabi_vendor) == 0)
            return vendor_architecture(at, vendor_end, big);
        at = vendor_end;
    }
    return NO_ARCHITECTURE;
}

/* Reads the ELF header of a 32-bit ARM program file, and its byte order;
   false for any other file. */
static bool read_arm_header(int program, unsigned char *header, bool &big)
{
    if (!read_at(program, 0, header, ELF32_HEADER_SIZE) ||
        !is_elf_ident(header, ELF32_HEADER_SIZE) || header[ELF_CLASS_AT] != ELF_CLASS_32)
        return false;
    big = header[ELF_DATA_AT] == ELF_DATA_BIG_ENDIAN;
    return field(header + ELF_MACHINE_AT, 2, big) == MACHINE_ARM;
}

static arm_abi abi_in(const unsigned char *header, bool big)
{
    return (field(header + FLAGS_AT, 4, big) & eabi_version_mask) != 0 ? ABI_EABI : ABI_OLD;
}

arm_abi program_abi(int program)
{
    unsigned char header[ELF32_HEADER_SIZE];
    bool big = false;
    return read_arm_header(program, header, big) ? abi_in(header, big) : ABI_UNKNOWN;
}

/* The architecture of the program file open at `program`, whose ELF header is
   `header`. */
static int architecture_in(int program, const unsigned char *header, bool big)
{
    unsigned long headers = field(header + SECTION_HEADERS_AT, 4, big);
    unsigned long entry_size = field(header + SECTION_HEADER_SIZE_AT, 2, big);
    unsigned long count = field(header + SECTION_COUNT_AT, 2, big);
    if (entry_size != SECTION_HEADER_SIZE || count > SECTION_HEADERS_LIMIT)
        return NO_ARCHITECTURE;
    for (unsigned long i = 0; i < count; ++i) {
        unsigned char entry[SECTION_HEADER_SIZE];
        /* read_at refuses a start past 2 GiB, and a few headers past one within
           it cannot wrap an unsigned long. */
        if (!read_at(program, headers + i * SECTION_HEADER_SIZE, entry, sizeof entry))
            return NO_ARCHITECTURE;
        if (field(entry + SECTION_TYPE_AT, 4, big) != ARM_ATTRIBUTES_TYPE)
            continue;
        unsigned long offset = field(entry + SECTION_OFFSET_AT, 4, big);
        unsigned long size = field(entry + SECTION_SIZE_AT, 4, big);
        unsigned char section[ATTRIBUTES_SIZE_LIMIT];
        if (size > sizeof section || !read_at(program, offset, section, size))
            return NO_ARCHITECTURE;
        return attributes_architecture(section, section + size, big);
    }
    return NO_ARCHITECTURE;
}

int program_architecture(int program)
{
    unsigned char header[ELF32_HEADER_SIZE];
    bool big = false;
    return read_arm_header(program, header, big) ? architecture_in(program, header, big)
                                                 : NO_ARCHITECTURE;
}

/* The fact for a program built for `built_for` on a processor of the
   architecture `processor`, which it names `processor_name`. */
static bool write_architecture_fact(int built_for, int processor, const char *processor_name,
                                    char *fact)
{
    fact[0] = '\0';
    if (!is_named(processor) || !is_named(built_for) || built_for <= processor)
        return false;
    /* The names are all short enough for the longest fact to fit. */
    (void)snprintf(fact, FACT_SIZE, fact_format, architecture_name(built_for), processor_name);
    return true;
}

bool architecture_fact_for(int built_for, int processor, char *fact)
{
    return write_architecture_fact(built_for, processor, architecture_name(processor), fact);
}

bool architecture_fact(const char *machine, const char *release, int program, char *fact)
{
    fact[0] = '\0';
    /* The header is read once, for both facts. */
    unsigned char header[ELF32_HEADER_SIZE];
    bool big = false;
    bool arm = read_arm_header(program, header, big);
    /* A program that cannot make a system call there needs no other fact. */
    if (arm && takes_only_old_abi(release) && abi_in(header, big) == ABI_EABI) {
        memcpy(fact, eabi_fact, sizeof eabi_fact);
        return true;
    }
    int processor = processor_architecture(machine);
    int built_for = arm ? architecture_in(program, header, big) : NO_ARCHITECTURE;
    if (processor == ARCHITECTURE_V4)
        return write_architecture_fact(built_for, ARCHITECTURE_V4T, v4_or_v4t, fact);
    return architecture_fact_for(built_for, processor, fact);
}

bool illegal_instruction_fact(const char *program_path, char *fact)
{
    fact[0] = '\0';
    struct utsname system;
    if (uname(&system) != 0 || processor_architecture(system.machine) == NO_ARCHITECTURE)
        return false;
    int program = open_regular_file(program_path);
    if (program < 0)
        return false;
    bool told = architecture_fact(system.machine, system.release, program, fact);
    close_quietly(program);
    return told;
}
