# The pictures of ocr_read_file and its English-only language folder.
source "$(dirname "${BASH_SOURCE[0]}")/ocr_read_file.setup.sh"
