#!/bin/bash
printf "%s" "$PWD" >work-folder.txt
