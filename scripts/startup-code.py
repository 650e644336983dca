#!/usr/bin/env python3
"""Writes the linker script that puts the code a start runs (and the read-only data it reads) first.

    startup-code.py BINARY LINK_MAP [--keep OLD_SCRIPT] RECORDING... > cmake/startup-code.ld

BINARY is bin/tovrin as built with -ffunction-sections, LINK_MAP the map its link wrote, and
each RECORDING a start of that same binary: a callgrind profile (bench_startup --profile, with
mangled names), or a perf recording of its page faults (bench_startup --faults, a .perf file).
The functions of the executable that ran, first those of the first recording, are found by
address in the link map: the input section holding each one (an archive member's
.text.<name>, or .text.startup.<name> for a static initialiser) is named with its file, so that
a local name many files share (__tcf_0) takes only the one that ran. A page fault names the
code or read-only data it touched the same way. With --keep, the sections an earlier script
named come first, as they stand.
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
    """Mangled names of the functions of binary_name in a callgrind profile, in file order. In some
    runs callgrind stops naming the objects part of the way through ("ob=???" from then on): those
    functions are taken too, and only the executable's own names are looked up later."""
    names, seen, current_object = [], set(), None
    with open(profile) as lines:
        for line in lines:
            if line.startswith('ob='):
                current_object = line[3:].strip()
            elif line.startswith('fn=') and current_object \
                    and (current_object.endswith('/' + binary_name) or current_object == '???'):
                name = re.sub(r"'\d+$", '', line[3:].strip())  # callgrind's recursion marks
                if name not in seen and not name.startswith(('0x', '(')):
                    seen.add(name)
                    names.append(name)
    return names


def load_segments(binary):
    """(file offset, size in the file, link-time address) of each loaded segment of binary."""
    out = subprocess.run(['readelf', '-lW', binary], capture_output=True, text=True, check=True).stdout
    return [(int(p[1], 16), int(p[4], 16), int(p[2], 16))
            for p in (line.split() for line in out.splitlines()) if p and p[0] == 'LOAD']


def faulted_addresses(recording, binary, binary_name):
    """Link-time addresses in binary that a perf recording of page faults (perf record -e
    page-faults -d) touched, in the order of the faults. The program may run from a copy of the
    same name elsewhere; the programs it starts (tovrin-secrets) are not it."""
    segments = load_segments(binary)
    out = subprocess.run(['perf', 'script', '-i', recording, '--show-mmap-events', '-F', 'pid,addr'],
                         capture_output=True, text=True, check=True).stdout
    mmap = re.compile(r'^\s*(\d+)\s+PERF_RECORD_MMAP2? \d+/\d+: \[0x([0-9a-f]+)\(0x([0-9a-f]+)\) @ (0x[0-9a-f]+|0)\b.*\s(\S+)$')
    maps, addresses = {}, []
    for line in out.splitlines():
        m = mmap.match(line)
        if m:
            if m.group(5).split('/')[-1] == binary_name:
                maps.setdefault(int(m.group(1)), []).append((int(m.group(2), 16), int(m.group(3), 16), int(m.group(4), 16)))
            continue
        parts = line.split()
        if len(parts) != 2 or not parts[0].isdigit():
            continue
        address = int(parts[1], 16)
        for start, length, offset in maps.get(int(parts[0]), ()):
            if start <= address < start + length:
                # A mapping names a file offset; the link map, link-time addresses.
                at = address - start + offset
                for file_offset, size, linked in segments:
                    if file_offset <= at < file_offset + size:
                        addresses.append(at - file_offset + linked)
                        break
                break
    return addresses


def kept_entries(script):
    """The code and data sections an earlier script names, in its order."""
    code, data, into = [], [], None
    with open(script) as lines:
        for line in lines:
            line = line.strip()
            if line.startswith('.text.startup_code'):
                into = code
            elif line.startswith('.rodata.startup_data'):
                into = data
            elif line.startswith('}'):
                into = None
            elif into is not None and line.startswith('*'):
                into.append(line)
    return code, data


def section_at(sections, starts, address):
    i = bisect.bisect_right(starts, address) - 1
    if i < 0 or not sections[i][0] <= address < sections[i][0] + sections[i][1]:
        return None
    return sections[i]


