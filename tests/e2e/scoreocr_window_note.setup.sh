# English language data only: text recognition without Russian has a note.
set -e
mkdir -p tessdata-eng
ln -sf /usr/share/tesseract-ocr/5/tessdata/eng.traineddata tessdata-eng/eng.traineddata
