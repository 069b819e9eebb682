#!/usr/bin/env python3
"""Turns knowledge.txt into the two forms the program carries it in.

    gen_knowledge.py knowledge.txt TABLE.cpp STRINGS.rc

TABLE.cpp is the table the host build reads (code page 936 bytes as octal
escapes, so it does not depend on the compiler's execution character set);
STRINGS.rc is the string table of the Windows program, written in code page
936 for windres. Both come from one parse, and the records are checked
against their grammar here so that a malformed line fails the build.
"""
import re
import sys

SERVICE_IDS = range(102, 195)
PLACEHOLDER_IDS = range(195, 212)
QUESTION_IDS = range(212, 229)

SERVICE = re.compile(r'^[^&]+&.*\n\n★建议[：:] ?(自动|手动|已禁用)@[123]#[123]\$[123]%[123]\^[123]\|?$',
                     re.S)
QUESTION = re.compile(r'^[@#$]{1,3}您[^&]*&[^,&\s]+(,[^,&\s]+)*$')


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == '\\':
            nxt = text[i + 1:i + 2]
            if nxt == 'n':
                out.append('\n')
            elif nxt == '\\':
                out.append('\\')
            else:
                sys.exit(f'{where}: unknown escape \\{nxt}')
            i += 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def parse(path):
    records = {}
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            where = f'{path}:{number}'
            if not line or line.startswith('#'):
                continue
            sid, sep, text = line.partition('\t')
            if not sep or not sid.isdigit():
                sys.exit(f'{where}: expected "<id><tab><record>"')
            sid = int(sid)
            if sid in records:
                sys.exit(f'{where}: id {sid} twice')
            record = unescape(text, where)
            if sid in SERVICE_IDS:
                ok = SERVICE.match(record)
            elif sid in PLACEHOLDER_IDS:
                ok = record == 'Wait'
            elif sid in QUESTION_IDS:
                ok = QUESTION.match(record)
            else:
                ok = False
            if not ok:
                sys.exit(f'{where}: record {sid} does not have the form its id asks for')
            try:
                encoded = record.encode('gbk')
            except UnicodeEncodeError as e:
                sys.exit(f'{where}: not representable in code page 936: {e}')
            if encoded.decode('gbk') != record:
                sys.exit(f'{where}: does not survive code page 936')
            # Only GB2312 characters, whose bytes are all 0xA1 or above: a GBK
            # trail byte in the ASCII range could read as "@", "^", "|" or a
            # backslash and confuse the readers' byte-wise rules and windres.
            try:
                record.encode('gb2312')
            except UnicodeEncodeError as e:
                sys.exit(f'{where}: use GB2312 characters only: {e}')
            records[sid] = encoded
    missing = [i for i in range(102, 229) if i not in records]
    if missing:
        sys.exit(f'{path}: ids missing: {missing}')
    return records


def c_literal(data):
    out = []
    for b in data:
        if b == 0x0A:
            out.append('\\n')
        elif b in (0x22, 0x5C):
            out.append('\\' + chr(b))
        elif 0x20 <= b < 0x7F and b != 0x3F:
            out.append(chr(b))
        else:
            out.append('\\%03o' % b)
    return '"' + ''.join(out) + '"'


def rc_literal(data):
    # windres reads C escapes in strings; the GBK bytes go in as they are and
    # the code page pragma tells windres how to widen them.
    out = bytearray(b'"')
    for b in data:
        if b == 0x0A:
            out += b'\\n'
        elif b == 0x22:
            out += b'""'
        elif b == 0x5C:
            out += b'\\\\'
        else:
            out.append(b)
    out += b'"'
    return bytes(out)


def main():
    source, table_path, rc_path = sys.argv[1:4]
    records = parse(source)
    ids = sorted(records)

    lines = ['// Generated from knowledge.txt by gen_knowledge.py. Do not edit.',
             '#include "knowledge/KnowledgeTable.h"',
             '',
             'const KnowledgeString g_knowledgeStrings[] = {']
    for sid in ids:
        shown = records[sid].decode('gbk').replace('\\', '\\\\').replace('\n', '\\n')
        lines.append(f'    // {shown}')
        lines.append(f'    {{{sid}, {c_literal(records[sid])}}},')
    lines += ['};',
              '',
              'const unsigned g_knowledgeStringCount =',
              '    sizeof g_knowledgeStrings / sizeof g_knowledgeStrings[0];',
              '']
    with open(table_path, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines))

    rc = bytearray()
    rc += b'// Generated from knowledge.txt by gen_knowledge.py. Do not edit.\n'
    rc += b'#pragma code_page(936)\n'
    rc += b'LANGUAGE 4, 2\n'  # LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED
    rc += b'STRINGTABLE\nBEGIN\n'
    for sid in ids:
        rc += b'    %d, ' % sid + rc_literal(records[sid]) + b'\n'
    rc += b'END\n'
    with open(rc_path, 'wb') as f:
        f.write(bytes(rc))


if __name__ == '__main__':
    main()
