#!/usr/bin/python3
"""Runs every example command line of the documentation as a user would type it.

Usage: check_examples.py --cli VELTRA_CLI --sample DIR --examples DIR
                         [--expect-problems FILE] DOC...

A DOC is a Markdown file (*.md), a manual page (roff), or a folder whose *.md and *.1
files are read. An example is a line in a code block (a Markdown block indented by four
spaces or fenced, a roff .nf/.fi or .EX/.EE block) that starts with "veltra-cli " or with
"$ ". A line ending in a backslash goes on in the next line; in roff the escapes
\\- \\e \\(dq \\(aq \\& and font changes are undone first. Syntax lines that show
placeholders ("veltra-cli [--db DIR] COMMAND", "veltra-cli --help | --version") are not
examples. Lines that follow a "$ " line in its block, up to the next command, are its
printed output: each one, blanks aside, must appear in the real output in that order; a
line "..." stands for lines left out. A command line followed at once by a line starting
with "veltra-cli: " is meant to fail: it must exit with 1 or 2 and print that line on
standard error. A fenced block of R code (```r) is run with Rscript. A fenced JSON block
that is a scenario (it has "formula" and "inputs") must be a file of the examples folder,
byte for byte, so that the scenario a document shows is the one its commands run.

Each example runs in a fresh temporary folder through `bash -o pipefail -c`, with the
folder of VELTRA_CLI first on PATH. The folder holds what a user has where the examples
are written for: the sample database as sample/ and the example scenarios as examples/
(the root of the source tree), and the same as share/veltra/sample and
share/veltra/examples, which stand for an installation: /usr/share/veltra/ and
/usr/local/share/veltra/ in a command are replaced by that folder's share/veltra/.
An example passes when it exits with 0 and every file it names with -o, --report or
--save-as (not "-", standard output) exists afterwards and is not empty.

Every DOC given as a file must hold at least one example, so that a change of layout that
hides the examples from this check does not pass unnoticed.

Without --expect-problems the exit status is 0 when every example passes. With it, the
problem lines (without their indented details) must equal the lines of FILE: the check's
own test runs it on a fixture whose examples fail in known ways.
"""
import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

INSTALLED = re.compile(r"/usr(?:/local)?/share/veltra/")
OUTPUT_OPTIONS = ("-o", "--report", "--save-as")
TIMEOUT = 300


class Example:
    def __init__(self, doc, line, command, kind="shell"):
        self.doc = doc            # the document's file name, for the messages
        self.line = line          # the line number of the command in the document
        self.command = command    # the command as one line, continuations joined
        self.kind = kind          # "shell", "r" or "scenario" (a JSON block)
        self.output = []          # printed output lines that must appear, in order
        self.error = None         # the message of a line meant to fail

    def where(self):
        return "%s:%d" % (self.doc, self.line)


# --- extraction -------------------------------------------------------------------------

def markdown_blocks(text):
    """(first line number, info string, lines) of each code block of a Markdown text."""
    blocks = []
    lines = text.split("\n")
    i = 0
    previous_blank = True
    while i < len(lines):
        line = lines[i]
        fence = re.match(r"^ {0,3}(```+|~~~+)\s*([^`\s]*)", line)
        if fence:
            marker, info = fence.group(1), fence.group(2).lower()
            start = i + 1
            i += 1
            body = []
            while i < len(lines) and not lines[i].strip().startswith(marker):
                body.append(lines[i])
                i += 1
            blocks.append((start + 1, info, body))
            i += 1
            previous_blank = False
            continue
        if previous_blank and re.match(r"^( {4}|\t)", line) and line.strip():
            start = i
            body = []
            while i < len(lines) and (not lines[i].strip() or re.match(r"^( {4}|\t)", lines[i])):
                body.append(lines[i])
                i += 1
            while body and not body[-1].strip():
                body.pop()
            blocks.append((start + 1, "", body))
            previous_blank = False
            continue
        previous_blank = not line.strip()
        i += 1
    return blocks


ROFF_ESCAPES = [(r"\(dq", '"'), (r"\(aq", "'"), (r"\(ti", "~"), (r"\(ha", "^"), (r"\-", "-"),
                (r"\&", ""), (r"\e", "\\"), (r"\\", "\\")]


