#!/usr/bin/env python3
"""Writes the package managers' manifests of a release beside its packages.

    store-manifests.py --version X.Y.Z.W --url-base URL --out DIR
                       --setup SETUP.exe [--portable PORTABLE.zip]

DIR/winget/manifests/t/Tikora/Tikora/X.Y.Z.W/ gets the three files of a
winget manifest set (version, installer, default locale) for the installer;
DIR/scoop/tikora.json the Scoop manifest of the portable zip, when one is
given. Both name the files as the update server offers them
(URL/<file name>) with their SHA-256.
"""
import argparse
import base64
import hashlib
import json
import os
import re
import sqlite3
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MANIFEST_VERSION = "1.6.0"
LOCALE = "zh-CN"
# The name of the installer's Uninstall key under HKCU, which winget reads
# as the installed package's product code.
UNINSTALL_KEY_PATTERN = re.compile(r'^!define UNINSTALL_KEY ".*\\Uninstall\\([^"\\]+)"', re.M)
EXE_PATTERN = re.compile(r'^!define EXE "([^"]+)"', re.M)
INSTALL_DIR_PATTERN = re.compile(r'^InstallDir "([^"]+)"', re.M)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest().upper()


def define(header, name):
    match = re.search(r'^#define %s "(.*)"$' % name, header, re.M)
    if not match:
        sys.exit("no %s in the build's version header" % name)
    return match.group(1)


def installer_facts():
    script = read(os.path.join(TOP, "packaging", "Tikora.nsi"))
    facts = []
    for pattern in (UNINSTALL_KEY_PATTERN, EXE_PATTERN, INSTALL_DIR_PATTERN):
        match = pattern.search(script)
        if not match:
            sys.exit("packaging/Tikora.nsi no longer says %s" % pattern.pattern)
        facts.append(match.group(1))
    return facts


def server_default(name):
    text = read(os.path.join(TOP, "update", "ServerSettings.h"))
    match = re.search(r'%s = "([^"]*)"' % name, text)
    if not match:
        sys.exit("no %s in update/ServerSettings.h" % name)
    return match.group(1)


def short_description():
    # The read-me's first paragraph after its title says what Tikora is.
    paragraphs = [p.strip() for p in read(os.path.join(TOP, "packaging", "readme.txt")).split("\n\n")]
    return paragraphs[1]


