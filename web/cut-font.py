"""Cuts a font to the characters of a text file and gives it a new name.

    python3 cut-font.py SOURCE CHARS_FILE FAMILY STYLE OUTPUT

Run by web/pack-site with the interpreter that has fontTools (Debian package
fonttools). A cut copy is a modified font: it carries its own family name,
never the original's.
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def main():
    source, chars_file, family, style, output = sys.argv[1:6]
    with open(chars_file, encoding='utf-8') as f:
        text = f.read()
    options = subset.Options()
    options.layout_features = ['*']
    options.name_IDs = ['*']
    options.hinting = False
    options.recalc_timestamp = False
    # Graphite tables: FreeType draws without them.
    options.drop_tables += ['Silf', 'Sill', 'Silt', 'Glat', 'Gloc', 'Feat']
    font = TTFont(source)
    cutter = subset.Subsetter(options)
    cutter.populate(text=text)
    cutter.subset(font)

    full = family if style == 'Regular' else f'{family} {style}'
    postscript = full.replace(' ', '') if style == 'Regular' else f"{family.replace(' ', '')}-{style}"
    names = {1: family if style in ('Regular', 'Bold') else full, 2: style if style in ('Regular', 'Bold') else 'Regular',
             3: f'{postscript};cut', 4: full, 6: postscript, 16: family, 17: style}
    table = font['name']
    for record in list(table.names):
        if record.nameID in (1, 3, 4, 6, 16, 17, 18, 21, 22):
            table.removeNames(nameID=record.nameID)
    for name_id, value in names.items():
        table.setName(value, name_id, 3, 1, 0x409)
        table.setName(value, name_id, 1, 0, 0)
    font.save(output)


if __name__ == '__main__':
    main()
