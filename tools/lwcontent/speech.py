"""Spoken clips for the six learning languages.

Which voice speaks which language is set in one place, content/speech/voices.tsv.
A recording can replace any clip without code changes: put it at
content/speech/recorded/<path of the clip in the store>.wav (or .ogg), for
example content/speech/recorded/ThemePacks/audio/en/animals/cat.wav; a .wav is
trimmed and normalised like a synthesised clip, an .ogg is taken as it is.

Clips written for each learning language L:
  ThemePacks/audio/L/<pack>/<word>      every word of every pack
  ThemePacks/audio/L/<pack>             every pack's name
  Localization/L/Audio/<clip>           the phrases of content/speech/phrases.tsv
  Localization/L/Audio/alphabet/<name>  every letter that the words of L hold
"""
import os
import zlib

from .documents import LEARNING, letters_of
from .jobs import Job, BuildError, digest, file_digest, pipeline, run

# Trim the silence at both ends, leave a short lead-in and tail, normalise.
# (sox runs with -R: its dither is then the same in every build.)
CLEANUP = ['silence', '1', '0.02', '0.5%', 'reverse', 'silence', '1', '0.02', '0.5%', 'reverse',
           'pad', '0.05', '0.15', 'norm', '-1']
RATE = '22050'
OGG_QUALITY = '3'
# The spoken form of the letters whose clips have names of their own.
SPECIAL_LETTERS = {'ns': 'ñ', 'at': 'ä', 'ot': 'ö', 'ut': 'ü', 'cs': 'ç'}


def _table(path, columns, what):
    rows = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.startswith('#'):
                continue
            cols = line.split('\t')
            if len(cols) != columns:
                raise BuildError(f'{path}:{number}: expected {columns} tab-separated columns ({what})')
            rows.append((number, cols))
    return rows


class Voices:
    """content/speech/voices.tsv: lang, engine, voice, words per minute, pitch."""

    def __init__(self, content_dir):
        path = os.path.join(content_dir, 'speech', 'voices.tsv')
        self.voices = {}
        for number, (lang, engine, voice, speed, pitch) in _table(path, 5, 'lang, engine, voice, speed, pitch'):
            if engine != 'espeak-ng':
                raise BuildError(f'{path}:{number}: unknown speech engine "{engine}" (this pipeline knows espeak-ng)')
            self.voices[lang] = (engine, voice, speed, pitch)
        for lang in LEARNING:
            if lang not in self.voices:
                raise BuildError(f'{path}: no voice for the learning language "{lang}"')

    def command(self, lang):
        _engine, voice, speed, pitch = self.voices[lang]
        return ['espeak-ng', '-v', voice, '-s', speed, '-p', pitch, '--stdout']


def _serial(rel):
    # Ogg streams carry a serial number; a fixed one per clip keeps builds identical.
    return str(zlib.crc32(rel.encode('utf-8')) & 0x7fffffff)


def _encode_wav(rel, wav_cmds, out, stdin=None):
    sox = ['sox', '-R', '-t', 'wav', '-', '-t', 'wav', '-r', RATE, '-c', '1', '-b', '16', '-'] + CLEANUP
    ogg = ['oggenc', '-Q', '-q', OGG_QUALITY, '--serial', _serial(rel), '-o', out, '-']
    pipeline(wav_cmds + [sox, ogg], stdin=stdin, what=f'speech for {rel}')


def speech_jobs(content_dir, packs, dictionary, versions):
    voices = Voices(content_dir)
    speech_dir = os.path.join(content_dir, 'speech')
    say = {}
    for number, (lang, written, spoken) in _table(os.path.join(speech_dir, 'say.tsv'), 3,
                                                    'lang, written text, spoken text'):
        say[(lang, written)] = spoken
    letter_text = {}
    for number, (lang, name, spoken) in _table(os.path.join(speech_dir, 'letters.tsv'), 3,
                                                 'lang, letter name, spoken text'):
        letter_text[(lang, name)] = spoken
    phrases = _table(os.path.join(speech_dir, 'phrases.tsv'), 2, 'clip name, dictionary key')
    texts = {w.id: w.texts for w in dictionary}
    recorded_dir = os.path.join(speech_dir, 'recorded')

    clips = {}  # store path without extension -> (lang, text to speak)

    def add(rel, lang, text, where):
        text = text.replace('\n', ' ').strip()
        if not text:
            raise BuildError(f'{where}: nothing to say for {rel} in "{lang}"')
        clips[rel] = (lang, say.get((lang, text), text))

    for lang in LEARNING:
        letters = set()
        for pack in packs:
            add(f'ThemePacks/audio/{lang}/{pack.id}', lang, pack.names.get(lang, ''), f'pack "{pack.id}"')
            for word in pack.words:
                text = word.texts.get(lang, '')
                add(f'ThemePacks/audio/{lang}/{pack.id}/{word.id}', lang, text, f'word "{pack.id}/{word.id}"')
                letters |= letters_of(text)
        for number, (clip, key) in phrases:
            if key not in texts:
                raise BuildError(f'content/speech/phrases.tsv:{number}: the dictionary has no key "{key}"')
            add(f'Localization/{lang}/Audio/{clip}', lang, texts[key].get(lang, ''), f'phrase "{clip}"')
        for name in sorted(letters):
            spoken = letter_text.get((lang, name), SPECIAL_LETTERS.get(name, name))
            clips[f'Localization/{lang}/Audio/alphabet/{name}'] = (lang, spoken)

    jobs = []
    for rel, (lang, text) in sorted(clips.items()):
        out = rel + '.ogg'
        ogg_rec = os.path.join(recorded_dir, rel + '.ogg')
        wav_rec = os.path.join(recorded_dir, rel + '.wav')
        if os.path.isfile(ogg_rec):
            jobs.append(Job('speech', [out], digest('recorded-ogg', file_digest(ogg_rec)),
                            lambda outs, _s, src=ogg_rec: _copy(src, outs[0])))
        elif os.path.isfile(wav_rec):
            jobs.append(Job('speech', [out], digest('recorded-wav', file_digest(wav_rec), CLEANUP, versions, rel),
                            lambda outs, _s, src=wav_rec, rel=rel: _encode_wav(rel, [['cat', src]], outs[0])))
        else:
            cmd = voices.command(lang)
            jobs.append(Job('speech', [out], digest('speech', cmd, text, CLEANUP, RATE, OGG_QUALITY, versions, rel),
                            lambda outs, _s, cmd=cmd, text=text, rel=rel:
                            _encode_wav(rel, [cmd], outs[0], stdin=text.encode('utf-8'))))
    return jobs


def _copy(src, dst):
    with open(src, 'rb') as f, open(dst, 'wb') as g:
        g.write(f.read())
