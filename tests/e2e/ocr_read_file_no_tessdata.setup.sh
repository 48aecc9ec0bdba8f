# The pictures of ocr_read_file, and a language folder without any data.
source "$(dirname "${BASH_SOURCE[0]}")/ocr_read_file.setup.sh"
mkdir -p tessdata-none
