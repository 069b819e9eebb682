#!/usr/bin/env python3
"""Lays out the files of a release and packs the portable zip.

  stage.py --version V --arch win32|win64 --out DIR --license FILE EXE...

DIR/stage/ receives the files as shipped (the installer packs the same ones)
and DIR/Dialnest-Kelvane-V-ARCH-portable.zip holds them in a folder
Dialnest-Kelvane-V/. The texts are written for Windows: CR LF line ends, and
the readme, kept here in UTF-8, in code page 936.
"""
import argparse
import os
import shutil
import zipfile

here = os.path.dirname(os.path.abspath(__file__))


def windows_text(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--version", required=True)
    parser.add_argument("--arch", required=True, choices=["win32", "win64"])
    parser.add_argument("--out", required=True)
    parser.add_argument("--license", required=True)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()

    stage = os.path.join(args.out, "stage")
    shutil.rmtree(stage, ignore_errors=True)
    os.makedirs(stage)

    names = []
    for program in args.programs:
        name = os.path.basename(program)
        shutil.copyfile(program, os.path.join(stage, name))
        names.append(name)

    texts = [
        ("RouteTable.tab", os.path.join(here, "RouteTable.tab"), "ascii"),
        ("README.txt", os.path.join(here, "README.zh.txt"), "gbk"),
        ("LICENSE.txt", args.license, "ascii"),
    ]
    for name, source, encoding in texts:
        with open(source, encoding="utf-8") as f:
            text = f.read().replace("@VERSION@", args.version).replace("@ARCH@", args.arch)
        with open(os.path.join(stage, name), "wb") as f:
            f.write(windows_text(text).encode(encoding))
        names.append(name)

    base = "Dialnest-Kelvane-%s" % args.version
    archive = os.path.join(args.out, "%s-%s-portable.zip" % (base, args.arch))
    with zipfile.ZipFile(archive + ".part", "w", zipfile.ZIP_DEFLATED) as z:
        for name in names:
            z.write(os.path.join(stage, name), "%s/%s" % (base, name))
    os.replace(archive + ".part", archive)


if __name__ == "__main__":
    main()
