#!/usr/bin/python3
"""Every command of veltra-cli answers -h and --help with its usage, its options and one
example, and the example runs as printed.

Usage: command_help.py VELTRA_CLI

The commands are read from `veltra-cli --help`. Each example runs with bash in an empty
folder, with the folder of VELTRA_CLI first on PATH, and must exit 0. Prints "every
command's help holds" when all do.
"""
import os
import re
import subprocess
import sys
import tempfile


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=300, **kwargs)


def main():
    cli = os.path.abspath(sys.argv[1])
    overview = run([cli, '--help']).stdout
    commands = re.findall(r'^  ([a-z][a-z-]+)(?: |$)', overview.split('Commands:\n', 1)[1],
                          re.MULTILINE)
    failures = []
    if len(set(commands)) < 10:
        failures.append('the overview lists too few commands: %r' % commands)
    env = dict(os.environ, PATH=os.path.dirname(cli) + os.pathsep + os.environ['PATH'])
    for command in sorted(set(commands)):
        long_help = run([cli, command, '--help'])
        short_help = run([cli, command, '-h'])
        if long_help.returncode != 0 or long_help.stderr:
            failures.append('%s --help: status %d, %s' % (command, long_help.returncode,
                                                         long_help.stderr.strip()))
            continue
        if short_help.stdout != long_help.stdout:
            failures.append('%s: -h and --help differ' % command)
        text = long_help.stdout
        if not text.startswith('Usage: veltra-cli ') or (' %s' % command) not in text.split('\n')[0]:
            failures.append('%s --help does not begin with its usage: %r' % (command, text[:80]))
        example = re.search(r'^Example:\n  (.+)$', text, re.MULTILINE)
        if not example:
            failures.append('%s --help has no example' % command)
            continue
        line = example.group(1)
        if 'veltra-cli ' not in line or ' %s' % command not in line:
            failures.append('%s: the example does not run the command: %s' % (command, line))
        with tempfile.TemporaryDirectory() as folder:
            result = run(['bash', '-o', 'pipefail', '-c', line], cwd=folder, env=env)
            if result.returncode != 0:
                failures.append('%s: the example "%s" exits %d: %s' % (
                    command, line, result.returncode, result.stderr.strip()))
            elif not result.stdout and not os.listdir(folder):
                failures.append('%s: the example "%s" printed and wrote nothing' % (command, line))
    # Help after "--" is an argument, not a question.
    ended = run([cli, 'restrictions', '--', '--help'])
    if ended.returncode != 2 or 'ID must be a whole number' not in ended.stderr:
        failures.append('"restrictions -- --help": status %d, %s' % (ended.returncode,
                                                                      ended.stderr.strip()))
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print("every command's help holds")
    return 0


if __name__ == '__main__':
    sys.exit(main())
