#!/bin/bash
# Vendor files for xml_comment_reads.js whose documents are mostly a
# comment, made by tests/support/hostile_files.py: a preset with a 16 MB
# comment before its input, one whose input's Triggers document holds a
# 16 MB comment, a shortcut template and a settings file of 15 MB.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
make=$here/../support/hostile_files.py
python3 "$make" comment-preset comment.vmix
python3 "$make" triggers-comment-preset triggers.vmix
python3 "$make" comment-shortcuts comment.vMixShortcutTemplate
python3 "$make" comment-settings comment.config
printf '%s' "$WORK" >work-folder.txt
