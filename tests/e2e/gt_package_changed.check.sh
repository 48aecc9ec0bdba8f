#!/bin/bash
# After gt_package_changed.js: data/gt holds one folder, the new version's
# one picture, and no empty folder.
set -u
. "$(dirname "$0")/gt_folders.sh"
cd "${WORK:?}"
gt_folders_hold 1 1 || { echo "gt_package_changed: the old version's pictures are left" >&2; exit 1; }
