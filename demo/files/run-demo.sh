#!/bin/sh
# Started by the stub after extraction, from the destination folder.
echo "Tavro demo: extracted to $(pwd)" > demo-ran.txt
