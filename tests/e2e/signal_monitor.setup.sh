# The body of the refused macros import: a macros file cut off mid-way.
printf '{"Kavren": "macros", "version": 1, "macros": [{"name": "Injected", "steps": [' >post-body.txt
