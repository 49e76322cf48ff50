#!/bin/sh
# The first boot of the 32-bit machine, as its first process: finishes the
# Debian root (debootstrap's second stage), installs the packages that
# scripts/test-win32 laid into the archive cache (no network), and powers off.
# /norix/built tells the host that all of it worked.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive
power_off() { sync; echo o >/proc/sysrq-trigger; sleep 60; }
fail() { echo "guest_build: $*"; power_off; }
mount -t proc proc /proc
mount -t sysfs sys /sys
echo "guest_build: debootstrap's second stage"
/debootstrap/debootstrap --second-stage || fail "the second stage failed"
mountpoint -q /proc || mount -t proc proc /proc
echo "guest_build: installing $(grep -o '^[a-z0-9.+-]*' /norix/guest_packages | tr '\n' ' ')"
apt-get install -y -q --no-install-recommends -o Acquire::Retries=0 \
  $(grep -o '^[a-z0-9.+-]*' /norix/guest_packages) || fail "apt-get install failed"
apt-get clean
rm -rf /var/lib/apt/lists/*
echo bed >/etc/hostname
touch /norix/built
echo "guest_build: done"
power_off
