/* The first program of the 32-bit test machine, run from its initramfs: loads
 * the drivers its disks and shared folder need (Debian's kernel has them as
 * modules), mounts the root disk and hands over to the program the kernel's
 * command line names as bedinit=, inside that root.
 * Built static for i686: the initramfs holds nothing else but the modules. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static void fail(const char *what) {
    fprintf(stderr, "bedinit: %s: %s\n", what, strerror(errno));
    sync();
    /* Power off, so that qemu ends instead of hanging on a panicked guest. */
    int trigger = open("/proc/sysrq-trigger", O_WRONLY);
    if (trigger >= 0) write(trigger, "o", 1);
    for (;;) pause();
}

/* Every module named in /modules, one path a line, in the order given. */
static void load_modules(void) {
    FILE *list = fopen("/modules", "r");
    if (!list) fail("/modules");
    char path[512];
    while (fgets(path, sizeof path, list)) {
        path[strcspn(path, "\n")] = 0;
        if (!path[0]) continue;
        int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) fail(path);
        if (syscall(SYS_finit_module, fd, "", 0) != 0 && errno != EEXIST) {
            fprintf(stderr, "bedinit: loading a module\n");
            fail(path);
        }
        close(fd);
    }
    fclose(list);
}

static void wait_for(const char *device) {
    for (int tries = 0; tries < 200; tries++) {
        if (access(device, F_OK) == 0) return;
        usleep(50000);
    }
    errno = ENOENT;
    fail(device);
}

int main(void) {
    mkdir("/dev", 0755);
    mkdir("/proc", 0755);
    mkdir("/newroot", 0755);
    if (mount("devtmpfs", "/dev", "devtmpfs", 0, NULL) != 0) fail("mount /dev");
    if (mount("proc", "/proc", "proc", 0, NULL) != 0) fail("mount /proc");
    load_modules();
    wait_for("/dev/vda");
    if (mount("/dev/vda", "/newroot", "ext4", 0, NULL) != 0) fail("mount /dev/vda");
    const char *program = getenv("bedinit");
    if (!program) program = "/sbin/init";
    umount("/proc");
    if (mount("/dev", "/newroot/dev", NULL, MS_MOVE, NULL) != 0) fail("move /dev");
    if (chdir("/newroot") != 0) fail("chdir /newroot");
    if (mount(".", "/", NULL, MS_MOVE, NULL) != 0) fail("move the root");
    if (chroot(".") != 0) fail("chroot");
    if (chdir("/") != 0) fail("chdir /");
    char *const argv[] = {(char *)program, NULL};
    execv(program, argv);
    fail(program);
    return 1;
}
