#!/usr/bin/env python3
"""Records the page faults of both starts as scripts/order-startup-code does (bench_startup
--faults) and reads them back with scripts/startup-code.py: fails unless each start's recording
holds page faults in the executable and they name code sections of its link map.

    check-fault-recording.py BENCH_STARTUP BINARY LINK_MAP
"""
import os
import re
import subprocess
import sys
import tempfile


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    bench, binary, link_map = sys.argv[1:]
    here = os.path.dirname(os.path.abspath(__file__))
    env = dict(os.environ)
    env.pop('DISPLAY', None)  # the starts run offscreen
    with tempfile.TemporaryDirectory() as folder:
        run = subprocess.run([bench, '--faults', folder, '3'], capture_output=True, text=True, env=env, timeout=240)
        if run.returncode != 0:
            sys.exit('bench_startup --faults failed:\n' + run.stdout + run.stderr)
        recordings = [os.path.join(folder, 'signed-out.perf')]
        if 'signed in: skipped' not in run.stdout:
            recordings.append(os.path.join(folder, 'signed-in.perf'))
        missing = [r for r in recordings if not os.path.exists(r)]
        if missing:
            sys.exit('no recording: %s\n%s' % (' '.join(missing), run.stdout))
        read = subprocess.run([sys.executable, os.path.join(here, 'startup-code.py'), binary, link_map] + recordings,
                              capture_output=True, text=True)
        if read.returncode != 0:
            sys.exit('startup-code.py failed:\n' + read.stderr)
        name = os.path.basename(binary)
        for recording in recordings:
            m = re.search(re.escape(recording) + r': (\d+) page faults in ' + re.escape(name), read.stderr)
            if not m or int(m.group(1)) == 0:
                sys.exit('%s: no page fault in %s\n%s' % (recording, name, read.stderr))
        code = re.search(r'^(\d+) code sections', read.stderr, re.M)
        if not code or int(code.group(1)) == 0 or '(.text.' not in read.stdout:
            sys.exit('the faults named no code section of %s\n%s' % (name, read.stderr))
        print(read.stderr.strip())


if __name__ == '__main__':
    main()
