#!/usr/bin/env python3
"""Checks the winget and Scoop manifests that scripts/release.sh wrote.

    store_manifests.py RELEASE_DIR [--expect-broken]

Each file is parsed (YAML or JSON) and validated against the rules the
published schemas state for the fields we write (winget manifest schema
1.6.0: version, installer, defaultLocale; Scoop's app manifest), and the
hashes are compared with the files beside them. With --expect-broken every
manifest must fail: the test breaks them on purpose to show the checks bite.
Prints one line per failure and exits 1 when there was any.
"""
import glob
import hashlib
import json
import os
import re
import sys
import zipfile

import jsonschema
import yaml

# The version part rule of the schemas (0-65535), for versions of four
# parts (MinimumOSVersion) or of three (ManifestVersion).
PART = r"(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])"
SHA256 = {"type": "string", "pattern": "^[A-Fa-f0-9]{64}$"}
URL = {"type": "string", "pattern": "^[Hh][Tt][Tt][Pp][Ss]?://.+$", "maxLength": 2048}
ID_PART = r'[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}'
COMMON = {
    "PackageIdentifier": {"type": "string", "maxLength": 128, "pattern": "^%s(\\.%s){1,7}$" % (ID_PART, ID_PART)},
    "PackageVersion": {"type": "string", "maxLength": 128, "pattern": r'^[^\\/:\*\?"<>\|\x01-\x1f]+$'},
    "ManifestVersion": {"type": "string", "pattern": "^%s(\\.%s){2}$" % (PART, PART)},
}
LOCALE = {"type": "string", "maxLength": 20,
          "pattern": "^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$"}
SWITCH = {"type": "string", "minLength": 1, "maxLength": 512}
PRODUCT_CODE = {"type": "string", "minLength": 1, "maxLength": 255}


def text(low, high):
    return {"type": "string", "minLength": low, "maxLength": high}


WINGET_VERSION = {
    "type": "object",
    "properties": {**COMMON, "DefaultLocale": LOCALE, "ManifestType": {"const": "version"}},
    "required": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType", "ManifestVersion"],
}
WINGET_INSTALLER = {
    "type": "object",
    "properties": {
        **COMMON,
        "InstallerLocale": LOCALE,
        "MinimumOSVersion": {"type": "string", "pattern": "^%s(\\.%s){0,3}$" % (PART, PART)},
        "InstallerType": {"enum": ["msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix", "burn", "pwa", "portable"]},
        "Scope": {"enum": ["user", "machine"]},
        "InstallModes": {"type": "array", "maxItems": 3, "uniqueItems": True,
                         "items": {"enum": ["interactive", "silent", "silentWithProgress"]}},
        "InstallerSwitches": {"type": "object", "properties": {
            "Silent": SWITCH, "SilentWithProgress": SWITCH, "Interactive": SWITCH,
            "InstallLocation": SWITCH, "Log": SWITCH, "Upgrade": SWITCH, "Custom": text(1, 2048)}},
        "UpgradeBehavior": {"enum": ["install", "uninstallPrevious", "deny"]},
        "ProductCode": PRODUCT_CODE,
        "AppsAndFeaturesEntries": {"type": "array", "maxItems": 128, "uniqueItems": True, "items": {
            "type": "object", "properties": {
                "DisplayName": text(1, 256), "Publisher": text(1, 256), "DisplayVersion": text(1, 128),
                "ProductCode": PRODUCT_CODE, "UpgradeCode": PRODUCT_CODE}}},
        "InstallationMetadata": {"type": "object", "properties": {"DefaultInstallLocation": text(1, 2048)}},
        "Installers": {"type": "array", "minItems": 1, "maxItems": 1024, "items": {
            "type": "object",
            "properties": {
                "Architecture": {"enum": ["x86", "x64", "arm", "arm64", "neutral"]},
                "InstallerUrl": URL,
                "InstallerSha256": SHA256,
            },
            "required": ["Architecture", "InstallerUrl", "InstallerSha256"]}},
        "ManifestType": {"const": "installer"},
    },
    "required": ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType", "ManifestVersion"],
}
WINGET_DEFAULT_LOCALE = {
    "type": "object",
    "properties": {
        **COMMON,
        "PackageLocale": LOCALE,
        "Publisher": text(2, 256),
        "PublisherUrl": URL,
        "PackageName": text(2, 256),
        "PackageUrl": URL,
        "License": text(3, 512),
        "Copyright": text(3, 512),
        "ShortDescription": text(3, 256),
        "ManifestType": {"const": "defaultLocale"},
    },
    "required": ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName",
                 "License", "ShortDescription", "ManifestType", "ManifestVersion"],
}
STRINGS = {"oneOf": [{"type": "string"}, {"type": "array", "items": {"type": "string"}}]}
SCOOP = {
    "type": "object",
    "additionalProperties": False,
    "required": ["version", "description", "homepage", "license"],
    "properties": {
        "version": {"type": "string", "pattern": r"^[\w\.\-+_]+$"},
        "description": {"type": "string"},
        "homepage": {"type": "string", "pattern": "^https?://"},
        "license": {"type": "string"},
        "url": {"oneOf": [URL, {"type": "array", "items": URL}]},
        "hash": {"type": "string", "pattern": "^([a-fA-F0-9]{64}|(sha1|sha256|sha512|md5):[a-fA-F0-9]+)$"},
        "bin": STRINGS,
        "shortcuts": {"type": "array", "items": {"type": "array", "minItems": 2, "maxItems": 4,
                                                  "items": {"type": "string"}}},
        "persist": STRINGS,
        "pre_install": STRINGS,
        "checkver": {"type": "object", "required": ["url", "regex"],
                     "properties": {"url": URL, "regex": {"type": "string", "format": "regex"}}},
        "autoupdate": {"type": "object", "required": ["url"],
                       "properties": {"url": {"type": "string", "pattern": r"^https?://.*\$version"}}},
    },
}

