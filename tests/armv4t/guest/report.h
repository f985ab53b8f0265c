/* What a process received, one "PREFIX key=value" line each: its directory
   (cwd=), its arguments (argv=), its environment (env=, in order) and its open
   descriptors (fds=, ascending). */
#ifndef GUEST_REPORT_H
#define GUEST_REPORT_H

void report_process(int fd, const char *prefix, int argc, char **argv, char **envp);

#endif
