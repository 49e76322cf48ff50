#!/usr/bin/env bash
# Builds the 32-bit test machine into CACHE/image: Debian's 686 kernel, an
# initramfs of our own (guest_init.c and the modules in guest_modules), and an
# ext4 root disk of Debian 12 i386 (minbase) with the packages of
# guest_packages. Only debootstrap's first stage and the downloads run here;
# everything that runs 32-bit code runs inside qemu-system-i386.
#   build_image.sh CACHE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=$1
work=$cache/work
image=$cache/image
source "$here/qemu.sh"
rm -rf "$work" "$image"
mkdir -p "$work" "$image"
step() { echo "== win32 bed: $* ($(date -u +%T))"; }

# Debian's archive as the host's apt reaches it.
mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
  grep -E '^(URIs:|deb )' | grep -o -m1 'https\?://[^ ]*/debian/\?' || true)
mirror=${mirror%/}
[ -n "$mirror" ] || { echo "build_image: no Debian mirror in apt's sources" >&2; exit 1; }

# A private apt for i386, apart from the host's own state.
step "package lists of $mirror (i386)"
apt=$work/apt
mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/etc/apt.conf.d" "$apt/etc/preferences.d" \
  "$apt/etc/sources.list.d"
: >"$apt/status"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
sources="deb [signed-by=$keyring] $mirror bookworm main
deb [signed-by=$keyring] $mirror bookworm-updates main
deb [signed-by=$keyring] $mirror-security bookworm-security main"
printf '%s\n' "$sources" >"$apt/etc/sources.list"
cat >"$apt/apt.conf" <<CONF
Dir::State "$apt"; Dir::State::lists "$apt/lists"; Dir::State::status "$apt/status";
Dir::Cache "$apt"; Dir::Cache::archives "$apt/archives";
Dir::Etc "$apt/etc"; Dir::Etc::sourcelist "$apt/etc/sources.list";
Dir::Etc::sourceparts "$apt/etc/sources.list.d"; Dir::Etc::parts "$apt/etc/apt.conf.d";
Dir::Etc::preferencesparts "$apt/etc/preferences.d";
APT::Architecture "i386"; APT::Architectures { "i386"; };
APT::Sandbox::User "root"; Debug::NoLocking "1";
CONF
export APT_CONFIG=$apt/apt.conf
apt-get update -qq

step "debootstrap, first stage"
root=$work/root
nice -n 19 debootstrap --foreign --arch=i386 --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" ||
  { tail -20 "$work/debootstrap.log"; exit 1; }

step "kernel"
kernel_package=$(apt-cache depends linux-image-686 | sed -n 's/^ *Depends: \(linux-image-[0-9].*-686\)$/\1/p' | head -1)
(cd "$work" && apt-get download -qq "$kernel_package")
dpkg-deb -x "$work/$kernel_package"_*.deb "$work/kernel"
version=${kernel_package#linux-image-}
depmod -b "$work/kernel" "$version"
cp "$work/kernel/boot/vmlinuz-$version" "$image/vmlinuz"

step "initramfs"
initramfs=$work/initramfs
mkdir -p "$initramfs"
gcc -m32 -march=i686 -static -O2 -Wall -o "$initramfs/init" "$here/guest_init.c"
# Each module after the ones it needs (modules.dep lists those last-needed first).
modules_dir=$work/kernel/lib/modules/$version
declare -A taken=()
take_module() {
  [ -n "${taken[$1]:-}" ] && return
  taken[$1]=1
  local needs dep
  needs=$(sed -n "s|^$1: *||p" "$modules_dir/modules.dep")
  for dep in $(printf '%s\n' $needs | tac); do take_module "$dep"; done
  mkdir -p "$initramfs/$(dirname "$1")"
  cp "$modules_dir/$1" "$initramfs/$1"
  echo "/$1" >>"$initramfs/modules"
}
: >"$initramfs/modules"
for module in $(grep -o '^kernel/[^ ]*' "$here/guest_modules"); do take_module "$module"; done
(cd "$initramfs" && find . | cpio -o -H newc --quiet | gzip -1) >"$image/initrd.img"

step "downloading $(grep -o '^[a-z0-9.+-]*' "$here/guest_packages" | tr '\n' ' ')"
apt-get install -qq -y --download-only --no-install-recommends \
  -o Dir::Cache::archives="$root/var/cache/apt/archives" \
  $(grep -o '^[a-z0-9.+-]*' "$here/guest_packages") >/dev/null
cp -r "$apt/lists/." "$root/var/lib/apt/lists/"
rm -rf "$root/var/lib/apt/lists/partial"
printf '%s\n' "$sources" >"$root/etc/apt/sources.list"
mkdir -p "$root/norix"
cp "$here/guest_build.sh" "$here/guest_run.sh" "$here/guest_packages" "$root/norix/"
# The machine's own console and a tmpfs /tmp; no network at all.
printf '127.0.0.1 localhost bed\n' >"$root/etc/hosts"

step "root disk"
mke2fs -q -t ext4 -d "$root" -L bedroot "$work/root.img" 6G

step "first boot: second stage and packages (qemu-system-i386)"
boot_bed "$image/vmlinuz" "$image/initrd.img" "$work/root.img" /norix/guest_build.sh "" 7200 "$work/first-boot.log"
debugfs -R "stat /norix/built" "$work/root.img" 2>/dev/null | grep -q Inode ||
  { tail -30 "$work/first-boot.log"; echo "build_image: the first boot did not finish" >&2; exit 1; }
replay_journal "$work/root.img"
mv "$work/root.img" "$image/root.img"
cp "$work/first-boot.log" "$image/first-boot.log"
rm -rf "$work"
