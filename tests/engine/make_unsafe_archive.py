#!/usr/bin/python3
"""Writes a 7z archive whose item names the 7z command refuses to store.

usage: make_unsafe_archive.py ARCHIVE CONTENT_FILE NAME...
Every item gets the bytes of CONTENT_FILE under the given name, as it stands.
"""
import sys

import py7zr


def main():
    archive, content, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    with py7zr.SevenZipFile(archive, 'w') as out:
        for name in names:
            out.write(content, name)


if __name__ == '__main__':
    main()