def empty_database():
    """The bytes of an empty SQLite database of one small page.

    Scoop makes a folder for a persisted name that exists nowhere yet, and
    the program reads an empty config.db as data that was lost; an empty
    database is neither, and the program adds its tables to it."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "empty.db")
        connection = sqlite3.connect(path)
        connection.execute("pragma page_size=512")
        connection.execute("vacuum")
        connection.close()
        with open(path, "rb") as f:
            return f.read()


def yaml_text(value):
    # JSON's quoted strings are YAML's double-quoted scalars.
    return json.dumps(value, ensure_ascii=False)


def write_yaml(path, kind, fields):
    lines = ["# yaml-language-server: $schema=https://aka.ms/winget-manifest.%s.%s.schema.json" % (kind, MANIFEST_VERSION), ""]

    def emit(key, value, indent):
        pad = "  " * indent
        if isinstance(value, dict):
            lines.append("%s%s:" % (pad, key))
            for k, v in value.items():
                emit(k, v, indent + 1)
        elif isinstance(value, list):
            lines.append("%s%s:" % (pad, key))
            for item in value:
                if isinstance(item, dict):
                    first = True
                    for k, v in item.items():
                        prefix = "%s- " % pad if first else "%s  " % pad
                        first = False
                        if isinstance(v, (dict, list)):
                            sys.exit("nested lists are not written")
                        lines.append("%s%s: %s" % (prefix, k, yaml_text(v)))
                else:
                    lines.append("%s- %s" % (pad, yaml_text(item)))
        else:
            lines.append("%s%s: %s" % (pad, key, yaml_text(value)))

    for key, value in fields.items():
        emit(key, value, 0)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--version", required=True)
    parser.add_argument("--url-base", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--setup", required=True)
    parser.add_argument("--portable")
    parser.add_argument("--header", required=True, help="the build's generated/TikoraVersion.h")
    args = parser.parse_args()

    header = read(args.header)
    publisher = define(header, "TIKORA_COMPANY")
    copyright_text = define(header, "TIKORA_LEGAL_COPYRIGHT")
    product_code, exe, install_dir = installer_facts()
    homepage = server_default("kDefaultWebsiteServer")
    base = args.url_base.rstrip("/")
    identifier = "%s.%s" % (publisher, product_code)
    description = short_description()

    folder = os.path.join(args.out, "winget", "manifests", identifier[0].lower(),
                          *identifier.split("."), args.version)
    os.makedirs(folder, exist_ok=True)
    common = {"PackageIdentifier": identifier, "PackageVersion": args.version}
    write_yaml(os.path.join(folder, identifier + ".yaml"), "version", {
        **common,
        "DefaultLocale": LOCALE,
        "ManifestType": "version",
        "ManifestVersion": MANIFEST_VERSION,
    })
    setup_name = os.path.basename(args.setup)
    write_yaml(os.path.join(folder, identifier + ".installer.yaml"), "installer", {
        **common,
        "InstallerLocale": LOCALE,
        "MinimumOSVersion": "6.1.0.0",
        "InstallerType": "nullsoft",
        "Scope": "user",
        "InstallModes": ["interactive", "silent", "silentWithProgress"],
        # /D= must come last on the installer's command line.
        "InstallerSwitches": {"Silent": "/S", "SilentWithProgress": "/S", "InstallLocation": "/D=<INSTALLPATH>"},
        "UpgradeBehavior": "install",
        "ProductCode": product_code,
        "AppsAndFeaturesEntries": [{"DisplayName": product_code, "Publisher": publisher, "ProductCode": product_code}],
        "InstallationMetadata": {"DefaultInstallLocation": install_dir.replace("$LOCALAPPDATA", "%LOCALAPPDATA%")},
        "Installers": [{
            "Architecture": "x86",
            "InstallerUrl": "%s/%s" % (base, setup_name),
            "InstallerSha256": sha256(args.setup),
        }],
        "ManifestType": "installer",
        "ManifestVersion": MANIFEST_VERSION,
    })
    write_yaml(os.path.join(folder, identifier + ".locale.%s.yaml" % LOCALE), "defaultLocale", {
        **common,
        "PackageLocale": LOCALE,
        "Publisher": publisher,
        "PublisherUrl": homepage,
        "PackageName": product_code,
        "PackageUrl": homepage,
        "License": "Freeware",
        "Copyright": copyright_text,
        "ShortDescription": description,
        "ManifestType": "defaultLocale",
        "ManifestVersion": MANIFEST_VERSION,
    })
    print(folder)

    if args.portable:
        portable_name = os.path.basename(args.portable)
        pattern = portable_name.replace(args.version, "$version")
        if pattern == portable_name:
            sys.exit("the portable zip's name %s does not hold its version" % portable_name)
        scoop = {
            "version": args.version,
            "description": description,
            "homepage": homepage,
            "license": "Freeware",
            "url": "%s/%s" % (base, portable_name),
            "hash": sha256(args.portable).lower(),
            "bin": exe,
            "shortcuts": [[exe, product_code]],
            # The program keeps its data beside itself; these outlive the
            # version folder that an update replaces.
            "persist": ["config.db", "config.ini", "bak"],
            # Before the first install links them, the two files must exist
            # as files (else Scoop makes folders of those names).
            "pre_install": [
                'if (!(Test-Path "$persist_dir\\config.ini")) { New-Item "$dir\\config.ini" -ItemType File | Out-Null }',
                'if (!(Test-Path "$persist_dir\\config.db")) { [IO.File]::WriteAllBytes("$dir\\config.db", '
                '[Convert]::FromBase64String("%s")) }' % base64.b64encode(empty_database()).decode("ascii"),
            ],
            # The release's signed manifest, served beside the packages,
            # names the newest version.
            "checkver": {
                "url": "%s/downapp.txt" % base,
                "regex": r"(?m)^version=([\d.]+)$",
            },
            "autoupdate": {"url": "%s/%s" % (base, pattern)},
        }
        os.makedirs(os.path.join(args.out, "scoop"), exist_ok=True)
        path = os.path.join(args.out, "scoop", "tikora.json")
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            json.dump(scoop, f, ensure_ascii=False, indent=4)
            f.write("\n")
        print(path)


if __name__ == "__main__":
    main()
