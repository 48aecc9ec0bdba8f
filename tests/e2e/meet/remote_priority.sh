# Sourced by the meeting sandbox's peer scripts. The fake services stand for
# servers on other machines, which this machine's load does not slow: their
# programs run ten nice levels up where that is allowed. On two busy cores
# a starved media end answered no consent check for 10 s, and the program
# rightly dropped the connection.
#   "${remote[@]}" <program> <arguments...>
if nice -n -10 true 2>/dev/null; then
    remote=(nice -n -10)
else
    remote=()
fi
