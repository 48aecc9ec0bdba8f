#!/bin/bash
# For page_media.js, in WORK: a page of the http peer that, when told,
# plays forty thousand audio elements of another site (localhost in place
# of 127.0.0.1), each of its own address, in batches, and turns green.
set -eu
mkdir -p www
cat >www/media.html <<HTML
<!doctype html><html><body style="margin: 0; background: #0000FF"><script>
function go() {
    var other = "http://localhost:$KVN_PEER_HTTP_PORT/none/", n = 0;
    function batch() {
        for (var i = 0; i < 1000; ++i, ++n) {
            var a = document.createElement("audio");
            a.preload = "none";
            a.src = other + "m" + n + ".mp3";
            a.play().catch(function () {});
            a.pause();
            a.removeAttribute("src");
        }
        if (n < 40000)
            setTimeout(batch, 0);
        else
            document.body.style.background = "#00C800";
    }
    batch();
}
</script></body></html>
HTML
