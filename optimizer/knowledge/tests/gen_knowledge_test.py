#!/usr/bin/env python3
"""The generator refuses records the program's byte-wise readers cannot take.

    gen_knowledge_test.py GEN_KNOWLEDGE.py KNOWLEDGE.txt

Each case replaces the first description character of record 102 in a copy
of the real data file and runs the generator on it.
"""
import os
import subprocess
import sys
import tempfile

generator, source = sys.argv[1:3]
with open(source, encoding='utf-8') as f:
    original = f.read()
anchor = '102\tAlerter&'
assert anchor in original

# (character put into the record, whether the generator takes it)
cases = [
    ('一', True),    # GB2312: B0 BB... both bytes 0xA1 or above
    ('仭', False),   # GBK only, 81 A1: lead byte below the GB2312 rows
    ('牎', False),   # GBK only, A0 A1
    ('丂', False),   # GBK only, 81 40: trail byte in the ASCII range
    ('€', False),    # not in code page 936 at all
]

failures = []
with tempfile.TemporaryDirectory() as work:
    for char, accepted in cases:
        data = os.path.join(work, 'knowledge.txt')
        with open(data, 'w', encoding='utf-8') as f:
            f.write(original.replace(anchor, anchor + char, 1))
        run = subprocess.run([sys.executable, generator, data,
                              os.path.join(work, 'table.cpp'), os.path.join(work, 'strings.rc')],
                             capture_output=True, text=True)
        if (run.returncode == 0) != accepted:
            failures.append(f'{char!r} (U+{ord(char):04X}): exit {run.returncode}, '
                            f'expected {"success" if accepted else "refusal"} {run.stderr.strip()}')
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