def shared_constants(section):
    """Read-only sections the linker merges or shares, which stay where it puts them."""
    return section == '.rodata' or '.str' in section[len('.rodata'):] or '.cst' in section


def file_pattern(path):
    """An input file as a linker script names it: *archive.a:member.o, or *object.o."""
    m = re.match(r'(.*)\((.*)\)$', path)
    if m:
        return '*%s:%s' % (m.group(1).split('/')[-1], m.group(2))
    return '*' + path.split('/')[-1]


def main():
    args = sys.argv[1:]
    keep = None
    if '--keep' in args:
        i = args.index('--keep')
        keep = args[i + 1]
        del args[i:i + 2]
    if len(args) < 3:
        sys.exit(__doc__)
    binary, map_path, recordings = args[0], args[1], args[2:]
    sections = input_sections(map_path)
    starts = [s[0] for s in sections]
    data_sections = input_sections(map_path, '.rodata')
    data_starts = [s[0] for s in data_sections]
    addresses = function_addresses(binary)
    binary_name = binary.split('/')[-1]
    chosen, data, unplaced = [], [], 0
    if keep:
        chosen, data = kept_entries(keep)
    seen, data_seen = set(chosen), set(data)
    kept = len(chosen), len(data)

    def choose(section, path):
        if section in GENERIC:
            return
        entry = '%s(%s)' % (file_pattern(path), section)
        if entry not in seen:
            seen.add(entry)
            chosen.append(entry)

    for recording in recordings:
        if recording.endswith('.perf'):
            touched = faulted_addresses(recording, binary, binary_name)
            print('%s: %d page faults in %s' % (recording, len(touched), binary_name), file=sys.stderr)
            for address in touched:
                code = section_at(sections, starts, address)
                if code:
                    choose(code[2], code[3])
                    continue
                constant = section_at(data_sections, data_starts, address)
                if constant and not shared_constants(constant[2]):
                    entry = '%s(%s)' % (file_pattern(constant[3]), constant[2])
                    if 'qt_resource_data' not in entry and entry not in data_seen:
                        data_seen.add(entry)
                        data.append(entry)
            continue
        ran = [name for name in functions_that_ran(recording, binary_name) if name in addresses]
        print('%s: %d functions of %s ran' % (recording, len(ran), binary_name), file=sys.stderr)
        if len(ran) < 1000:  # a start runs some 2,500
            sys.exit('%s: callgrind named only %d functions of %s (its log is beside it): the start '
                     'ended early' % (recording, len(ran), binary_name))
        for name in ran:
            code = section_at(sections, starts, addresses[name])
            if not code:
                unplaced += 1
                continue
            choose(code[2], code[3])
    if not chosen:
        sys.exit('no function of %s in the recordings' % binary_name)
    # Read-only data, which a profile does not see: the tables of the files whose code ran (beyond
    # their static initialisers; the compiled QML files' units among them) and every resource
    # file's tree and names, which a start looks up, without the resources themselves.
    ran_in = {entry.split('(')[0] for entry in chosen if '(.text.startup.' not in entry}
    for _, _, section, path in data_sections:
        pattern = file_pattern(path)
        if shared_constants(section):
            continue
        wanted = ('qt_resource_struct' in section or 'qt_resource_name' in section) if 'qrc_' in pattern \
            else pattern in ran_in and 'qt_resource_data' not in section
        entry = '%s(%s)' % (pattern, section)
        if wanted and entry not in data_seen:
            data_seen.add(entry)
            data.append(entry)
    print('/* Written by scripts/order-startup-code: the code a start of tovrin runs, at the front')
    print('   of its text, and the read-only data it reads, together after the rest of it (placed before')
    print('   .rodata, an output section lands after .fini, in the executable segment). Sections that no')
    print('   longer exist are passed over by the linker. */')
    print('SECTIONS\n{\n  .text.startup_code :\n  {')
    for entry in chosen:
        print('    ' + entry)
    print('  }\n}\nINSERT BEFORE .text;')
    print('SECTIONS\n{\n  .rodata.startup_data :\n  {')
    for entry in data:
        print('    ' + entry)
    print('  }\n}\nINSERT AFTER .rodata;')
    print('%d code sections (%d new), %d data sections (%d new); %d functions not found in the map'
          % (len(chosen), len(chosen) - kept[0], len(data), len(data) - kept[1], unplaced), file=sys.stderr)


if __name__ == '__main__':
    main()
