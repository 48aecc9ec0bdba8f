# Sourced by the peer scripts of peers that stand for other machines
# (network video publishers, meeting services, call guests), which this
# machine's load does not slow: their programs run ten nice levels up where
# that is allowed. Starved on two busy cores, a meeting fake's media end
# answered no consent check for 10 s, and the program rightly dropped it.
#   "${remote[@]}" <program> <arguments...>
if nice -n -10 true 2>/dev/null; then
    remote=(nice -n -10)
else
    remote=()
fi
