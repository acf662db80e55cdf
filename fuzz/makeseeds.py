#!/usr/bin/env python3
"""Writes the small seed corpus of the fuzz targets: collection files of the
versions 513 to 516 with every field type, small files that ask for huge
amounts of memory, files with damaged pictures, and a few settings files."""
import os
import struct
import zlib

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


def chunk(kind, data):
    return i32(len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, rows=None):
    """A one-bit grey PNG of one colour (a few KB even for 5000 x 5000), or
    with the given compressed rows."""
    if rows is None:
        line = b'\0' + b'\0' * ((width + 7) // 8)
        rows = zlib.compress(line * height, 9)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 1, 0, 0, 0, 0))
            + chunk(b'IDAT', rows) + chunk(b'IEND', b''))


def picture(p):
    """A picture as the data stream stores a QImage: a marker, then the PNG."""
    return i32(0) if p is None else i32(1) + p


def icon(pngs, file_name=''):
    """A QIcon as the data stream stores it: its engine, then per pixmap the
    picture, a file name, a size, a mode and a state."""
    b = s('QPixmapIconEngine') + i32(len(pngs))
    for p in pngs:
        b += picture(p) + s(file_name) + i32(48) + i32(48) + i32(0) + i32(1)
    return b


def collection(version, items=2, types=TYPES, image=None, groups=None, values=None):
    b = i32(26) + b'BooksTomeharbourageFile->\0' + i32(version)
    b += s('Classics') + s('1a2b3c') + i32(0) + s('') + i32(100) + i32(items) + picture(image)
    b += i32(len(types))
    for t in types:
        b += field(t[0], t[1], t[2], t[3], version, width=0 if t[0] == 3 else 80)
    if groups is None:
        groups = [('Main', NULL_STR)]
    b += i32(len(groups))
    for name, ic in groups:
        b += s(name) + ic
    b += i32(items) + i32(len(types) if items else 0)
    if values is not None:
        b += values
    else:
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


def write(folder, name, data):
    open(os.path.join(folder, name), 'wb').write(data)


def main():
    out = os.path.join(HERE, 'corpus', 'collection')
    for v in (513, 514, 515, 516):
        write(out, 'v%d.bth' % v, collection(v))
    write(out, 'empty516.bth', collection(516, items=0, types=[]))
    write(out, 'toonew.bth', collection(516)[:30] + i32(517))

    # Files that ask for far more memory than their size can need; the reader
    # refuses them before allocating. Fields of an unknown type store no bytes,
    # so their items cost nothing in the file and a value slot each in memory.
    empty_fields = [(14, '', '', [])] * 200
    write(out, 'bomb-empty-fields.bth', collection(516, items=1000000, types=empty_fields, values=b''))
    write(out, 'bomb-no-fields.bth', collection(516, items=0x7FFFFFFF, types=[], values=b''))
    # Tab icons and a collection picture of many pixels in a few bytes.
    big = png(5000, 5000)
    write(out, 'bomb-icons.bth', collection(516, items=0, types=[],
                                            groups=[('Tab %d' % i, icon([big])) for i in range(2)]))
    write(out, 'bomb-picture-header.bth', collection(516, items=0, types=[], image=png(65535, 65535, rows=b'')))

    # Damaged pictures: the picture is named, the rest is read when the
    # picture's end can be found, and the file is never called cut short.
    small = png(8, 8)
    whole = collection(516, image=small, groups=[('Main', icon([small]))])
    at = whole.index(b'IDAT')

    def flipped(offset):
        b = bytearray(whole)
        b[offset] ^= 0x10
        return bytes(b)
    write(out, 'picture-data.bth', flipped(at + 6))
    write(out, 'picture-length.bth', flipped(at - 4))
    write(out, 'picture-signature.bth', flipped(whole.index(b'PNG')))
    write(out, 'picture-end.bth', flipped(whole.index(b'IEND') + 1))
    write(out, 'picture-cut.bth', whole[:at + 6])
    # An icon entry without a picture names a file; it is never read.
    write(out, 'icon-file-name.bth', collection(516, groups=[('Main', icon([None], '/dev/zero'))]))
    out = os.path.join(HERE, 'corpus', 'settings')
    open(os.path.join(out, 'two.cfg'), 'wb').write(settings(['/home/a/Books.bth', '/home/a/More.bth']))
    open(os.path.join(out, 'none.cfg'), 'wb').write(settings([]))


if __name__ == '__main__':
    main()
