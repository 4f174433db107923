#!/usr/bin/python3
"""No page of a printed report ends with the heading of what follows it: the documentation
reports of the sample rows whose command tables are long enough to be split, and the
report of the example scenario, each as PDF, read page by page with pdftotext -layout.

Usage: report_pages.py VELTRA_CLI SAMPLE_DIR SCENARIO

A page (pages are separated by form feeds) must not end, above its "Page N of M" footer,
with a dash line, an age group's caption ("Group:..." of the command table and of the
sections, "Group N: ..." of the scenario report), the column header of the command table
("Rank  Distribution ..."), a section title or a table's column header of the scenario
report: each stays on one page with its group's rows. Prints "no page ends with a
heading" when none does. The RTF of the first report must mark each of those captions
and column headers keep-with-next (\\keepn).
"""
import os
import re
import subprocess
import sys
import tempfile

REPORT_ROWS = ['1001', '1002', '1014', '1040', '1060', '1136']

HEADINGS = [re.compile(pattern) for pattern in [
    r'^-{20,}$',
    r'^Group:',
    r'^Group \d+: ',
    r'^Rank\s+Distribution\s+KS/AP',
    r'^SUMMARY \(distrib\. parameters\)$',
    r'^GF-DISTRIBUTION-APPROACH',
    r'^(MOMENTS|QUANTILES) OF THE DISTRIBUTION',
    r'^Input\s+(Drawn from|Sensitivity|Input b)',
]]


def page_endings(pdf):
    """The last line of text of every page but the last, without the footer."""
    text = subprocess.run(['pdftotext', '-layout', pdf, '-'], capture_output=True, text=True,
                          check=True).stdout
    pages = text.split('\f')
    endings = []
    for number, page in enumerate(pages, 1):
        lines = [line.strip() for line in page.splitlines() if line.strip()]
        if lines and re.match(r'^Page \d+ of \d+$', lines[-1]):
            lines.pop()
        if lines and number < len([p for p in pages if p.strip()]):
            endings.append((number, lines[-1]))
    return endings


def heading_endings(pdf):
    return [(number, line) for number, line in page_endings(pdf)
            if any(pattern.search(line) for pattern in HEADINGS)]


def unkept_rtf_headings(rtf):
    """The captions and column headers of the command table in an RTF report without
    \\keepn; one failure too when it holds none."""
    captions = 0
    failures = []
    for paragraph in rtf.split('\\pard')[1:]:
        text = ''.join(re.findall(r'\{\\f\d+\\fs\d+ ([^}]*)\}', paragraph)).strip()
        if re.match(r'Group:|Rank\s+Distribution', text):
            captions += 1
            if not paragraph.startswith('\\plain\\keepn'):
                failures.append('report rtf: no \\keepn on %r' % text)
    if not captions:
        failures.append('report rtf: no group captions found')
    return failures


def main():
    cli, sample, scenario = sys.argv[1], sys.argv[2], sys.argv[3]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        reports = []
        for row in REPORT_ROWS:
            pdf = os.path.join(tmp, 'report%s.pdf' % row)
            reports.append(('report ' + row, pdf,
                            [cli, '--db', sample, 'report', row, '-o', pdf, '--paper', 'a4']))
        pdf = os.path.join(tmp, 'scenario.pdf')
        reports.append(('scenario report', pdf,
                        [cli, '--db', sample, 'simulate', scenario, '--iterations', '2000',
                         '--report', pdf, '--paper', 'a4']))
        for name, pdf, args in reports:
            run = subprocess.run(args, capture_output=True, text=True, timeout=300)
            if run.returncode != 0:
                failures.append('%s: exit %d: %s' % (name, run.returncode, run.stderr.strip()))
                continue
            if len(page_endings(pdf)) < 1:
                failures.append('%s: a single page, nothing to check' % name)
            for number, line in heading_endings(pdf):
                failures.append('%s: page %d ends with %r' % (name, number, line))
        # The RTF marks the same units for a word processor: every caption and column
        # header of the command table keeps with the next paragraph.
        rtf = os.path.join(tmp, 'report.rtf')
        run = subprocess.run([cli, '--db', sample, 'report', REPORT_ROWS[0], '-o', rtf],
                             capture_output=True, text=True, timeout=300)
        if run.returncode != 0:
            failures.append('report rtf: exit %d: %s' % (run.returncode, run.stderr.strip()))
        else:
            failures += unkept_rtf_headings(open(rtf, encoding='latin-1').read())
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print('no page ends with a heading')
    return 0


if __name__ == '__main__':
    sys.exit(main())
