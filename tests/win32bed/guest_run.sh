#!/bin/sh
# Every later boot of the 32-bit machine, as its first process: mounts the
# folder the host shares (9p, tag "share") at /share, runs /share/guest_tests.sh
# there with its output on the console and in /share/guest.log, and powers off.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
mkdir -p /dev/pts /dev/shm && mount -t devpts devpts /dev/pts && mount -t tmpfs tmpfs /dev/shm
mkdir -p /share
if mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 share /share; then
  bash /share/guest_tests.sh 2>&1 | tee /share/guest.log
fi
sync
echo o >/proc/sysrq-trigger
sleep 60
