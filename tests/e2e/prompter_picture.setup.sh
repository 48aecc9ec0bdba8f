# For prompter_picture.js: where the work folder is (the hidden functions
# take absolute paths).
set -e
printf '%s' "$WORK" >work-folder.txt
