# The 40-line VB.NET script the run puts in the settings: the corpus's own
# copy, so the unit corpus and this run judge the same text.
set -e
cp "$(dirname "${BASH_SOURCE[0]}")/../remote/data/vb/choose_input.vb" choose_input.vb