def unroff(line):
    line = re.sub(r"\\f(?:[BIRP]|\(..|\[[^]]*\])", "", line)
    out = []
    i = 0
    while i < len(line):
        for escape, replacement in ROFF_ESCAPES:
            if line.startswith(escape, i):
                out.append(replacement)
                i += len(escape)
                break
        else:
            out.append(line[i])
            i += 1
    return "".join(out)


def roff_blocks(text):
    """(first line number, "", lines) of each .nf/.fi and .EX/.EE block of a manual page."""
    blocks = []
    body = None
    start = 0
    pending = ""
    for number, line in enumerate(text.split("\n"), 1):
        request = re.match(r"^\.\s*(\w+)", line)
        if request and request.group(1) in ("nf", "EX"):
            body, start, pending = [], number + 1, ""
            continue
        if request and request.group(1) in ("fi", "EE") and body is not None:
            blocks.append((start, "", body))
            body = None
            continue
        if body is None or line.startswith(".") or line.startswith("'"):
            continue
        # A backslash at the very end of a roff line joins it to the next in the output.
        if line.endswith("\\") and not line.endswith("\\\\"):
            pending += line[:-1]
            continue
        body.append(unroff(pending + line))
        pending = ""
    return blocks


def is_syntax(command):
    """Whether a command line shows the syntax with placeholders rather than an example."""
    # Quotes stay on the tokens, so that a quoted "[0-9]" is no placeholder.
    try:
        lexer = shlex.shlex(command, posix=False, punctuation_chars="|&;<>")
        lexer.whitespace_split = True
        tokens = list(lexer)
    except ValueError:
        return False
    for index, token in enumerate(tokens):
        if token.startswith("[") or token.endswith("...]") or token.endswith("..."):
            return True
        if token == "|" and index + 1 < len(tokens) and tokens[index + 1].startswith("-"):
            return True
    return False


def examples_of_block(doc, start, info, body, skipped):
    if info == "r":
        return [Example(doc, start, "\n".join(body), kind="r")]
    if info == "json":
        return [Example(doc, start, "\n".join(body) + "\n", kind="scenario")]
    if info not in ("", "sh", "bash", "shell", "console"):
        return []
    examples = []
    current = None          # the last command of a "$ " line, which takes output lines
    # In a block with "$ " lines only those are commands; the other lines are output.
    prompted = any(line.strip().startswith("$ ") for line in body)
    i = 0
    while i < len(body):
        raw = body[i].strip()
        number = start + i
        prompt = raw.startswith("$ ")
        if prompt or (not prompted and re.match(r"^veltra-cli(\s|$)", raw)):
            command = raw[2:].strip() if prompt else raw
            while command.endswith("\\") and i + 1 < len(body):
                i += 1
                command = command[:-1].rstrip() + " " + body[i].strip()
            if is_syntax(command):
                skipped.append("%s:%d: syntax, not run: %s" % (doc, number, command))
                current = None
            else:
                example = Example(doc, number, command)
                if i + 1 < len(body) and body[i + 1].strip().startswith("veltra-cli: "):
                    i += 1
                    example.error = body[i].strip()
                examples.append(example)
                current = example if prompt else None
        elif current is not None and raw:
            current.output.append(raw)
        i += 1
    return examples


def extract(path, skipped):
    with open(path, encoding="utf-8") as source:
        text = source.read()
    doc = os.path.basename(path)
    blocks = markdown_blocks(text) if path.endswith(".md") else roff_blocks(text)
    examples = []
    for start, info, body in blocks:
        examples += examples_of_block(doc, start, info, body, skipped)
    return examples


# --- running ----------------------------------------------------------------------------

def output_files(command):
    """The files a command line names with -o, --report or --save-as."""
    lexer = shlex.shlex(command, posix=True, punctuation_chars="|&;<>")
    lexer.whitespace_split = True
    tokens = list(lexer)
    files = []
    for index, token in enumerate(tokens):
        name = None
        if token in OUTPUT_OPTIONS and index + 1 < len(tokens):
            name = tokens[index + 1]
        elif "=" in token and token.split("=", 1)[0] in OUTPUT_OPTIONS:
            name = token.split("=", 1)[1]
        if name and name != "-":
            files.append(name)
    return files


def squeeze(line):
    return " ".join(line.split())


