#!/usr/bin/env python3
"""Writes the seed corpus of the page reader: the store pages the tests read,
a page in a declared character set, and the hostile shapes that once took the
reader down (nesting the depth count missed, stray end tags, formatting
elements rebuilt at every paragraph)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, 'corpus', 'pages')
FIXTURES = os.path.join(HERE, '..', 'tests', 'lookupfixtures')


def write(name, data):
    with open(os.path.join(OUT, name), 'wb') as f:
        f.write(data)


os.makedirs(OUT, exist_ok=True)
for name in ('store-product.html', 'store-results.html'):
    with open(os.path.join(FIXTURES, name), 'rb') as f:
        write(name, f.read())
write('latin1-header.html', b'text/html; charset=ISO-8859-1\n<html><body><h3 class="title">Stra\xdfe M\xfcller</h3></body></html>')
write('latin1-meta.html', b'<html><head><meta charset="iso-8859-1"></head><body><p>Stra\xdfe</p></body></html>')
write('svg-cells.html', b'<svg>' + b'<td>' * 300000)
write('math-options.html', b'<math>' + b'<option>' * 100000)
write('div-slash.html', b'<div/>' * 25000)
write('div-stray-end.html', b'<div></x>' * 40000)
write('formatting-rebuilt.html',
      b'<p>' + b''.join(b'<b id=%d>' % i for i in range(250)) + b'</p>' + b'<p>x' * 60000)
write('table-nesting.html', b'<table><tr><td>' * 2000)
