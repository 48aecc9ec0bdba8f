# The chart with a cast and its fitted match, made by the fixture
# "colour_chart" (tests/e2e/colour_chart/make_chart.cpp).
set -e
from=${KVN_COLOUR_CHART:?the e2e runner sets KVN_COLOUR_CHART}
cp "$from/cast.png" "$from/match.json" "$from/match.cube" "$from/centres.txt" .
printf '%s' "$WORK" >work-folder.txt
