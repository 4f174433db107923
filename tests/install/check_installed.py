"""The installed program as a user meets it: veltra-cli on the installed sample, and the
viewer run as a normal user (not root, the install folder not writable), so that it keeps
its settings in $XDG_CONFIG_HOME/Veltra/veltra.INI and opens its copy of the sample in
$XDG_DATA_HOME/Veltra/sample.

    check_installed.py PREFIX

PREFIX holds an installation (cmake --install BUILD --prefix PREFIX). The viewer is driven
from outside: a settings file with changed options is written first, the viewer starts
with VELTRA_QUIT_AFTER_START set (it closes its main window as a user does as soon as it
runs, which writes the settings) and the file is read back. Run as root, the viewer runs
as the user nobody (setpriv); run as another user, the bin folder is made read-only for
the time of the runs. HOME, XDG_CONFIG_HOME and XDG_DATA_HOME are temporary folders.
"""
import hashlib
import os
import re
import subprocess
import sys
import tempfile

SETTINGS = "[Index_Prt]\nView=0\n[Browser]\nSex=F\nOrderBy=0\n[Other]\nKey=kept\n"


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kwargs)


def check_cli(prefix, problems):
    cli = os.path.join(prefix, "bin", "veltra-cli")
    sample = os.path.join(prefix, "share", "veltra", "sample")
    result = run([cli, "--version"])
    match = re.fullmatch(r"veltra-cli (\d+\.\d+\.\d+)\n", result.stdout)
    if result.returncode != 0 or not match:
        problems.append("veltra-cli --version: %r %r" % (result.stdout, result.stderr))
        return None
    for args, expected in ((["list", "headlines"], "LIST OF HEADLINES"),
                           (["fits", "1003", "--group", "2"], "ID 1003, age group 2 of 15"),
                           (["report", "1003"], "Data Documentation")):
        result = run([cli, "--db", sample] + args)
        if result.returncode != 0 or expected not in result.stdout:
            problems.append("veltra-cli %s on %s: exit %d, %s" % (
                " ".join(args), sample, result.returncode, result.stderr.strip()))
    return match.group(1)


def as_user(work):
    """The command prefix and preparation that run the viewer as a user who cannot write
    the install folder."""
    if os.geteuid() != 0:
        return []
    nobody = 65534
    for folder, dirs, files in os.walk(work):
        for name in [folder] + [os.path.join(folder, f) for f in dirs + files]:
            os.chown(name, nobody, nobody)
    return ["setpriv", "--reuid=%d" % nobody, "--regid=%d" % nobody, "--clear-groups"]


def sha256(path):
    with open(path, "rb") as stream:
        return hashlib.sha256(stream.read()).hexdigest()


def check_viewer(prefix, version, problems):
    viewer = os.path.join(prefix, "bin", "veltra")
    bindir = os.path.dirname(viewer)
    with tempfile.TemporaryDirectory() as work:
        os.chmod(work, 0o755)
        home, config, data, cwd = (os.path.join(work, name)
                                   for name in ("home", "config", "data", "cwd"))
        for folder in (home, os.path.join(config, "Veltra"), data, cwd):
            os.makedirs(folder)
        settings = os.path.join(config, "Veltra", "veltra.INI")
        with open(settings, "w") as stream:
            stream.write(SETTINGS)
        prefix_command = as_user(work)
        # Everyone may read and enter the installation, as under /usr (a temporary
        # prefix is made for its owner alone).
        if prefix_command:
            os.chmod(prefix, 0o755)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
               "XDG_CONFIG_HOME": config, "XDG_DATA_HOME": data,
               "QT_QPA_PLATFORM": "offscreen", "LC_ALL": "C.UTF-8",
               "VELTRA_QUIT_AFTER_START": "1"}
        bin_mode = os.stat(bindir).st_mode
        if not prefix_command:
            os.chmod(bindir, 0o555)
        try:
            def start():
                result = run(prefix_command + [viewer], cwd=cwd, env=env)
                if result.returncode != 0:
                    problems.append("the viewer ended with %d: %s" % (
                        result.returncode, result.stderr.strip()))
                return result.returncode == 0

            if not start():
                return
            text = open(settings, encoding="utf-8").read()
            for kept in ("[Index_Prt]\nView=0\n", "[Browser]\nSex=F\nOrderBy=0\n",
                         "[Other]\nKey=kept\n", "[Screen]\nMaximized=0\n",
                         "[Order]\nRestrict=15 5 20 20 20 10 10\n"):
                if kept not in text:
                    problems.append("the settings file lost %r:\n%s" % (kept, text))
            for added in (r"\[Window\]\nGeometry=[A-Za-z0-9+/=]{20,}\n",
                          r"\nHeadline=\S+\nTopic=\S+\nID=\d+\n"):
                if not re.search(added, text):
                    problems.append("the settings file has no %r:\n%s" % (added, text))
            if os.path.exists(os.path.join(bindir, "veltra.INI")):
                problems.append("a settings file was written into " + bindir)

            copy = os.path.join(data, "Veltra", "sample")
            stamp = os.path.join(data, "Veltra", "sample.stamp")
            if not os.path.isfile(os.path.join(copy, "daten1a.xml")):
                problems.append("no copy of the sample in " + copy)
                return
            lines = open(stamp).read().splitlines()
            if lines[:1] != ["version " + version]:
                problems.append("the stamp of the copy does not name %s: %r" % (version, lines[:1]))

            # The copy of an older package, left alone by the user: the next start replaces
            # it with the installed sample and stamps it anew.
            installed = os.path.join(prefix, "share", "veltra", "sample", "ef0001.xml")
            old = b"<DATAPACKET/> of an older package\n"
            with open(os.path.join(copy, "ef0001.xml"), "wb") as stream:
                stream.write(old)
            with open(stamp, "w") as stream:
                stream.write("\n".join(
                    ["version 0.0.1"] +
                    [re.sub(r"^sha256 \S+ ef0001\.xml$",
                            "sha256 %s ef0001.xml" % hashlib.sha256(old).hexdigest(), line)
                     for line in lines[1:]]) + "\n")
            if not start():
                return
            if sha256(os.path.join(copy, "ef0001.xml")) != sha256(installed):
                problems.append("the unchanged copy of an older sample was not refreshed")
            if open(stamp).readline() != "version %s\n" % version:
                problems.append("the refreshed copy's stamp does not name " + version)
            if "Sex=F" not in open(settings, encoding="utf-8").read():
                problems.append("the second run lost the sex selection")
        finally:
            os.chmod(bindir, bin_mode)


def main():
    prefix = os.path.abspath(sys.argv[1])
    problems = []
    version = check_cli(prefix, problems)
    if version and os.path.isfile(os.path.join(prefix, "bin", "veltra")):
        check_viewer(prefix, version, problems)
    for problem in problems:
        print(problem)
    print("%d problem(s) with the installed program" % len(problems) if problems
          else "the installed program works for a user")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
