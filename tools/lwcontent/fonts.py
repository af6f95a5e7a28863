"""The four interface fonts.

Latin: Andika regular and bold, copied unmodified (its licence reserves the
name, so it is never cut or changed). Extended: Noto Sans CJK (the Simplified
Chinese face of the collection, which also draws kana and traditional
characters) regular and bold, cut to the characters that the Japanese and
Chinese texts and every interface text use, plus ASCII, the Latin-1 letters and
common punctuation.
"""
import os
import subprocess

from .documents import EXTENDED
from .jobs import Job, BuildError, digest, run

LATIN = [('Fonts/LatinRegular.ttf', 'Andika', 'Regular'), ('Fonts/LatinBold.ttf', 'Andika', 'Bold')]
EXTENDED_FONTS = [('Fonts/ExtendedRegular.otf', 'Noto Sans CJK SC', 'Regular'),
                  ('Fonts/ExtendedBold.otf', 'Noto Sans CJK SC', 'Bold')]
# Printable ASCII, the Latin-1 letters and the punctuation of Japanese and
# Chinese text, so that a language name or a number typed in any interface
# language can be drawn too.
EXTRA_CHARACTERS = (''.join(chr(c) for c in range(0x20, 0x7f)) + ''.join(chr(c) for c in range(0xa0, 0x100)) +
                    '、。，．！？：；「」『』（）・ー…～“”‘’—–')


def find_font(family, style):
    """(file, face index) of an installed font, found through fontconfig."""
    try:
        out = subprocess.run(['fc-list', f':family={family}:style={style}', 'file', 'index', 'family', 'style'],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True).stdout.decode('utf-8')
    except FileNotFoundError:
        raise BuildError('the program "fc-list" is missing (Debian package fontconfig; run tools/setup)')
    best = None
    for line in sorted(out.splitlines()):
        # /path/file.ttc: Noto Sans CJK SC,...:style=Bold:index=2
        path, _, rest = line.partition(': ')
        fields = dict(f.split('=', 1) for f in rest.split(':') if '=' in f)
        index = int(fields.get('index', '0'))
        if best is None or index < best[1]:
            best = (path, index)
    if best is None:
        package = 'fonts-sil-andika' if family == 'Andika' else 'fonts-noto-cjk'
        raise BuildError(f'the font "{family} {style}" is not installed (Debian package {package}; run tools/setup)')
    return best


def font_jobs(packs, dictionary, versions):
    jobs = []
    for out, family, style in LATIN:
        path, _ = find_font(family, style)
        stat = os.stat(path)
        jobs.append(Job('fonts', [out], digest('copy', path, stat.st_size, stat.st_mtime_ns),
                        lambda outs, _s, path=path: _copy(path, outs[0])))
    chars = set(EXTRA_CHARACTERS)
    for pack in packs:
        for lang in EXTENDED:
            chars |= set(pack.names.get(lang, ''))
            for word in pack.words:
                chars |= set(word.texts.get(lang, ''))
    for word in dictionary:  # every interface text, whatever its language
        for text in word.texts.values():
            chars |= set(text)
    chars.discard('\n')
    text = ''.join(sorted(chars))
    for out, family, style in EXTENDED_FONTS:
        path, index = find_font(family, style)
        stat = os.stat(path)

        def subset(outs, scratch, path=path, index=index):
            chars_file = os.path.join(scratch, 'chars.txt')
            with open(chars_file, 'w', encoding='utf-8') as f:
                f.write(text)
            run(['pyftsubset', path, f'--font-number={index}', f'--text-file={chars_file}',
                 f'--output-file={outs[0]}', '--layout-features=*', '--no-hinting', '--desubroutinize',
                 '--name-IDs=*', '--no-recalc-timestamp'], what='pyftsubset (Debian package fonttools)')
        jobs.append(Job('fonts', [out], digest('subset', path, index, stat.st_size, stat.st_mtime_ns, text, versions),
                        subset))
    return jobs


def _copy(src, dst):
    with open(src, 'rb') as f, open(dst, 'wb') as g:
        g.write(f.read())
