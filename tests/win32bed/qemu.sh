# boot_bed KERNEL INITRD ROOT.img PROGRAM SHARE SECONDS LOG: boots the 32-bit
# machine with PROGRAM as its first process, the folder SHARE (when not empty)
# as the 9p share "share" and ROOT.img written through only when SHARE is empty
# (the builds); the test runs change nothing on it. The console goes to LOG.
# qemu runs at the lowest priority: the build machine's cores are shared.
# The processor is qemu's fullest (SSE2 and beyond) less SMAP: qemu 7.2's
# emulated IRET reads a user-mode stack as the kernel would, so with SMAP on
# every return of 32-bit Wine into Windows code through IRET is a kernel oops.
boot_bed() {
  local kernel=$1 initrd=$2 disk=$3 program=$4 share=$5 seconds=$6 log=$7 drive
  drive="file=$disk,if=virtio,format=raw,cache=unsafe"
  local extra=()
  if [ -n "$share" ]; then
    drive+=",snapshot=on"
    extra=(-virtfs "local,path=$share,mount_tag=share,security_model=none,id=share")
  fi
  timeout --foreground "$seconds" nice -n 19 qemu-system-i386 -machine pc -accel tcg,thread=multi \
    -cpu "${NORIX_BED_CPU:-max,smap=off}" -smp 2 -m 2047 -nographic -monitor none -serial stdio -nic none -no-reboot \
    -kernel "$kernel" -initrd "$initrd" \
    -append "console=ttyS0 loglevel=4 panic=-1 bedinit=$program" \
    -drive "$drive" "${extra[@]}" </dev/null >"$log" 2>&1 || true
}

# replay_journal ROOT.img: replays, on the host, a journal the machine left
# behind (a power-off without unmounting), so that the boots of the tests,
# which never write the image, do not each replay it under emulation.
replay_journal() {
  dumpe2fs -h "$1" 2>/dev/null | grep -q '^Filesystem features:.*needs_recovery' || return 0
  e2fsck -fy "$1" >/dev/null 2>&1 || [ $? -le 1 ] ||
    { echo "win32 bed: e2fsck could not repair $1" >&2; return 1; }
}
