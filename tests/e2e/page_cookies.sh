#!/bin/bash
# The operator's web profile kept across starts, judged from outside:
#   page_cookies.sh <kavren> <work>
# A page of a local HTTP server sets a lasting cookie and a localStorage
# token in the operator's page of a first start, which then quits; in a
# second start a page of the site in the operator's profile sees both, and
# a page named from elsewhere (off the record) sees neither. Each page
# tells the server what it saw (its access log). The work folder, and so
# the data folder below it, is its owner's alone, as root's home is: a
# host of root's pages runs as an id of its own, which cannot enter it.
set -u
kavren=${1:?program}
work=${2:?work folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/free_port.sh"
. "$here/program_starts.sh"
fresh_work "$work" www
chmod 700 "$work"
cat >www/set.html <<'HTML'
<!doctype html><html><body style="margin: 0; background: #0000FF"><script>
document.cookie = "kvn=kept; max-age=86400; path=/";
localStorage.setItem("kvn", "token");
fetch("/set-done").then(function () { document.body.style.background = "#00C800"; });
</script></body></html>
HTML
cat >www/see.html <<'HTML'
<!doctype html><html><body><script>
fetch("/seen-" + location.hash.slice(1) + "?cookie=" + encodeURIComponent(document.cookie || "none") +
      "&token=" + encodeURIComponent(localStorage.getItem("kvn") || "none"));
</script></body></html>
HTML
serve_pages page_cookies set.html
site=http://127.0.0.1:$port
failures=0
fail() { echo "page_cookies: $*"; failures=$((failures + 1)); }

# The first start: the operator's page logs in, then the program quits.
cat >first.js <<JS
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var page = kvn.addInput("Browser", JSON.stringify({path: "$site/set.html", browser: {width: 320, height: 180}}));
waitFor(function () { return kvn.readFile("$work/http.log").indexOf("GET /set-done") >= 0; }, "the page set its cookie", 60000);
kvn.log("set");
"ok";
JS
start_program "$work/first" "$kavren" --eval "$work/first.js" --eval-wait 0
wait_logged "$work/first" set || fail "the first start's page: $(grep '^\[eval\]' first/output.txt) $(tail -3 first/errors.txt)"
kill -TERM $program
for _ in $(seq 1 600); do kill -0 $program 2>/dev/null || break; sleep 0.1; done
kill -0 $program 2>/dev/null && { fail "the first start did not quit"; kill -KILL $program; }
wait $program

# The second start, on the same data folder: the operator's page and one
# named from elsewhere.
cat >second.js <<JS
var own = kvn.addInput("Browser", JSON.stringify({path: "$site/see.html#own", browser: {width: 320, height: 180}}));
var caller = kvn.addInput("Browser", JSON.stringify({path: "$site/see.html#caller", namedElsewhere: "$site/see.html#caller",
                                                      browser: {width: 320, height: 180}}));
waitFor(function () { var log = kvn.readFile("$work/http.log"); return log.indexOf("/seen-own") >= 0 && log.indexOf("/seen-caller") >= 0; },
        "both pages told what they saw", 60000);
kvn.log("seen");
"ok";
JS
mv first/output.txt first/output-1.txt
mv first/errors.txt first/errors-1.txt
start_program "$work/first" "$kavren" --eval "$work/second.js" --eval-wait 0
wait_logged "$work/first" seen || fail "the second start's pages: $(grep '^\[eval\]' first/output.txt) $(tail -3 first/errors.txt)"
kill -TERM $program 2>/dev/null
wait $program
grep -q "GET /seen-own?cookie=kvn%3Dkept&token=token " http.log ||
    fail "the operator's page after the restart saw: $(grep -o 'GET /seen-own[^ ]*' http.log)"
grep -q "GET /seen-caller?cookie=none&token=none " http.log ||
    fail "the page named from elsewhere saw: $(grep -o 'GET /seen-caller[^ ]*' http.log)"
grep -o 'GET /seen-[^ ]*' http.log
exit $((failures > 0))
