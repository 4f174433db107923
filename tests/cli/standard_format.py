#!/usr/bin/python3
"""The standard format that ships with Veltra (packaging/veltra.txt, the one the
generator's "Veltra" button reads) makes the whole table of every data file of the
sample database.

Usage: standard_format.py VELTRA_CLI SAMPLE_DIR FORMAT_FILE

A data file is every .xml file of SAMPLE_DIR but the three tables of the database. For
each, `veltra-cli formtab` must exit 0 with nothing on standard error, print the header
line and one line per row of the file, and every line as wide as the header (a column
that went missing or a value wider than its column shows there). Prints "the standard
format holds on every data file" when it does.
"""
import glob
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

DATABASE_TABLES = {'topics.xml', 'para1.xml', 'daten1a.xml'}


def main():
    cli, sample, format_file = sys.argv[1], sys.argv[2], sys.argv[3]
    data_files = sorted(path for path in glob.glob(os.path.join(sample, '*.xml'))
                        if os.path.basename(path) not in DATABASE_TABLES)
    failures = []
    if not data_files:
        failures.append('no data files in %s' % sample)
    for path in data_files:
        name = os.path.basename(path)
        rows = len(ElementTree.parse(path).getroot().findall('./ROWDATA/ROW'))
        run = subprocess.run([cli, '--db', sample, 'formtab', format_file, name],
                             capture_output=True, text=True, timeout=120)
        lines = run.stdout.splitlines()
        if run.returncode != 0 or run.stderr:
            failures.append('%s: exit %d: %s' % (name, run.returncode, run.stderr.strip()))
            continue
        if len(lines) != rows + 1:
            failures.append('%s: %d lines for %d rows' % (name, len(lines), rows))
        width = len(lines[0]) if lines else 0
        for number, line in enumerate(lines[1:], 2):
            if len(line) != width:
                failures.append('%s: line %d is %d characters wide, the header %d: %r'
                                % (name, number, len(line), width, line))
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print('the standard format holds on every data file')
    return 0


if __name__ == '__main__':
    sys.exit(main())
