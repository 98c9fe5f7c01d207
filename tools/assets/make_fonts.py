#!/usr/bin/python3
"""Builds the module's three font assets from Debian's Lato (fonts-lato, SIL OFL 1.1).

The families are renamed to the names the screens ask for; the OFL requires a modified
font not to keep its reserved name, and renaming is such a modification. Needs
python3-fonttools. Run from the repository root.
"""
from pathlib import Path

from fontTools.ttLib import TTFont

SOURCE = Path("/usr/share/fonts/truetype/lato")
OUT = Path("assets/fonts")
FONTS = {
    "svn_gilroy_medium": "Lato-Medium.ttf",
    "svn_gilroy_semibold": "Lato-Semibold.ttf",
    "svn_gilroy_bold": "Lato-Bold.ttf",
}


def rename(font, family):
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 16):  # family, typographic family
            names.setName(family, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID in (2, 17):  # subfamily
            names.setName("Regular", record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID in (3, 4):  # unique and full name
            names.setName(family, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 6:  # PostScript name
            names.setName(family.replace("_", "-"), record.nameID, record.platformID, record.platEncID, record.langID)


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    for family, file_name in FONTS.items():
        font = TTFont(SOURCE / file_name)
        rename(font, family)
        font.save(OUT / f"{family}.ttf")
