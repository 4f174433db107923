#!/usr/bin/python3
"""Every kind of file veltra-cli writes, written under a German locale and read back by an
independent reader, against the same file written under the C locale; the numbers of the
fits workbook against the fits JSON, bit for bit; and standard output that cannot be
written.

Usage: locale_outputs.py VELTRA_CLI SAMPLE_DIR TEST_DATA_DIR

Needs the de_DE.UTF-8 locale of the C library (tools/install-deps.sh makes it), openpyxl,
unrtf, pdftotext and Rscript. Prints "files hold under every locale" when all checks hold.
"""
import json
import math
import os
import subprocess
import sys
import tempfile

import openpyxl

C = {'LC_ALL': 'C.UTF-8', 'LANG': 'C.UTF-8'}
GERMAN_SETTINGS = {
    'LANG=de_DE.UTF-8': {'LANG': 'de_DE.UTF-8'},
    'LC_ALL=de_DE.UTF-8': {'LC_ALL': 'de_DE.UTF-8'},
    'LC_NUMERIC=de_DE.UTF-8 alone': {'LANG': 'C.UTF-8', 'LC_NUMERIC': 'de_DE.UTF-8'},
}
FAILURES = []


def fail(text):
    FAILURES.append(text)


class Cli:
    def __init__(self, cli, sample, folder):
        self.cli = cli
        self.sample = sample
        self.folder = folder

    def run(self, locale, args, stdout=subprocess.PIPE):
        env = {k: v for k, v in os.environ.items() if not k.startswith('LC_') and k != 'LANG'}
        env.update(locale)
        return subprocess.run([self.cli, '--db', self.sample] + args, cwd=self.folder, env=env,
                              stdout=stdout, stderr=subprocess.PIPE, timeout=600)

    def write(self, locale, args, name):
        """Runs a command that writes the file name (via {out}); returns its path."""
        path = os.path.join(self.folder, name)
        result = self.run(locale, [a.replace('{out}', path) for a in args])
        if result.returncode != 0:
            fail('%s under %s: status %d: %s' % (' '.join(args), locale, result.returncode,
                                                 result.stderr.decode(errors='replace')))
        return path


def workbook_cells(path):
    """Every cell of every sheet as (sheet, coordinate, type, value); None when unreadable."""
    try:
        book = openpyxl.load_workbook(path)
    except Exception as error:  # openpyxl refuses a corrupt file with various errors
        fail('%s: openpyxl cannot read it: %s' % (os.path.basename(path), error))
        return None
    cells = []
    for sheet in book.worksheets:
        for row in sheet.iter_rows():
            for cell in row:
                cells.append((sheet.title, cell.coordinate, cell.data_type, cell.value))
    return cells


def same_numbers(reference, other, what):
    """The numeric cells of two workbooks agree exactly (the Source sheet's date aside)."""
    if reference is None or other is None:
        return
    numbers = lambda cells: [c for c in cells if c[2] == 'n' and c[3] is not None]
    a, b = numbers(reference), numbers(other)
    if not a:
        fail('%s: the workbook has no numeric cell' % what)
    if a != b:
        diff = next(((x, y) for x, y in zip(a, b) if x != y), (len(a), len(b)))
        fail('%s: numeric cells differ from the C locale\'s: %s' % (what, diff))
    texts = lambda cells: [c for c in cells if c[2] == 's' and c[0] != 'Source']
    if texts(reference) != texts(other):
        fail('%s: text cells differ from the C locale\'s' % what)


def json_numbers(value, found):
    if isinstance(value, bool):
        return found
    if isinstance(value, (int, float)):
        found.add(float(value))
    elif isinstance(value, dict):
        for item in value.values():
            json_numbers(item, found)
    elif isinstance(value, list):
        for item in value:
            json_numbers(item, found)
    return found


def check_workbooks(cli, scenario):
    commands = {
        'table': ['table', 'xlsx', 'ef0010.xml', '-o', '{out}'],
        'fits': ['fits', '1001', '--group', '3', '--format', 'xlsx', '-o', '{out}'],
        'simulate': ['simulate', scenario, '--iterations', '2000', '--format', 'xlsx',
                     '-o', '{out}'],
    }
    for name, args in commands.items():
        reference = workbook_cells(cli.write(C, args, name + '-C.xlsx'))
        for setting, locale in GERMAN_SETTINGS.items():
            tag = setting.split('=')[0]
            german = workbook_cells(cli.write(locale, args, '%s-%s.xlsx' % (name, tag)))
            same_numbers(reference, german, '%s workbook under %s' % (name, setting))
        point = workbook_cells(cli.write(GERMAN_SETTINGS['LANG=de_DE.UTF-8'],
                                         ['--decimal-separator', '.'] + args, name + '-point.xlsx'))
        same_numbers(reference, point, '%s workbook under de_DE with --decimal-separator .' % name)


def check_fits_exact(cli):
    """Every number of the fits workbook is a number of the fits JSON, bit for bit (the
    deviation in percent as the JSON's relative deviation times 100)."""
    for group in ('1', '3', '5'):
        base = ['fits', '1001', '--group', group]
        result = cli.run(C, base + ['--format', 'json'])
        numbers = json_numbers(json.loads(result.stdout), set())
        numbers |= {x * 100 for x in numbers}
        cells = workbook_cells(cli.write(C, base + ['--format', 'xlsx', '-o', '{out}'],
                                         'fits-exact-%s.xlsx' % group))
        if cells is None:
            continue
        values = [c for c in cells if c[0] == 'Fits' and c[2] == 'n' and isinstance(c[3], float)]
        missing = [c for c in values if c[3] not in numbers and not c[3].is_integer()]
        if not values:
            fail('fits workbook of group %s: no numbers' % group)
        if missing:
            fail('fits workbook of group %s: %d of %d numbers are not the JSON\'s, first %r'
                 % (group, len(missing), len(values), missing[0]))


