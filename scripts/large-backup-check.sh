#!/usr/bin/env bash
# Backs up a data folder of about 5 GB (every file smaller than 4 GiB, the tables past 4 GiB in
# the archive) and restores it (bench/archive/LargeBackupRun.cpp), then checks the archive with
# unzip -t and shows where its entries begin. Takes some minutes and about 10 GB of disk, which
# it frees again. With "table" as third argument, the data folder holds an article table of
# 4.5 GB instead (one file of more than 4 GiB).
# Usage: scripts/large-backup-check.sh [BUILD_DIR] [WORK_PARENT] [table]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build}
work=$(mktemp -d "${2:-/var/tmp}/zv-large-backup.XXXXXX")
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target zv_large_backup_run >/dev/null
status=0
"$build/bench/archive/zv_large_backup_run" "$work" ${3:-} || status=$?
archive="$work/projekt/backup/gross.zip"
if [ -f "$archive" ]; then
  unzip -tq "$archive"
  python3 - "$archive" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    for info in archive.infolist():
        print("%-20s at %13d%s" % (info.filename, info.header_offset,
                                  "  (past 4 GiB)" if info.header_offset >= 1 << 32 else ""))
PY
fi
echo "restore of the archive: $([ $status -eq 0 ] && echo OK || echo FAILED)"
exit $status
