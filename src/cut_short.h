/* A program file cut short, as a copy to a card pulled out before it ended
   leaves it: an ELF file shorter than its own headers say it is. Its ELF
   header, its program headers, the path that PT_INTERP names and the file's
   part of each PT_LOAD segment must all lie within it. A kernel meets a cut
   file in many ways, Linux 2.4's loader never checking that a read came back
   whole: a refused start with almost any error, or an end by a signal as soon
   as the program runs; so the launcher reads the file for this only after a
   failed start or an end by a signal. The file is read as untrusted bytes, in
   bounded reads into fixed buffers. */
#ifndef CUT_SHORT_H
#define CUT_SHORT_H

enum {
    /* The longest fact, with its zero: two numbers of ten digits and the
       words around them. */
    CUT_SHORT_FACT_SIZE = 80
};

/* A file's size, and the bytes its headers need. */
struct file_extent {
    unsigned long size;
    /* What the ELF header, the program headers, PT_INTERP's path and the
       PT_LOAD segments need, or 0 where it is not known: where the ELF header
       or the program headers themselves lie past the file's end, or a part
       past 2 GiB. */
    unsigned long needed;
};

/* Whether the ELF file open at `program`, whose first bytes `start` hold a
   whole ident and its machine (ELF_MACHINE_END bytes), lies short of its own
   headers, and then its size and what they need in `extent`. False where its
   program headers are of another size than its class's or more than
   PROGRAM_HEADERS_LIMIT, and where it cannot be read. */
bool is_cut_short(int program, const unsigned char *start, file_extent &extent);

/* The same for the file open at `program`, read from its start; false for a
   file that is no ELF file with a whole ident and machine. */
bool file_is_cut_short(int program, file_extent &extent);

/* Writes into `fact`, of CUT_SHORT_FACT_SIZE bytes, how the log says that a
   file of `extent` is cut short: "the file is cut short: N bytes; copy it
   again", or "the file is cut short: N of M bytes; copy it again" where what
   its headers need is known. */
void cut_short_fact(const file_extent &extent, char *fact);

/* Whether the regular file at `program_path` is an ELF file cut short, and
   then the fact, as cut_short_fact writes it, into `fact`; `fact` is left as
   it was otherwise. */
bool cut_short_fact_of(const char *program_path, char *fact);

#endif