def check_text_files(cli, scenario):
    """Text outputs: the same bytes under de_DE as under C where the program writes
    numbers for programs (JSON, scripts), and a German decimal comma only where the user's
    number format decides (CSV, RTF), which --decimal-separator . takes back."""
    german = GERMAN_SETTINGS['LANG=de_DE.UTF-8']
    same_bytes = {
        'fits json': ['fits', '1001', '--group', '3', '--format', 'json'],
        'simulate json': ['simulate', scenario, '--iterations', '2000', '--format', 'json'],
        'R script': ['simulate', scenario, '--iterations', '500', '--script', 'r'],
        'Python script': ['simulate', scenario, '--iterations', '500', '--script', 'python'],
    }
    for what, args in same_bytes.items():
        a, b = cli.run(C, args), cli.run(german, args)
        if a.returncode != 0 or b.returncode != 0 or a.stdout != b.stdout:
            fail('%s: differs under de_DE.UTF-8 (status %d/%d)' % (what, a.returncode,
                                                                   b.returncode))
    point_again = {
        'table csv': ['table', 'csv', 'ef0010.xml'],
        'fits csv': ['fits', '1001', '--group', '3', '--format', 'csv'],
        'simulate csv': ['simulate', scenario, '--iterations', '2000', '--format', 'csv'],
        'report text': ['report', '1001'],
    }
    for what, args in point_again.items():
        a = cli.run(C, args)
        b = cli.run(german, ['--decimal-separator', '.'] + args)
        if a.returncode != 0 or a.stdout != b.stdout:
            fail('%s: under de_DE with --decimal-separator . differs from C' % what)
    # The R script runs under a German locale too (R reads its numbers with ".").
    script = cli.write(german, ['simulate', scenario, '--iterations', '500', '--script', 'r',
                                '-o', '{out}'], 'run.R')
    env = dict(os.environ, LC_ALL='de_DE.UTF-8', LANG='de_DE.UTF-8')
    ran = subprocess.run(['Rscript', script], capture_output=True, env=env, timeout=600)
    if ran.returncode != 0:
        fail('the R script written under de_DE does not run: %s' % ran.stderr.decode()[-300:])
    # Reports: the RTF and the PDF read back.
    for name, reader in (('report.rtf', ['unrtf', '--text']), ('report.pdf', ['pdftotext'])):
        path = cli.write(german, ['report', '1001', '-o', '{out}'], name)
        read = subprocess.run(reader + [path] + (['-'] if reader[0] == 'pdftotext' else []),
                              capture_output=True, timeout=120)
        if read.returncode != 0 or b'BW_kg' not in read.stdout:
            fail('%s written under de_DE does not read back with %s' % (name, reader[0]))


def check_standard_output(cli):
    """A write error on standard output is a failure; a reader that goes away is not."""
    with open('/dev/full', 'wb') as full:
        result = cli.run(C, ['fits', '1001'], stdout=full)
    if result.returncode != 1 or b'cannot write standard output: No space left' not in \
            result.stderr:
        fail('fits > /dev/full: status %d, %r' % (result.returncode, result.stderr))
    env = dict(os.environ, LC_ALL='C.UTF-8')
    piped = subprocess.run('"%s" --db "%s" dump daten1a.xml | head -n 1' % (cli.cli, cli.sample),
                           shell=True, capture_output=True, env=env, timeout=120)
    if piped.stderr or piped.stdout.count(b'\n') != 1:
        fail('dump | head -n 1 is not quiet: %r' % piped.stderr)
    # "-o -" is standard output, for text and for the bytes of a workbook.
    plain = cli.run(C, ['fits', '1001'])
    dashed = cli.run(C, ['fits', '1001', '-o', '-'])
    if plain.returncode != 0 or plain.stdout != dashed.stdout or os.path.exists(
            os.path.join(cli.folder, '-')):
        fail('fits 1001 -o - does not print what fits 1001 prints')
    book = cli.run(C, ['fits', '1001', '--format', 'xlsx', '-o', '-'])
    path = os.path.join(cli.folder, 'from-stdout.xlsx')
    with open(path, 'wb') as out:
        out.write(book.stdout)
    if book.returncode != 0 or not workbook_cells(path):
        fail('fits --format xlsx -o - does not print a workbook')


def main():
    cli, sample, data = (os.path.abspath(a) for a in sys.argv[1:4])
    scenario = os.path.join(data, 'scenarios', 'body_weight_ages.vscenario.json')
    with tempfile.TemporaryDirectory() as folder:
        runner = Cli(cli, sample, folder)
        check_workbooks(runner, scenario)
        check_fits_exact(runner)
        check_text_files(runner, scenario)
        check_standard_output(runner)
    for failure in FAILURES:
        print(failure)
    if FAILURES:
        return 1
    print('files hold under every locale')
    return 0


if __name__ == '__main__':
    sys.exit(main())
