"""web/pack-site on a small store: what goes into the first slice (what the
first screens name), the second slice and the files fetched one by one, the
slices and the WebAssembly gzipped inside their files, the page's names, and a
second run that rewrites nothing. Run by CTest; by hand: python3 tests/web/pack_site_test.py"""
import gzip
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PACK_SITE = os.path.join(HERE, '..', '..', 'web', 'pack-site')
SHELL = os.path.join(HERE, '..', '..', 'web', 'shell')


def png(width, height):
    """A valid PNG of one transparent colour."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    rows = b''.join(b'\0' + b'\0\0\0\0' * width for _ in range(height))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


class PackSiteTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.store = os.path.join(self.tmp.name, 'store')
        self.site = os.path.join(self.tmp.name, 'site')
        files = {
            'Localization/dictionary.xml': b'<words>' + b'<w>hello</w>' * 100 + b'</words>',
            'Localization/en/Audio/hello.ogg': b'OggS speech',
            'ThemePacks/packs.xml': b'<packs/>',
            'ThemePacks/assets/sea_unlocked.png': png(4, 4),
            'ThemePacks/assets/sea/crab.png': png(6, 3),
            'ThemePacks/assets/sea/fish.png': png(2, 2),
            'ThemePacks/assets/sea/fish.sprite.json': b'{"border": [1, 1, 1, 1]}',
            'ThemePacks/audio/en/sea.ogg': b'OggS name',
            'ThemePacks/audio/en/sea/crab.ogg': b'OggS word',
            'Screens/MainMenu.json': json.dumps({'name': 'MainMenu', 'components': [
                {'type': 'Image', 'sprite': 'ThemePacks/assets/sea/crab'}]}).encode(),
            'Textures/button.png': png(8, 8),
            'Scenes/Main.json': json.dumps({'name': 'Main', 'components': [
                {'type': 'AudioManager', 'bgmClips': ['Audio/music_menu']}],
                'children': [{'template': 'Objects/Toy'},
                             {'name': 'Garden', 'children': [{'sprite': 'ThemePacks/assets/sea/fish'}]}]}).encode(),
            'Objects/Toy.json': json.dumps({'sprite': 'Textures/toy'}).encode(),
            'Objects/Other.json': json.dumps({'sprite': 'Textures/other'}).encode(),
            'Textures/toy.png': png(5, 5),
            'Textures/other.png': png(3, 3),
            'Audio/music_menu.ogg': b'OggS music',
            'Fonts/ExtendedRegular.otf': b'OTTO' + b'\0' * 2000,
        }
        for path, data in files.items():
            full = os.path.join(self.store, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'wb') as f:
                f.write(data)
        self.game = os.path.join(self.tmp.name, 'littlewords')
        for ext, data in (('js', b'var Module;' * 200), ('wasm', b'\0asm' + b'\1' * 4000)):
            with open(f'{self.game}.{ext}', 'wb') as f:
                f.write(data)

    def tearDown(self):
        self.tmp.cleanup()

    def pack(self, shell=SHELL, icon=None):
        extra = ['--icon', icon] if icon else []
        return subprocess.run([sys.executable, PACK_SITE, '--resources', self.store, '--game', self.game,
                               '--shell', shell, '--out', self.site] + extra, check=True, capture_output=True, text=True)

    def worker(self):
        """The service worker's build, the files it keeps at its install, and the page's offline script."""
        with open(os.path.join(self.site, 'sw.js'), encoding='utf-8') as f:
            text = f.read()
        build = text.split("const BUILD = '")[1].split("'")[0]
        precache = json.loads(text.split('const PRECACHE = ')[1].split(';')[0])
        return build, precache, text

    def manifest(self):
        with open(os.path.join(self.site, 'index.html'), encoding='utf-8') as f:
            page = f.read()
        name = page.split("manifest: '")[1].split("'")[0]
        with open(os.path.join(self.site, name), encoding='utf-8') as f:
            return page, json.load(f)

    def slice_bytes(self, name):
        with open(os.path.join(self.site, name), 'rb') as f:
            return f.read()

    def test_the_first_slice_holds_what_the_first_screens_name_and_the_rest_comes_later(self):
        self.pack()
        page, manifest = self.manifest()
        core = {entry[0] for entry in manifest['core']['files']}
        later = {entry[0] for entry in manifest['later']['files']}
        self.assertEqual(core, {'Screens/MainMenu.json', 'Scenes/Main.json', 'Objects/Toy.json', 'Objects/Other.json',
                                'Localization/dictionary.xml', 'ThemePacks/packs.xml',
                                'ThemePacks/assets/sea/crab.png', 'ThemePacks/assets/sea/fish.sprite.json',
                                'Textures/toy.png'},
                         'every template and text, and the pictures the first screens name, through their templates '
                         '(the garden off the screen at the start leaves its fish to come later)')
        self.assertEqual(later, {'ThemePacks/assets/sea_unlocked.png', 'Textures/button.png', 'Textures/other.png',
                                 'Audio/music_menu.ogg', 'Fonts/ExtendedRegular.otf'},
                         'the music is named by the scene but heard only after the first tap')
        # Each slice: the plain bytes, and the same bytes gzipped inside the
        # packed file; its index points at each file's bytes.
        for part in (manifest['core'], manifest['later']):
            blob = self.slice_bytes(part['plain'])
            small = self.slice_bytes(part['file'])
            self.assertEqual(small[:2], b'\x1f\x8b')
            self.assertEqual(gzip.decompress(small), blob)
            self.assertEqual((part['size'], part['plainSize']), (len(small), len(blob)))
            for entry in part['files']:
                path, offset, length = entry[:3]
                with open(os.path.join(self.store, path), 'rb') as f:
                    self.assertEqual(blob[offset:offset + length], f.read(), path)
                self.assertEqual(entry[3:], [png_size] if (png_size := self.png_size(path)) else [], path)
        # The first slice leads with the list of files fetched one by one.
        blob = self.slice_bytes(manifest['core']['plain'])
        remote = json.loads(blob[:manifest['core']['lead']])
        self.assertEqual(set(remote), {'ThemePacks/assets/sea/fish.png', 'Localization/en/Audio/hello.ogg',
                                       'ThemePacks/audio/en/sea.ogg', 'ThemePacks/audio/en/sea/crab.ogg'})
        self.assertEqual(remote['ThemePacks/assets/sea/fish.png']['size'], [2, 2])
        self.assertNotIn('size', remote['ThemePacks/audio/en/sea.ogg'])
        for path in remote:
            self.assertTrue(os.path.isfile(os.path.join(self.site, 'store', path)), path)
        # The page names the hashed files that exist; the game's script and
        # WebAssembly come gzipped inside their files, plain beside them (with
        # gzip twins).
        for key in ("game: '", 'src="shell-'):
            self.assertIn(key, page)
        game_js = page.split("game: '")[1].split("'")[0]
        self.assertTrue(os.path.isfile(os.path.join(self.site, game_js)))
        head = page.split('</head>')[0]
        for name in (manifest['wasm'], game_js + 'z', manifest['core']['file']):
            self.assertIn(f'<link rel="preload" href="{name}" as="fetch"', head, 'asked for as the page starts')
        self.assertEqual(gzip.decompress(self.slice_bytes(manifest['wasm']))[:4], b'\0asm')
        self.assertEqual(manifest['wasmSize'], len(self.slice_bytes(manifest['wasm'])))
        self.assertEqual(self.slice_bytes(manifest['wasmPlain'])[:4], b'\0asm')
        with gzip.open(os.path.join(self.site, manifest['wasmPlain'] + '.gz')) as f:
            self.assertEqual(f.read()[:4], b'\0asm')
        self.assertEqual(gzip.decompress(self.slice_bytes(game_js + 'z')), self.slice_bytes(game_js))
        for name in (manifest['wasm'], game_js + 'z', manifest['core']['file'], manifest['later']['file']):
            self.assertRegex(name, r'-[0-9a-f]{12}\.(bin|jsz|wasmz)$', 'named by a hash')
            self.assertFalse(os.path.exists(os.path.join(self.site, name + '.gz')), 'packed already: no twin')
        self.assertFalse(os.path.exists(os.path.join(self.site, 'store/ThemePacks/assets/sea/fish.png.gz')),
                         'pictures do not shrink: no twin')

    def png_size(self, path):
        if not path.endswith('.png'):
            return None
        with open(os.path.join(self.store, path), 'rb') as f:
            return list(struct.unpack('>II', f.read()[16:24]))

    def test_a_second_run_rewrites_nothing_and_a_removed_file_goes(self):
        self.pack()
        times = {}
        for root, _, names in os.walk(self.site):
            for n in names:
                times[os.path.join(root, n)] = os.stat(os.path.join(root, n)).st_mtime_ns
        self.pack()
        for path, mtime in times.items():
            self.assertEqual(os.stat(path).st_mtime_ns, mtime, path)
        os.remove(os.path.join(self.store, 'ThemePacks/audio/en/sea/crab.ogg'))
        self.pack()
        self.assertFalse(os.path.exists(os.path.join(self.site, 'store/ThemePacks/audio/en/sea/crab.ogg')))
        _, manifest = self.manifest()
        remote = json.loads(self.slice_bytes(manifest['core']['plain'])[:manifest['core']['lead']])
        self.assertNotIn('ThemePacks/audio/en/sea/crab.ogg', remote)

    def test_the_service_worker_is_named_by_the_build_and_keeps_what_the_page_starts_with(self):
        self.pack()
        build, precache, text = self.worker()
        self.assertRegex(build, r'^[0-9a-f]{12}$')
        self.assertNotIn('{{', text, 'every name filled in')
        page, manifest = self.manifest()
        offline = page.split('<script src="offline-')[1].split('"')[0]
        with open(os.path.join(self.site, 'offline-' + offline), encoding='utf-8') as f:
            self.assertIn(f"const BUILD = '{build}'", f.read(), 'the page and its worker name one build')
        for name in precache:
            self.assertTrue(os.path.isfile(os.path.join(self.site, name)), name)
        for name in (manifest['wasm'], manifest['core']['file'], 'app.webmanifest', 'offline-' + offline):
            self.assertIn(name, precache)
        self.assertFalse([n for n in precache if n.startswith('store/')], 'store files are kept as they are used')

        # Whatever changes, the build does: the page's script, a store file,
        # and nothing else when nothing changed.
        self.pack()
        self.assertEqual(self.worker()[0], build)
        shell = os.path.join(self.tmp.name, 'shell')
        subprocess.run(['cp', '-r', SHELL, shell], check=True)
        with open(os.path.join(shell, 'shell.js'), 'a', encoding='utf-8') as f:
            f.write('// another build\n')
        self.pack(shell)
        second = self.worker()[0]
        self.assertNotEqual(second, build)
        with open(os.path.join(self.store, 'ThemePacks/assets/sea/fish.png'), 'wb') as f:
            f.write(png(3, 3))
        self.pack(shell)
        self.assertNotIn(self.worker()[0], (build, second))

    def test_the_home_screen_icons_are_drawn_at_their_sizes_and_named_by_the_app_manifest(self):
        icon = os.path.join(HERE, '..', '..', 'desktop', 'icon.svg')
        self.pack(icon=icon)
        with open(os.path.join(self.site, 'app.webmanifest'), encoding='utf-8') as f:
            app = json.load(f)
        self.assertEqual((app['display'], app['orientation'], app['start_url']), ('fullscreen', 'landscape', './'))
        purposes = set()
        for entry in app['icons']:
            with open(os.path.join(self.site, entry['src']), 'rb') as f:
                data = f.read()
            if entry['type'] == 'image/png':
                side = struct.unpack('>II', data[16:24])
                self.assertEqual(f'{side[0]}x{side[1]}', entry['sizes'], entry['src'])
                purposes.add(entry['purpose'])
        self.assertEqual(purposes, {'any', 'maskable'})
        _, precache, _ = self.worker()
        self.assertIn('icon-512.png', precache)
        page, _ = self.manifest()
        self.assertIn('rel="manifest" href="app.webmanifest"', page)

    def test_a_folder_that_is_no_store_is_refused(self):
        os.remove(os.path.join(self.store, 'Localization/dictionary.xml'))
        run = subprocess.run([sys.executable, PACK_SITE, '--resources', self.store, '--game', self.game,
                              '--shell', SHELL, '--out', self.site], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn('not a packaged resource store', run.stderr)


if __name__ == '__main__':
    unittest.main()
