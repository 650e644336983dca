#!/usr/bin/env python3
"""Writes the linker script that puts the code a start runs (and the read-only data it reads) first.

    startup-code.py BINARY LINK_MAP PROFILE... > cmake/startup-code.ld

BINARY is bin/tovrin-app as built with -ffunction-sections, LINK_MAP the map its link wrote, and
each PROFILE a callgrind profile (bench_startup --profile) of a start of that same binary, with
mangled names. The functions of the executable that ran, first those of the first profile, are
found by address in the link map: the input section holding each one (an archive member's
.text.<name>, or .text.startup.<name> for a static initialiser) is named with its file, so that
a local name many files share (__tcf_0) takes only the one that ran.
"""
import bisect
import re
import subprocess
import sys

GENERIC = {'.text', '.text.startup', '.text.unlikely', '.text.hot', '.text.exit'}


def input_sections(map_path, kind='.text'):
    """(address, size, section, file) of every input section of a kind (.text, .rodata) in a GNU
    ld link map."""
    sections = []
    pending = None
    in_memory_map = False
    one_line = re.compile(r'^ (' + re.escape(kind) + r'\S*)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)')
    name_only = re.compile(r'^ (' + re.escape(kind) + r'\S*)\s*$')
    place = re.compile(r'^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)')
    with open(map_path) as lines:
        for line in lines:
            if not in_memory_map:
                in_memory_map = line.startswith('Linker script and memory map')
                continue
            m = one_line.match(line)
            if m:
                sections.append((int(m.group(2), 16), int(m.group(3), 16), m.group(1), m.group(4)))
                pending = None
                continue
            m = name_only.match(line)
            if m:
                pending = m.group(1)
                continue
            if pending:
                m = place.match(line)
                if m:
                    sections.append((int(m.group(1), 16), int(m.group(2), 16), pending, m.group(3)))
                pending = None
    return sorted(s for s in sections if s[0] > 0 and s[1] > 0)


def function_addresses(binary):
    out = subprocess.run(['nm', '--defined-only', binary], capture_output=True, text=True, check=True).stdout
    addresses = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in 'tTwW':
            addresses.setdefault(parts[2], int(parts[0], 16))
    return addresses


def functions_that_ran(profile, binary_name):
    """Mangled names of the functions of binary_name in a callgrind profile, in file order."""
    names, seen, current_object = [], set(), None
    with open(profile) as lines:
        for line in lines:
            if line.startswith('ob='):
                current_object = line[3:].strip()
            elif line.startswith('fn=') and current_object and current_object.endswith('/' + binary_name):
                name = re.sub(r"'\d+$", '', line[3:].strip())  # callgrind's recursion marks
                if name not in seen and not name.startswith(('0x', '(')):
                    seen.add(name)
                    names.append(name)
    return names


def file_pattern(path):
    """An input file as a linker script names it: *archive.a:member.o, or *object.o."""
    m = re.match(r'(.*)\((.*)\)$', path)
    if m:
        return '*%s:%s' % (m.group(1).split('/')[-1], m.group(2))
    return '*' + path.split('/')[-1]


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    binary, map_path, profiles = sys.argv[1], sys.argv[2], sys.argv[3:]
    sections = input_sections(map_path)
    starts = [s[0] for s in sections]
    addresses = function_addresses(binary)
    binary_name = binary.split('/')[-1]
    chosen, seen, unplaced = [], set(), 0
    for profile in profiles:
        ran = functions_that_ran(profile, binary_name)
        print('%s: %d functions of %s ran' % (profile, len(ran), binary_name), file=sys.stderr)
        if len(ran) < 1000:  # a start runs some 1,800
            # Seen in some runs: callgrind stops naming the executable's code part of the way
            # through (its later functions are of no object, "ob=???"), or the start ended early.
            sys.exit('%s: callgrind named only %d functions of %s (its log is beside it); run again'
                     % (profile, len(ran), binary_name))
        for name in ran:
            address = addresses.get(name)
            i = bisect.bisect_right(starts, address) - 1 if address is not None else -1
            if i < 0 or not sections[i][0] <= address < sections[i][0] + sections[i][1]:
                unplaced += 1
                continue
            _, _, section, path = sections[i]
            if section in GENERIC:
                continue
            entry = '%s(%s)' % (file_pattern(path), section)
            if entry not in seen:
                seen.add(entry)
                chosen.append(entry)
    if not chosen:
        sys.exit('no function of %s in the profiles' % binary_name)
    # Read-only data, which no profile sees: the tables of the files whose code ran (beyond their
    # static initialisers; the compiled QML files' units among them) and every resource file's
    # tree and names, which a start looks up, without the resources themselves.
    ran_in = {entry.split('(')[0] for entry in chosen if '(.text.startup.' not in entry}
    data, data_seen = [], set()
    for _, _, section, path in input_sections(map_path, '.rodata'):
        pattern = file_pattern(path)
        if section == '.rodata' or '.str' in section[len('.rodata'):] or '.cst' in section:
            continue  # shared or merged constants stay where the linker merges them
        wanted = ('qt_resource_struct' in section or 'qt_resource_name' in section) if 'qrc_' in pattern \
            else pattern in ran_in and 'qt_resource_data' not in section
        entry = '%s(%s)' % (pattern, section)
        if wanted and entry not in data_seen:
            data_seen.add(entry)
            data.append(entry)
    print('/* Written by scripts/order-startup-code: the code a start of tovrin-app runs, at the front')
    print('   of its text, and the read-only data it reads, before the rest. Sections that no longer')
    print('   exist are passed over by the linker. */')
    print('SECTIONS\n{\n  .text.startup_code :\n  {')
    for entry in chosen:
        print('    ' + entry)
    print('  }\n}\nINSERT BEFORE .text;')
    print('SECTIONS\n{\n  .rodata.startup_data :\n  {')
    for entry in data:
        print('    ' + entry)
    print('  }\n}\nINSERT BEFORE .rodata;')
    print('%d code sections, %d data sections; %d functions not found in the map'
          % (len(chosen), len(data), unplaced), file=sys.stderr)


if __name__ == '__main__':
    main()
