/* The bench boot of the emulated handheld's init. */
#ifndef GUEST_BENCH_H
#define GUEST_BENCH_H

/* Runs `rounds` rounds of the table's bench rows from the mounted card, and
   writes their times into BENCH_TIMES on it. */
void run_bench(const char *rounds);

#endif
