# Scripts for prompter.js: the same Markdown as .md, .MD and .mdx, a file
# of exactly 8 MiB and one of a byte more, a FIFO, and where the work
# folder is (the script names files by absolute path).
set -e
for name in script.md script.MD script.mdx; do
    printf '# Opening\r\nSay **this** and [the link](http://x.invalid)\r\n- first item\r\n' >"$name"
done
head -c 8388608 /dev/zero | tr '\0' 'a' >exact.txt
head -c 8388609 /dev/zero | tr '\0' 'a' >over.txt
rm -f pipe && mkfifo pipe
printf '%s' "$WORK" >work-folder.txt
