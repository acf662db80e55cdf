#!/usr/bin/env python3
"""Writes the small seed corpus of the fuzz targets: collection files of the
versions 513 to 516 with every field type, and a few settings files."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def i32(v): return struct.pack('>i', v)
def i64(v): return struct.pack('>q', v)
def f64(v): return struct.pack('>d', v)
def s(t): return struct.pack('>I', len(t) * 2) + t.encode('utf-16-be')
NULL_STR = struct.pack('>I', 0xFFFFFFFF)


def field(ftype, caption, key, choices, version, width=80, mode=1):
    b = i32(ftype) + s(caption) + s(key) + s('') + i32(len(choices))
    for c in choices:
        b += s(c)
    b += i32(1) + i32(0) + i32(1) + i32(0x0101) * 4 + i32(0x0250) * 4 + i32(width) + i32(mode)
    if version >= 514:
        b += i32(100) + i32(0)
    if version >= 516:
        b += i32(0)
    return b


TYPES = [
    (0, 'Price', 'price', []), (1, 'Pages', 'pages', []), (2, 'Date', 'date', []),
    (3, 'Title', 'title', []), (4, 'Plot', 'plot', []), (5, 'Cover', 'cover', []),
    (6, 'Images', 'images', []), (7, 'Format', 'format', ['Hardcover', 'Paperback']),
    (8, 'Status', 'stat', ['In collection', 'On loan']), (9, 'Genre', 'genre', ['Epic', 'Tales']),
    (10, 'Rating', 'rating', []), (11, 'Thumbnail', 'thumb', []), (12, 'Twelve', 'x12', []),
    (13, 'Authors', 'authors', []),
]


def record(n):
    return (f64(12.5 + n) + i32(300 + n) + i32(0x07D00101) + s('Book %d' % n) + s('Line one\nline two')
            + (i32(1) + i32(n + 1) if n % 2 else i32(0)) + i32(2) + i32(1) + i32(2)
            + s('Hardcover') + s('On loan') + i32(1) + i32(0) + i32(3) + i32(0) + i64(0)
            + i32(-1) + i32(2) + s('Homer') + s('Virgil'))


def collection(version, items=2, types=TYPES):
    b = i32(26) + b'BooksTomeharbourageFile->\0' + i32(version)
    b += s('Classics') + s('1a2b3c') + i32(0) + s('') + i32(100) + i32(items) + i32(0)
    b += i32(len(types))
    for t in types:
        b += field(t[0], t[1], t[2], t[3], version, width=0 if t[0] == 3 else 80)
    b += i32(1) + s('Main') + NULL_STR
    b += i32(items) + i32(len(types) if items else 0)
    for n in range(items + 1):
        b += record(n) if types is TYPES else b''
    b += i32(1) + s('Homer') + s('') + s('') + s('') + s('') + s('') + i32(0) + i32(0) + i32(1) + s('') + s('') + i32(1) + i32(2)
    cond = i32(1) + i32(3) + i32(3) + i32(1) + s('odys')
    child = i32(3) + i32(1) + i32(3) + i32(0) + s('Il') + i32(0)
    b += i32(1) + s('Greek') + i32(2) + cond + i32(0) + cond + i32(2) + child + child
    b += i32(22) + s('')
    if version >= 515:
        b += i32(1) + i32(2) + s('EUR')
    if version >= 516:
        b += i32(0x10002) + i32(1)
    return b


def settings(paths):
    b = s('THSET') + s('/tmp/backup') + s('English') + i32(0) + b'\x01'
    b += i32(10) + i32(20) + i32(1024) + i32(650) + i32(3) + i32(5) + i32(2)
    b += i32(100) + i32(600) + i32(300) + i32(300) + i32(0) + i32(len(paths))
    for p in paths:
        b += s(p)
    b += struct.pack('>I', 2460000) + struct.pack('>I', 0) + b'\x01'
    return b


def main():
    out = os.path.join(HERE, 'corpus', 'collection')
    for v in (513, 514, 515, 516):
        open(os.path.join(out, 'v%d.bth' % v), 'wb').write(collection(v))
    open(os.path.join(out, 'empty516.bth'), 'wb').write(collection(516, items=0, types=[]))
    open(os.path.join(out, 'toonew.bth'), 'wb').write(collection(516)[:30] + i32(517))
    out = os.path.join(HERE, 'corpus', 'settings')
    open(os.path.join(out, 'two.cfg'), 'wb').write(settings(['/home/a/Books.bth', '/home/a/More.bth']))
    open(os.path.join(out, 'none.cfg'), 'wb').write(settings([]))


if __name__ == '__main__':
    main()
