#!/usr/bin/env python3
"""Writes the CSV files of other programs that the import tests read.

Run from this folder: python3 make_fixtures.py. The files are kept in the
repository, so the tests do not need Python.
"""
import csv
import random

# Python's csv module (as most scripts write CSV): quotes only where needed,
# CR LF line ends, no closing separator, the last column holds text.
with open("python_books.csv", "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f)
    w.writerow(["title", "genre", "price", "authors"])
    w.writerow(["Dune", "Science Fiction", "1234567.89", "Herbert, Frank"])
    w.writerow(['12" Vinyl Records', "Reference", "10000", "Adler, Anna"])
    w.writerow(["Two\nlines; and, more", "Coocking; Adventure", "0.1", "Berg, Bo; Chu, Cy"])
    w.writerow(["Émile's \"Café\"", "Gardening", "", ""])

# A naive exporter that quotes nothing: a double quote inside a cell is an
# ordinary character. One line has too many cells, and one opens a quote at a
# cell's start that nothing after it closes.
rows = ["title,pages"]
for i in range(1, 299):
    rows.append(f'{i}" Vinyl Records,{i}' if i % 10 == 0 else f"Record {i},{i}")
    if i == 200:
        rows.append("Too,many,cells")
    if i == 291:
        rows.append('"Unclosed start,7')
with open("stray_quote.csv", "w", newline="", encoding="utf-8") as f:
    f.write("\n".join(rows) + "\n")

# The shape of Tellico's CSV export: the field titles as the header, cells
# quoted only when they hold the separator, a quote or a line end, several
# values of one field joined by "; ".
with open("tellico_export.csv", "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f, quoting=csv.QUOTE_MINIMAL, lineterminator="\n")
    w.writerow(["Title", "Author", "Publisher", "Pages", "Genre"])
    w.writerow(["Moby-Dick", "Herman Melville", "Harper & Brothers", "635", "Adventure; Psychological"])
    w.writerow(["Crime and Punishment", "Fyodor Dostoyevsky", "The Russian Messenger", "671", "Crime; Psychological"])
    w.writerow(["Good Omens", "Terry Pratchett; Neil Gaiman", "Gollancz", "288", "Comedy; Fantasy"])
    w.writerow(["War and Peace, Vol. 1", "Leo Tolstoy", "", "1225", "War"])

# A spreadsheet's "Unicode text": UTF-16 little-endian with a byte-order
# mark, cells separated by tabs, CR LF line ends.
with open("spreadsheet_unicode.txt", "w", newline="", encoding="utf-16") as f:
    w = csv.writer(f, delimiter="\t", lineterminator="\r\n")
    w.writerow(["Title", "Authors", "Price"])
    w.writerow(["Émile Zola, Germinal", "Zola, Émile", "12.5"])
    w.writerow(["東京 Москва", "", "3"])

# Random bytes, as a picture or an archive chosen by mistake.
rng = random.Random(7)
with open("random.bin", "wb") as f:
    f.write(bytes(rng.getrandbits(8) for _ in range(65536)))
