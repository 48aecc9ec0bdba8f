# Layers files for the Import button: twelve slots naming White by title,
# and one that is not JSON.
set -e
printf '%s' "$WORK" >work-folder.txt
{
    printf '{"format":"Kavren-layers","layers":['
    for i in $(seq 1 12); do
        [ "$i" -gt 1 ] && printf ','
        printf '{"input":"old-%s","inputTitle":"White","inputNumber":99,"position":{"zoom":0.3,"panX":1e300}}' "$i"
    done
    printf ']}\n'
} >twelve.json
printf '{"format":"Kavren-layers","layers":[{"input":' >bad.json