failures = []


def fail(message):
    failures.append(message)
    print(message)


def validate(schema, document, name):
    validator = jsonschema.Draft202012Validator(schema, format_checker=jsonschema.FormatChecker())
    for error in sorted(validator.iter_errors(document), key=lambda e: list(e.path)):
        fail("%s: %s at %s" % (name, error.message, "/".join(str(p) for p in error.path) or "top"))


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def file_of(release, url):
    return os.path.join(release, url.rsplit("/", 1)[-1])


def check_winget(release):
    folders = glob.glob(os.path.join(release, "winget", "manifests", "*", "*", "*", "*"))
    if len(folders) != 1:
        fail("winget: expected one version folder, found %d" % len(folders))
        return
    folder = folders[0]
    *_, first, publisher, package, version = folder.split(os.sep)
    identifier = "%s.%s" % (publisher, package)
    if first != identifier[0].lower():
        fail("winget: folder %s is not under the identifier's first letter" % folder)
    files = {
        "version": (WINGET_VERSION, identifier + ".yaml"),
        "installer": (WINGET_INSTALLER, identifier + ".installer.yaml"),
        "defaultLocale": (WINGET_DEFAULT_LOCALE, None),
    }
    documents = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            try:
                document = yaml.safe_load(f)
            except yaml.YAMLError as error:
                fail("%s: not YAML: %s" % (name, error))
                continue
        if not isinstance(document, dict):
            fail("%s: not a mapping" % name)
            continue
        kind = document.get("ManifestType")
        if kind not in files:
            fail("%s: unknown ManifestType %r" % (name, kind))
            continue
        schema, expected_name = files[kind]
        validate(schema, document, name)
        documents[kind] = (name, document)
        if expected_name and name != expected_name:
            fail("%s: a %s manifest is named %s" % (name, kind, expected_name))
    if set(documents) != set(files):
        fail("winget: the set lacks %s" % sorted(set(files) - set(documents)))
        return
    version_doc = documents["version"][1]
    locale_name, locale_doc = documents["defaultLocale"]
    if locale_name != "%s.locale.%s.yaml" % (identifier, version_doc.get("DefaultLocale")):
        fail("%s: not named after the DefaultLocale %r" % (locale_name, version_doc.get("DefaultLocale")))
    if locale_doc.get("PackageLocale") != version_doc.get("DefaultLocale"):
        fail("winget: PackageLocale differs from DefaultLocale")
    for name, document in documents.values():
        if (document.get("PackageIdentifier"), document.get("PackageVersion")) != (identifier, version):
            fail("%s: identifier or version differs from its folder" % name)
        if document.get("ManifestVersion") != version_doc.get("ManifestVersion"):
            fail("%s: another ManifestVersion than the set's" % name)
    installer = documents["installer"][1]
    for entry in installer.get("Installers", []):
        path = file_of(release, entry.get("InstallerUrl", ""))
        if not os.path.isfile(path):
            fail("installer: %s is not in the release" % path)
        elif sha256(path).lower() != str(entry.get("InstallerSha256", "")).lower():
            fail("installer: InstallerSha256 is not the SHA-256 of %s" % os.path.basename(path))
    return installer


def check_scoop(release):
    path = os.path.join(release, "scoop", "tikora.json")
    try:
        with open(path, encoding="utf-8") as f:
            document = json.load(f)
    except (OSError, ValueError) as error:
        fail("scoop: %s" % error)
        return
    validate(SCOOP, document, "tikora.json")
    url = document.get("url", "")
    zip_path = file_of(release, url if isinstance(url, str) else "")
    if not os.path.isfile(zip_path):
        fail("scoop: %s is not in the release" % zip_path)
        return
    if sha256(zip_path) != str(document.get("hash", "")).lower():
        fail("scoop: hash is not the SHA-256 of %s" % os.path.basename(zip_path))
    with zipfile.ZipFile(zip_path) as archive:
        names = set(archive.namelist())
    bins = document.get("bin", [])
    for name in [bins] if isinstance(bins, str) else bins:
        if name not in names:
            fail("scoop: bin %s is not in the zip" % name)
    for shortcut in document.get("shortcuts", []):
        if shortcut and shortcut[0] not in names:
            fail("scoop: shortcut target %s is not in the zip" % shortcut[0])
    for kept in ("config.db", "config.ini", "bak"):
        if kept not in document.get("persist", []):
            fail("scoop: %s is not persisted" % kept)
    checkver = document.get("checkver", {})
    autoupdate = document.get("autoupdate", {}).get("url", "")
    if autoupdate.replace("$version", document.get("version", "")) != url:
        fail("scoop: autoupdate's url pattern does not give this version's url")
    manifest = file_of(release, checkver.get("url", ""))
    if os.path.isfile(manifest):
        with open(manifest, encoding="utf-8") as f:
            found = re.search(checkver.get("regex", "$^"), f.read())
        if not found or found.group(1) != document.get("version"):
            fail("scoop: checkver does not find the version in %s" % os.path.basename(manifest))
    else:
        fail("scoop: checkver's %s is not in the release" % manifest)


def main():
    release = sys.argv[1]
    expect_broken = "--expect-broken" in sys.argv[2:]
    want_scoop = "--no-scoop" not in sys.argv[2:]
    check_winget(release)
    if want_scoop:
        check_scoop(release)
    elif os.path.exists(os.path.join(release, "scoop")):
        fail("scoop: a manifest was written without a portable zip")
    if expect_broken:
        return 0 if failures else 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
