#!/usr/bin/env python3
"""check-metainfo.py METAINFO SOURCE: what the validator leaves to the packager.

The metainfo (as installed) says what a software centre shows of the game: a summary of at
most 35 characters, the keyboard beside pointing, a content rating that answers every OARS 1.1
question, the developer by ID, every release of packaging/changelog with its date and a
description, and screenshots that are files of docs/ with their true sizes and a caption each.
Prints what is wrong and exits 1; exits 0 in silence otherwise.
"""
import email.utils
import re
import struct
import sys
import xml.etree.ElementTree as ET
from datetime import timezone
from pathlib import Path

# Every attribute of OARS 1.1; a rating that leaves one out leaves the question unanswered.
OARS_1_1 = """
violence-cartoon violence-fantasy violence-realistic violence-bloodshed violence-sexual
violence-desecration violence-slavery violence-worship drugs-alcohol drugs-narcotics
drugs-tobacco sex-nudity sex-themes sex-homosexuality sex-prostitution sex-adultery
sex-appearance language-profanity language-humor language-discrimination social-chat
social-info social-audio social-location social-contacts money-purchasing money-gambling
""".split()


def changelog_releases(path):
    """(version, date) of every entry of a Debian changelog, newest first."""
    releases, version = [], None
    for line in path.read_text(encoding="utf-8").splitlines():
        if m := re.match(r"^\S+ \(([^)]+)\)", line):
            version = m.group(1)
        elif (m := re.match(r"^ -- .+?  (.+)$", line)) and version:
            when = email.utils.parsedate_to_datetime(m.group(1)).astimezone(timezone.utc)
            releases.append((version, when.strftime("%Y-%m-%d")))
            version = None
    return releases


def png_size(path):
    header = path.read_bytes()[:24]
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", header[16:24])


def main():
    metainfo, source = Path(sys.argv[1]), Path(sys.argv[2])
    root = ET.parse(metainfo).getroot()
    faults = []

    for summary in root.findall("summary"):
        if len(summary.text or "") > 35:
            faults.append(f"summary of {len(summary.text)} characters (35 at most): {summary.text}")

    controls = {c.text for c in root.findall("supports/control")}
    for control in ("pointing", "keyboard"):
        if control not in controls:
            faults.append(f"<supports> does not name <control>{control}</control>")

    rating = root.find("content_rating[@type='oars-1.1']")
    given = {a.get("id"): a.text for a in rating.findall("content_attribute")} if rating is not None else {}
    if missing := [a for a in OARS_1_1 if a not in given]:
        faults.append("the OARS 1.1 rating leaves out " + ", ".join(missing))

    developer = root.find("developer")
    if developer is None or not developer.get("id") or not developer.findtext("name"):
        faults.append("no <developer id=...> with a <name>")

    described = {}
    for release in root.findall("releases/release"):
        text = "".join(release.find("description").itertext()).strip() \
            if release.find("description") is not None else ""
        if not text:
            faults.append(f"release {release.get('version')} has no description")
        described[release.get("version")] = release.get("date")
    for version, date in changelog_releases(source / "packaging" / "changelog"):
        if described.get(version) != date:
            faults.append(f"changelog release {version} of {date} is not in the metainfo "
                          f"with that date (it has {described.get(version)})")

    homepage = root.findtext("url[@type='homepage']") or ""
    shots = root.findall("screenshots/screenshot")
    if not shots or [s.get("type") for s in shots].count("default") != 1:
        faults.append("the screenshots need exactly one default")
    for shot in shots:
        if not (shot.findtext("caption") or "").strip():
            faults.append("a screenshot without a caption")
        for image in shot.findall("image"):
            url = image.text or ""
            if not url.startswith(homepage + "docs/"):
                faults.append(f"screenshot {url} is not one of docs/ under {homepage}")
                continue
            picture = source / url[len(homepage):]
            size = png_size(picture) if picture.is_file() else None
            if size is None:
                faults.append(f"screenshot {url}: no PNG picture {picture} in the source")
            elif size != (int(image.get("width", 0)), int(image.get("height", 0))):
                faults.append(f"screenshot {url} is {size[0]}x{size[1]}, the metainfo says "
                              f"{image.get('width')}x{image.get('height')}")

    for fault in faults:
        print(f"check-metainfo: {metainfo.name}: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
