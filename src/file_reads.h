/* Reads of files whose bytes are untrusted (launcher.conf, a program file):
   opened only when regular, read in bounded reads into fixed buffers, at
   offsets below 2 GiB; and the fields of an ELF file's start. */
#ifndef FILE_READS_H
#define FILE_READS_H

#include <stddef.h>

enum {
    ELF_MAGIC_SIZE = 4,
    ELF_IDENT_SIZE = 16,
    ELF_CLASS_AT = 4,
    ELF_DATA_AT = 5,
    ELF_CLASS_32 = 1,
    ELF_CLASS_64 = 2,
    ELF_DATA_LITTLE_ENDIAN = 1,
    ELF_DATA_BIG_ENDIAN = 2,
    ELF_MACHINE_AT = 18,
    ELF_MACHINE_END = 20,
    /* Offsets past this are refused: no program file on the device comes near
       it, and every offset then fits a 32-bit off_t. */
    OFFSET_LIMIT = 0x7fffffff
};

/* The e_machine numbers that have names here. */
enum elf_machine {
    MACHINE_UNKNOWN = 0,
    MACHINE_X86 = 3,
    MACHINE_MIPS = 8,
    MACHINE_POWERPC = 20,
    MACHINE_POWERPC64 = 21,
    MACHINE_ARM = 40,
    MACHINE_X86_64 = 62,
    MACHINE_AARCH64 = 183,
    MACHINE_RISCV = 243
};

/* The UTF-8 byte-order mark that Windows editors may put at a file's start. */
extern const char byte_order_mark[4];
enum { BYTE_ORDER_MARK_LENGTH = sizeof byte_order_mark - 1 };

/* Opens the file at `path` for reading if it is a regular file, without
   waiting on a FIFO; -1 otherwise. A FIFO or a device could keep the launcher
   waiting. */
int open_regular_file(const char *path);

/* Reads up to `size` bytes into `bytes`, stopping early only at the end of the
   file, and tells in `length` how many it read. False on a read error. */
bool read_up_to(int file, unsigned char *bytes, size_t size, size_t &length);

/* Reads `size` bytes at `offset`, all of them or fails. */
bool read_at(int file, unsigned long offset, unsigned char *bytes, size_t size);

/* An unsigned field of 2 or 4 bytes in the file's byte order. */
unsigned long field(const unsigned char *at, size_t size, bool big_endian);

/* Whether the `length` bytes at `bytes` begin with the text `mark`. */
bool starts_with(const unsigned char *bytes, size_t length, const char *mark);

/* Whether the `length` bytes at `start` begin with the first `length` bytes of
   the ELF magic, up to all of it. */
bool has_elf_magic(const unsigned char *start, size_t length);

/* Whether they hold a whole ELF ident of a known class and byte order. */
bool is_elf_ident(const unsigned char *start, size_t length);

enum {
    ELF_HEADER_MAX = 64,
    PROGRAM_HEADER_MAX = 56,
    /* More program headers than any program has are not read. */
    PROGRAM_HEADERS_LIMIT = 256
};

/* Where the fields that lead to the program headers and to a segment's part of
   the file lie, in one class of ELF file; each fits a byte, which keeps the
   card binary small. */
struct elf_layout {
    unsigned char header_size;
    unsigned char word_size; /* of addresses and offsets: 4 or 8 */
    unsigned char headers_offset_at, header_size_at, header_count_at;
    unsigned char program_header_size;
    unsigned char segment_offset_at, segment_size_at; /* p_offset, p_filesz */
};

/* The layout of the ELF file whose whole ident `ident` is. */
const elf_layout &elf_layout_of(const unsigned char *ident);

/* Reads the address-sized field at `at`, of `size` bytes (4 or 8), into
   `value`; false for an 8-byte one that does not fit in 32 bits. */
bool read_word(const unsigned char *at, size_t size, bool big_endian, unsigned long &value);

#endif
