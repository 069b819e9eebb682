#!/usr/bin/env python3
"""Checks a release's portable zip and installer from their bytes.

  check_dist.py --version V --arch win32|win64 ZIP SETUP UNINSTALLER

The zip must hold exactly the shipped files (never the simulated RAS DLL, a
test program or a fixture), the programs must be of the release's
architecture and carry its version, and the texts must be in the form
Windows users read. The installer and the uninstaller it installs are
checked statically: machine type, GUI subsystem, version and the
administrator level of the manifest.
"""
import argparse
import ipaddress
import os
import struct
import subprocess
import sys
import zipfile

MACHINES = {"win32": (0x014C, 0x10B, "pei-i386"), "win64": (0x8664, 0x20B, "pei-x86-64")}
OBJDUMP = {"win32": "i686-w64-mingw32-objdump", "win64": "x86_64-w64-mingw32-objdump"}
# Networks an example route list may name: loopback and the documentation ranges.
EXAMPLE_NETWORKS = [ipaddress.ip_network(n) for n in
                    ("127.0.0.0/8", "192.0.2.0/24", "198.51.100.0/24", "203.0.113.0/24")]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def check_program(name, data, arch, numbers, version):
    machine, magic, _ = MACHINES[arch]
    check(data[:2] == b"MZ", "%s: not a Windows program" % name)
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    check(data[pe:pe + 4] == b"PE\0\0", "%s: no PE header" % name)
    got_machine = struct.unpack_from("<H", data, pe + 4)[0]
    check(got_machine == machine, "%s: machine %#x, expected %#x" % (name, got_machine, machine))
    optional = pe + 24
    check(struct.unpack_from("<H", data, optional)[0] == magic, "%s: optional header of another width" % name)
    subsystem = struct.unpack_from("<H", data, optional + 68)[0]
    check(subsystem == 2, "%s: subsystem %d, not the Windows GUI" % (name, subsystem))
    # VS_FIXEDFILEINFO: signature, struct version, then file and product versions.
    fixed = data.find(struct.pack("<I", 0xFEEF04BD))
    check(fixed > 0, "%s: no version resource" % name)
    if fixed > 0:
        file_ms, file_ls, prod_ms, prod_ls = struct.unpack_from("<4I", data, fixed + 8)
        for label, ms, ls in (("file", file_ms, file_ls), ("product", prod_ms, prod_ls)):
            got = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
            check(got == numbers, "%s: %s version %s, expected %s" % (name, label, got, numbers))
    key = "ProductVersion\0".encode("utf-16-le")
    at = data.find(key)
    check(at > 0, "%s: no ProductVersion text" % name)
    if at > 0:
        at += len(key)
        while data[at:at + 2] == b"\0\0":
            at += 2
        end = data.find(b"\0\0", at)
        end += (end - at) % 2
        text = data[at:end].decode("utf-16-le", "replace")
        check(text == version, "%s: ProductVersion text %r, expected %r" % (name, text, version))
    check(b"requireAdministrator" in data, "%s: its manifest does not ask for administrators" % name)


def check_text_lines(name, data):
    check(b"\n" not in data.replace(b"\r\n", b""), "%s: a line not ended by CR LF" % name)
    return data.decode("ascii" if name != "README.txt" else "gbk").split("\r\n")


