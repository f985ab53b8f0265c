/* The smallest C launcher doing the same job, the yardstick for memory: read the
   name, fork, put both streams on one log, set the library path, run the program,
   wait for it, sync, and become the menu. No checks beyond what it needs. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

int main(void)
{
    static char name[256], log_path[512], path[100];
    static char library[] = "LD_LIBRARY_PATH=./Corvelane";
    FILE *conf = fopen("launcher.conf", "r");
    pid_t child;

    if (conf == NULL || fscanf(conf, "%255s", name) != 1)
        return 1;
    fclose(conf);
    snprintf(log_path, sizeof log_path, "%s_launcher.log", name);
    child = fork();
    if (child == 0) {
        int log = open(log_path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(log, 1);
        dup2(log, 2);
        close(log);
        if (getcwd(path, sizeof path) == NULL)
            return 1;
        snprintf(path + strlen(path), sizeof path - strlen(path), "/%s", name);
        printf("[ Starting\xC2\xA0]---{ %s }-----------------------\n", path);
        fflush(stdout);
        putenv(library);
        execl(path, path, (char *)0);
        puts("FAILED !");
        return 1;
    }
    waitpid(child, NULL, 0);
    sync();
    chdir(MENU_DIR);
    execl(MENU_DIR "/gp2xmenu", MENU_DIR "/gp2xmenu", (char *)0);
    printf("Could not execute %s\n", MENU_DIR "/gp2xmenu");
    return 1;
}
