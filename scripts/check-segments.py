#!/usr/bin/env python3
"""Fails when an executable segment of BINARY holds anything but code.

    check-segments.py BINARY

The link places sections by cmake/startup-code.ld; an output section put in the wrong spot of
the default script lands in the code's segment, where read-only data would be executable.
"""
import re
import subprocess
import sys

CODE = re.compile(r'^\.(init|plt|plt\.got|plt\.sec|text|text\..*|fini|iplt)$')


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = subprocess.run(['readelf', '-lW', sys.argv[1]], capture_output=True, text=True, check=True).stdout
    headers = [line.split() for line in out.splitlines() if line.strip().startswith(('LOAD', 'PHDR', 'INTERP', 'DYNAMIC', 'NOTE', 'TLS', 'GNU_'))]
    mapping = re.findall(r'^\s+(\d\d)\s+(.*)$', out.split('Section to Segment mapping:')[1], re.M)
    wrong = []
    for index, sections in mapping:
        header = headers[int(index)]
        if header[0] != 'LOAD' or 'E' not in header[6:-1]:
            continue
        wrong += [name for name in sections.split() if not CODE.match(name)]
    if wrong:
        sys.exit('%s: not code, in an executable segment: %s' % (sys.argv[1], ' '.join(wrong)))
    print('%s: only code in its executable segments' % sys.argv[1])


if __name__ == '__main__':
    main()