def check_zip(path, arch, version, numbers):
    base = "Dialnest-Kelvane-%s" % version
    check(os.path.basename(path) == "%s-%s-portable.zip" % (base, arch), "zip name %s" % path)
    shipped = ["Dialnest.exe", "Kelvane.exe", "RouteTable.tab", "README.txt", "LICENSE.txt"]
    with zipfile.ZipFile(path) as z:
        print("%s:" % os.path.basename(path))
        for info in z.infolist():
            print("  %9d  %s" % (info.file_size, info.filename))
        names = z.namelist()
        expected = ["%s/%s" % (base, n) for n in shipped]
        for extra in sorted(set(names) - set(expected)):
            failures.append("zip holds %s, which is not shipped" % extra)
        for missing in sorted(set(expected) - set(names)):
            failures.append("zip lacks %s" % missing)
        check(len(names) == len(set(names)), "zip holds a name twice")
        check(z.testzip() is None, "zip has a damaged member")
        files = {n.split("/", 1)[1]: z.read(n) for n in names if n in expected}

    for program in ("Dialnest.exe", "Kelvane.exe"):
        if program in files:
            check_program(program, files[program], arch, numbers, version)

    if "README.txt" in files:
        readme = files["README.txt"]
        try:
            readme.decode("utf-8")
            failures.append("README.txt is UTF-8, not code page 936")
        except UnicodeDecodeError:
            pass
        lines = check_text_lines("README.txt", readme)
        check(any("拨号" in line for line in lines), "README.txt has no Chinese text")
        check(version in lines[0], "README.txt does not name version %s" % version)
        # What an administrator runs: Kelvane's command line and the silent
        # install and uninstall.
        for command in ("Kelvane.exe /export baseline.svc",
                        "Kelvane.exe /import baseline.svc /report result.txt",
                        "Kelvane.exe /profile 5 /backup before.svc",
                        "Kelvane.exe /history", "Kelvane.exe /undo",
                        "Dialnest-Kelvane-%s-%s-setup.exe /S" % (version, arch),
                        "uninstall.exe /S", "/REMOVESETTINGS"):
            check(any(command in line for line in lines), "README.txt does not show %r" % command)

    if "RouteTable.tab" in files:
        lines = [l for l in check_text_lines("RouteTable.tab", files["RouteTable.tab"]) if l]
        check(lines, "RouteTable.tab lists no route")
        for line in lines:
            fields = line.split(",")
            try:
                network = ipaddress.ip_network("%s/%s" % (fields[0], fields[1]))
                check(len(fields) == 2 and any(network.subnet_of(n) for n in EXAMPLE_NETWORKS),
                      "RouteTable.tab: %r is not an example route" % line)
            except (ValueError, IndexError):
                failures.append("RouteTable.tab: %r is not destination,mask" % line)

    if "LICENSE.txt" in files:
        license_lines = check_text_lines("LICENSE.txt", files["LICENSE.txt"])
        check(any("Permission is hereby granted" in l for l in license_lines), "LICENSE.txt: no license")


def check_nsis_program(label, path, arch, numbers):
    with open(path, "rb") as f:
        data = f.read()
    check(b"NullsoftInst" in data, "%s: no NSIS archive" % label)
    _, _, pe_format = MACHINES[arch]
    dump = subprocess.run([OBJDUMP[arch], "-f", path], capture_output=True, text=True,
                          env=dict(os.environ, LC_ALL="C")).stdout
    check("file format %s" % pe_format in dump, "%s: objdump does not read it as %s" % (label, pe_format))
    # The program's own version record is written from the same number.
    fixed = data.find(struct.pack("<I", 0xFEEF04BD))
    check(fixed > 0, "%s: no version resource" % label)
    if fixed > 0:
        ms, ls = struct.unpack_from("<2I", data, fixed + 8)
        got = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
        check(got == numbers, "%s: version %s, expected %s" % (label, got, numbers))
    check(b"requireAdministrator" in data, "%s: its manifest does not ask for administrators" % label)
    kind = "PE32" if arch == "win32" else "PE32+"
    print("%s: %d bytes, %s (%s), checked statically" % (os.path.basename(path), len(data), kind, pe_format))


def check_setup(path, uninstaller, arch, version, numbers):
    base = "Dialnest-Kelvane-%s" % version
    check(os.path.basename(path) == "%s-%s-setup.exe" % (base, arch), "installer name %s" % path)
    check_nsis_program("installer", path, arch, numbers)
    check_nsis_program("uninstaller", uninstaller, arch, numbers)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--version", required=True)
    parser.add_argument("--arch", required=True, choices=sorted(MACHINES))
    parser.add_argument("zip")
    parser.add_argument("setup")
    parser.add_argument("uninstaller")
    args = parser.parse_args()
    numbers = tuple(int(n) for n in (args.version.split(".") + ["0", "0", "0"])[:4])
    check_zip(args.zip, args.arch, args.version, numbers)
    check_setup(args.setup, args.uninstaller, args.arch, args.version, numbers)
    for failure in failures:
        print("FAIL: %s" % failure)
    if failures:
        sys.exit(1)
    print("PASS")


if __name__ == "__main__":
    main()
