#!/usr/bin/env bash
# Runs the Windows saving tests that need small or locked disks: a 1 MiB tmpfs
# ("full"), a tmpfs with room for a single file ("inodes") and a 2 MiB ext2
# image, which cannot reserve space, with a folder that refuses new files
# ("ext2/locked", immutable, holding open.bin = 04 04 04). Wine reaches them
# through its Z: drive, named in VANTREL_SMALL_DISKS.
#   small_disks_win32.sh WINE TEST_EXE
# Exits 77 (skipped) where mounting is not allowed.
set -euo pipefail
wine=$1
exe=$2
home=$(mktemp -d /tmp/vantrel-disks-XXXXXX)
cleanup() {
  chattr -i "$home/ext2/locked" 2>/dev/null || true
  for point in ext2 inodes full; do
    mountpoint -q "$home/$point" 2>/dev/null && umount "$home/$point"
  done
  rm -rf "$home"
}
trap cleanup EXIT
mkdir "$home/full" "$home/inodes" "$home/ext2"
if ! mount -t tmpfs -o size=1m tmpfs "$home/full" 2>/dev/null; then
  echo "small_disks_win32: mounting a tmpfs is not allowed here: skipped"
  exit 77
fi
# The root folder takes one of the two inodes: one file fits.
mount -t tmpfs -o size=1m,nr_inodes=2 tmpfs "$home/inodes"
truncate -s 2M "$home/disk.img"
mkfs.ext2 -q -F -m 0 "$home/disk.img"
mount -o loop "$home/disk.img" "$home/ext2"
mkdir "$home/ext2/locked"
printf '\004\004\004' > "$home/ext2/locked/open.bin"
chattr +i "$home/ext2/locked"
VANTREL_SMALL_DISKS="Z:${home//\//\\}" "$wine" "$exe" --gtest_filter='DocumentWin32SmallDisk*'
