#!/bin/bash
printf "%s" "$WORK" >work-folder.txt
