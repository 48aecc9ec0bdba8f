echo "the check saw no recording"
exit 3
