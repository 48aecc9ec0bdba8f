#!/bin/bash
# The table the window loads, and list files to import: a bare array, one
# with a fed record beside a Text one, and one that is not JSON, in the
# home folder, where the file dialogs start.
printf 'Headline,Name\nBreaking,Ann\nWeather,Bo\nSport,Cy\n' > "$WORK/players.csv"
printf '[{"type":"Text","name":"Bare","url":"players.csv","updateMs":0}]\n' > "$WORK/home/bare.json"
printf '{"dataSources":[{"type":"SDI","name":"Fed"},{"type":"Text","name":"Plain","url":"players.csv"}]}\n' > "$WORK/home/mixed.json"
printf '{"format":"Kavren-datasources","dataSources":[' > "$WORK/home/broken.json"
