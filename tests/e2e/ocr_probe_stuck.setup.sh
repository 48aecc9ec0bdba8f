# Language data that never arrives: the engine's probe waits in a pipe.
set -e
mkdir -p tessdata-stuck
mkfifo tessdata-stuck/eng.traineddata
