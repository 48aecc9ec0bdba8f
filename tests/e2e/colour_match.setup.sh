# The skewed chart with a cast, the same chart under another light and its
# patch centres, made by the fixture "colour_chart"
# (tests/e2e/colour_chart/make_chart.cpp).
set -e
from=${KVN_COLOUR_CHART:?the e2e runner sets KVN_COLOUR_CHART}
cp "$from/skewed.png" cast.png
cp "$from/ref.png" "$from/skewed-centres.txt" .
printf '%s' "$WORK" >work-folder.txt