def missing_output(shown, printed):
    """The first shown line that is not in the printed output, in order; None if all are."""
    lines = [squeeze(line) for line in printed.split("\n")]
    position = 0
    for line in shown:
        if line in ("...", "…"):
            continue
        wanted = squeeze(line)
        while position < len(lines) and lines[position] != wanted:
            position += 1
        if position == len(lines):
            return line
        position += 1
    return None


def prepare(folder, sample, examples):
    shutil.copytree(sample, os.path.join(folder, "share/veltra/sample"))
    shutil.copytree(examples, os.path.join(folder, "share/veltra/examples"))
    os.symlink("share/veltra/sample", os.path.join(folder, "sample"))
    os.symlink("share/veltra/examples", os.path.join(folder, "examples"))


def shipped(scenario, examples_dir):
    """The problem of a JSON block that is a scenario and is not an example file as printed."""
    try:
        data = json.loads(scenario)
    except ValueError:
        return None
    if not isinstance(data, dict) or "inputs" not in data or "formula" not in data:
        return None
    for name in sorted(os.listdir(examples_dir)):
        with open(os.path.join(examples_dir, name), encoding="utf-8") as source:
            if source.read() == scenario:
                return None
    return "scenario is no file of examples/", ""


def run(example, cli, sample, examples_dir):
    """The problem of one example as (message, details), or None when it runs as printed."""
    if example.kind == "scenario":
        return shipped(example.command, examples_dir)
    environment = dict(os.environ)
    environment["PATH"] = os.path.dirname(os.path.abspath(cli)) + os.pathsep + environment.get(
        "PATH", "")
    with tempfile.TemporaryDirectory(prefix="veltra-doc-") as folder:
        prepare(folder, sample, examples_dir)
        if example.kind == "r":
            arguments = ["Rscript", "-e", example.command]
            command = example.command
        else:
            command = INSTALLED.sub(folder + "/share/veltra/", example.command)
            arguments = ["bash", "-o", "pipefail", "-c", command]
        try:
            result = subprocess.run(arguments, cwd=folder, env=environment, capture_output=True,
                                    text=True, timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            return "did not end within %d s" % TIMEOUT, ""
        details = result.stderr.strip()
        if example.error is not None:
            if result.returncode not in (1, 2):
                return "exit status %d, meant to fail" % result.returncode, details
            if example.error not in result.stderr:
                return "does not print " + example.error, details
            return None
        if result.returncode != 0:
            return "exit status %d" % result.returncode, details
        for name in output_files(command):
            path = os.path.join(folder, name)
            if not os.path.isfile(path) or os.path.getsize(path) == 0:
                return "wrote no file " + name, details
        line = missing_output(example.output, result.stdout)
        if line is not None:
            return "does not print " + squeeze(line), result.stdout.strip()
    return None


def documents(paths):
    for path in paths:
        if os.path.isdir(path):
            for name in sorted(os.listdir(path)):
                if name.endswith(".md") or name.endswith(".1"):
                    yield os.path.join(path, name), False
        else:
            yield path, True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--sample", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--expect-problems")
    parser.add_argument("docs", nargs="+")
    args = parser.parse_args()

    problems = []
    skipped = []
    count = 0
    for path, required in documents(args.docs):
        examples = extract(path, skipped)
        if required and not examples:
            problems.append(("%s: no example found" % os.path.basename(path), ""))
        for example in examples:
            count += 1
            problem = run(example, args.cli, args.sample, args.examples)
            if problem:
                message, details = problem
                first = example.command.split("\n")[0]
                problems.append(("%s: %s: %s" % (example.where(), message, first), details))

    for line in skipped:
        print(line)
    for message, details in problems:
        print(message)
        for line in details.split("\n")[:6]:
            if line.strip():
                print("    " + line)
    if args.expect_problems:
        with open(args.expect_problems, encoding="utf-8") as source:
            expected = [line for line in source.read().split("\n") if line]
        found = [message for message, _ in problems]
        if found != expected:
            print("the check reported other problems than expected:")
            for line in expected:
                print("  expected: " + line)
            return 1
        print("the check finds every planted problem")
        return 0
    if problems:
        print("%d of %d example(s) do not run as printed" % (len(problems), count))
        return 1
    print("%d example(s) run as printed" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
