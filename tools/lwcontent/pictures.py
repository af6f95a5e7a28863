"""Word pictures, thumbnails, pack covers and the interface art.

Word pictures come from content/art/emoji/<pack>/<word>.svg: each is drawn at
512 px for the games and at 128 px as its thumbnail, which is stored twice,
under the word's id and under its 1-based position in the pack (the menu picks
thumbnails by number). A pack's cover is the cover template of
content/art/covers/ with one of its words on it. Interface art in
content/art/ui/ is drawn at the size its SVG declares. Every PNG keeps its
transparency, is reduced with pngquant and then recompressed losslessly by
zopflipng (the same pixels in some 8 % fewer bytes: what a browser fetches).
"""
import os
import re

from .jobs import Job, digest, file_digest, run, BuildError

PICTURE_SIZE = 512
THUMB_SIZE = 128
COVER_SIZE = 512
# pngquant: 256 colours at most; pictures that would lose too much are kept
# as rsvg drew them (pngquant's exit 99), so a picture never turns blotchy.
PNGQUANT = ['pngquant', '--quality=70-100', '--speed=3', '--strip', '--force']
# zopflipng: a stronger deflate of the same pixels; its own filter choice.
ZOPFLIPNG = ['zopflipng', '-y']


def _render(svg_path, out_png, size=None, svg_data=None):
    cmd = ['rsvg-convert', '--format=png']
    if size:
        cmd += ['-w', str(size), '-h', str(size), '--keep-aspect-ratio']
    if svg_data is None:
        cmd.append(svg_path)
        run(cmd + ['-o', out_png], what='rsvg-convert')
    else:
        run(cmd + ['-o', out_png], stdin=svg_data, what='rsvg-convert')


def _quantise(png, out):
    import subprocess
    cmd = PNGQUANT + ['--output', out, png]
    try:
        result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    except FileNotFoundError:
        raise BuildError('the program "pngquant" is missing (run tools/setup)')
    if result.returncode == 99:  # quality floor not reached: keep the full-colour picture
        os.replace(png, out)
        return
    if result.returncode != 0:
        raise BuildError(f'pngquant failed on {png}: {result.stderr.decode("utf-8", "replace").strip()}')


def _squeeze(png):
    """Recompresses `png` in place when zopflipng makes it smaller."""
    tight = png + '.tight.png'
    run(ZOPFLIPNG + [png, tight], what='zopflipng')
    if os.path.getsize(tight) < os.path.getsize(png):
        os.replace(tight, png)
    else:
        os.remove(tight)


def _draw(svg_path, out, size=None, svg_data=None):
    raw = out + '.raw.png'
    _render(svg_path, raw, size, svg_data)
    _quantise(raw, out)
    _squeeze(out)


def word_jobs(packs, content_dir, versions):
    jobs = []
    for pack in packs:
        for n, word in enumerate(pack.words, 1):
            svg = os.path.join(content_dir, 'art', 'emoji', pack.id, word.id + '.svg')
            if not os.path.isfile(svg):
                raise BuildError(f'{pack.id}/{word.id} has no picture: {svg} is missing '
                                 '(add the word to content/art/emoji/sources.tsv and run tools/vendor-emoji)')
            base = f'ThemePacks/assets/{pack.id}/{word.id}'
            src = file_digest(svg)
            jobs.append(Job('pictures', [base + '.png'],
                            digest('picture', PICTURE_SIZE, src, versions),
                            lambda outs, _s, svg=svg: _draw(svg, outs[0], PICTURE_SIZE)))

            def thumbs(outs, _s, svg=svg):
                _draw(svg, outs[0], THUMB_SIZE)
                with open(outs[0], 'rb') as f:
                    data = f.read()
                with open(outs[1], 'wb') as f:
                    f.write(data)
            jobs.append(Job('pictures', [base + '_thumb.png', f'ThemePacks/assets/{pack.id}/{n}_thumb.png'],
                            digest('thumb', THUMB_SIZE, src, versions), thumbs))
    return jobs


def _svg_inner(svg_text):
    """The viewBox and the content of an SVG document."""
    m = re.search(r'<svg\b[^>]*>', svg_text)
    view = re.search(r'viewBox="([^"]+)"', m.group(0))
    inner = svg_text[m.end():svg_text.rindex('</svg>')]
    return view.group(1), inner


def read_covers(content_dir):
    """content/art/covers/covers.tsv: pack, word shown on the cover, paper colour."""
    path = os.path.join(content_dir, 'art', 'covers', 'covers.tsv')
    covers = {}
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            cols = line.split('\t')
            if len(cols) != 3:
                raise BuildError(f'{path}:{number}: expected pack, word and colour')
            covers[cols[0]] = (cols[1], cols[2], number)
    return path, covers


def cover_svg(template, emoji_svg, colour):
    view, inner = _svg_inner(emoji_svg)
    picture = f'<svg x="96" y="84" width="320" height="320" viewBox="{view}">{inner}</svg>'
    return template.replace('{{COLOUR}}', colour).replace('{{PICTURE}}', picture)


def cover_jobs(packs, content_dir, versions):
    path, covers = read_covers(content_dir)
    template_path = os.path.join(content_dir, 'art', 'covers', 'cover.svg')
    with open(template_path, encoding='utf-8') as f:
        template = f.read()
    jobs = []
    for pack in packs:
        if pack.id not in covers:
            raise BuildError(f'{path}: the pack "{pack.id}" has no cover line')
        word, colour, number = covers[pack.id]
        if word not in [w.id for w in pack.words]:
            raise BuildError(f'{path}:{number}: the pack "{pack.id}" has no word "{word}"')
        svg = os.path.join(content_dir, 'art', 'emoji', pack.id, word + '.svg')
        with open(svg, encoding='utf-8') as f:
            data = cover_svg(template, f.read(), colour).encode('utf-8')
        jobs.append(Job('pictures', [f'ThemePacks/assets/{pack.id}_unlocked.png'],
                        digest('cover', COVER_SIZE, data, versions),
                        lambda outs, _s, data=data: _draw(None, outs[0], None, data)))
    return jobs


def ui_jobs(content_dir, versions):
    """Every SVG of content/art/ui/ becomes Textures/<name>.png at its own size.

    A flag, flag_<code>.svg, is also the language's own picture
    Localization/<code>/Textures/flag.png, which the language button shows for
    the learning language."""
    folder = os.path.join(content_dir, 'art', 'ui')
    jobs = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith('.svg'):
            continue
        svg = os.path.join(folder, name)
        jobs.append(Job('art', ['Textures/' + name[:-4] + '.png'],
                        digest('ui', file_digest(svg), versions),
                        lambda outs, _s, svg=svg: _draw(svg, outs[0])))
        flag = re.fullmatch(r'flag_([a-z]{2})\.svg', name)
        if flag:
            jobs.append(Job('art', [f'Localization/{flag.group(1)}/Textures/flag.png'],
                            digest('flag', file_digest(svg), versions),
                            lambda outs, _s, svg=svg: _draw(svg, outs[0])))
    return jobs
