"""Sound effects and the two music loops, synthesised with sox.

Effects: fx_memoryMatch (a bright two-note chime), fx_letterMatch (a soft
stamp with a pop), fx_shake (a shaker, for the blender), fx_tap (a soft tap for
buttons). Music: music_menu (track 0, cheerful, 125 bpm) and music_game
(track 1, calm, 100 bpm). Every sound is made at the game's mixing rate,
48 kHz, so loading one converts nothing; an eighth note is then exactly
11520 and 14400 samples at these tempos, and the notes line up to the
sample. A loop is rendered twice over and its second pass is kept: the echo
of the end then rings on into the start, and the loop joins without a click
or a gap.
"""
import os
import zlib

from .jobs import Job, digest, run

RATE = 48000  # the mixer's own rate: a clip at it loads without resampling
SOX = ['sox', '-R', '-q']  # -R: repeatable noise, so every build writes the same clip
OUT = ['-r', str(RATE), '-c', '1', '-b', '16']  # options of every file sox writes


def _serial(name):
    return str(zlib.crc32(name.encode('utf-8')) & 0x7fffffff)


def _encode(name, wav, out, quality='3'):
    run(['oggenc', '-Q', '-q', quality, '--serial', _serial(name), '-o', out, wav], what='oggenc')


# --- effects ---------------------------------------------------------------

def _fx_memory_match(wav, scratch):
    # Two bell-like notes (E6 then A6) from stacked sines, with a little room.
    a = os.path.join(scratch, 'a.wav')
    b = os.path.join(scratch, 'b.wav')
    run(SOX + ['-r', str(RATE), '-n'] + OUT + [a, 'synth', '0.45', 'sine', '1318.5', 'sine', '2637', 'sine', '3955.5',
               'remix', '-', 'fade', 'q', '0.005', '0.45', '0.4', 'vol', '0.5'])
    run(SOX + ['-r', str(RATE), '-n'] + OUT + [b, 'synth', '0.7', 'sine', '1760', 'sine', '3520', 'sine', '5280',
               'remix', '-', 'fade', 'q', '0.005', '0.7', '0.65', 'vol', '0.5', 'pad', '0.11'])
    run(SOX + ['-m', a, b] + OUT + [wav, 'reverb', '30', '50', '40', 'norm', '-3', 'silence', '1', '0.001', '0.1%', 'reverse',
               'silence', '1', '0.01', '0.1%', 'reverse'])


def _fx_letter_match(wav, scratch):
    # A pop (a sine rising from 300 to 900 Hz) over a short, muffled click.
    pop = os.path.join(scratch, 'pop.wav')
    click = os.path.join(scratch, 'click.wav')
    run(SOX + ['-r', str(RATE), '-n'] + OUT + [pop, 'synth', '0.12', 'sine', '300-900', 'fade', 'q', '0.003', '0.12',
               '0.09'])
    run(SOX + ['-r', str(RATE), '-n'] + OUT + [click, 'synth', '0.03', 'brownnoise', 'lowpass', '2500', 'fade', 'q',
               '0.001', '0.03', '0.025', 'vol', '0.8'])
    run(SOX + ['-m', pop, click] + OUT + [wav, 'reverb', '15', '50', '20', 'norm', '-3', 'reverse', 'silence', '1', '0.01',
               '0.1%', 'reverse'])


def _fx_shake(wav, _scratch):
    # A shaker: white noise, band-limited, pulsed eight times a second.
    run(SOX + ['-r', str(RATE), '-n'] + OUT + [wav, 'synth', '0.9', 'whitenoise', 'highpass', '3000', 'lowpass', '9000',
               'tremolo', '8', '90', 'fade', 'q', '0.02', '0.9', '0.25', 'norm', '-6'])


def _fx_tap(wav, _scratch):
    # A soft wooden tap: a short falling sine.
    run(SOX + ['-r', str(RATE), '-n'] + OUT + [wav, 'synth', '0.06', 'sine', '900-500', 'fade', 'q', '0.002', '0.06',
               '0.05', 'norm', '-8'])


EFFECTS = {
    'fx_memoryMatch': _fx_memory_match,
    'fx_letterMatch': _fx_letter_match,
    'fx_shake': _fx_shake,
    'fx_tap': _fx_tap,
}

# --- music -------------------------------------------------------------------

NOTE_INDEX = {'C': -9, 'D': -7, 'E': -5, 'F': -4, 'G': -2, 'A': 0, 'B': 2}


def _freq(note):
    """'C4', 'F#3', 'Bb4' -> Hz (A4 = 440)."""
    name, rest = note[0], note[1:]
    shift = 0
    if rest and rest[0] in '#b':
        shift = 1 if rest[0] == '#' else -1
        rest = rest[1:]
    semis = NOTE_INDEX[name] + shift + (int(rest) - 4) * 12
    return 440.0 * 2 ** (semis / 12)


def _voice_args(steps, eighth, instrument, level):
    """sox effect chains, joined by ':', that play `steps` one after another.

    steps: list of (note or '-', length in eighths). Each chain is a whole number
    of samples long, so the voice stays in time to the sample.
    """
    args = []
    for note, length in steps:
        samples = f'{eighth * length}s'
        if args:
            args.append(':')
        if note == '-':
            args += ['synth', samples, 'sine', '440', 'vol', '0']
        elif instrument == 'pluck':
            args += ['synth', samples, 'pluck', f'{_freq(note):.3f}', 'fade', 'q', '0.005', samples, '0.05',
                     'vol', str(level)]
        elif instrument == 'bass':
            args += ['synth', samples, 'triangle', f'{_freq(note):.3f}', 'fade', 'h', '0.01', samples, '0.08',
                     'vol', str(level)]
        elif instrument == 'bell':
            args += ['synth', samples, 'sine', f'{_freq(note):.3f}', 'sine', f'{2 * _freq(note):.3f}', 'remix', '-',
                     'fade', 'q', '0.005', samples, samples, 'vol', str(level)]
        elif instrument == 'hat':
            args += ['synth', samples, 'whitenoise', 'highpass', '7000', 'fade', 'q', '0.001', samples, samples,
                     'vol', str(level)]
    return args


def _parse(score):
    """'C5:2 E5 - G5:4' -> [('C5', 2), ('E5', 1), ('-', 1), ('G5', 4)]."""
    steps = []
    for token in score.split():
        note, _, length = token.partition(':')
        steps.append((note, int(length or 1)))
    return steps


def _song(tempo, voices, wav, scratch, name):
    eighth = RATE * 60 // tempo // 2
    assert eighth * tempo * 2 == RATE * 60, 'choose a tempo whose eighth note is a whole number of samples'
    parts = []
    loop_eighths = None
    for index, (instrument, level, score) in enumerate(voices):
        steps = _parse(score)
        total = sum(n for _, n in steps)
        loop_eighths = loop_eighths or total
        if total != loop_eighths:
            raise ValueError(f'{name}: voice {index} lasts {total} eighths, the first {loop_eighths}')
        path = os.path.join(scratch, f'v{index}.wav')
        # Twice over, so the second pass hears the first one's echo.
        run(SOX + ['-r', str(RATE), '-n'] + OUT + [path] +
            _voice_args(steps + steps, eighth, instrument, level))
        parts.append(path)
    loop = eighth * loop_eighths
    mixed = os.path.join(scratch, 'mix.wav')
    run(SOX + ['-m'] + parts + OUT + [mixed, 'reverb', '25', '50', '60', '100', '0', '0'])
    run(SOX + [mixed] + OUT + [wav, 'trim', f'{loop}s', f'{loop}s', 'norm', '-4'])


# Menu: cheerful, C major, C Am F G twice (8 bars of 8 eighths).
MENU = (125, [
    ('pluck', 0.9,
     'E5 G5 C6 G5 E5:2 D5 E5 '
     'C5 E5 A5 E5 C5:2 B4 C5 '
     'A4 C5 F5 C5 A4 C5 D5 E5 '
     'D5 G5 B5 G5 D5:2 E5 D5 '
     'E5 G5 C6 G5 E5:2 G5 A5 '
     'A5 G5 E5 C5 E5:2 D5 C5 '
     'A4 C5 F5 A5 G5 F5 E5 D5 '
     'C5:2 D5 E5 G5:2 -:2'),
    ('bass', 0.5,
     'C3:2 G3:2 C3:2 G3:2 A2:2 E3:2 A2:2 E3:2 F2:2 C3:2 F2:2 C3:2 G2:2 D3:2 G2:2 D3:2 '
     'C3:2 G3:2 C3:2 G3:2 A2:2 E3:2 A2:2 E3:2 F2:2 C3:2 F2:2 C3:2 G2:2 D3:2 G2:2 B2:2'),
    ('hat', 0.08, ' '.join(['- C4'] * 32)),
])

# Game: calm, F major, F Dm Bb C twice, slow bells over a soft bass.
GAME = (100, [
    ('bell', 0.35,
     'A5:2 C6:2 A5:2 G5:2 '
     'F5:2 A5:2 D6:4 '
     'D6:2 C6:2 Bb5:2 A5:2 '
     'G5:4 C6:4 '
     'A5:2 C6:2 F6:2 E6:2 '
     'D6:2 C6:2 A5:4 '
     'Bb5:2 A5:2 G5:2 F5:2 '
     'G5:4 -:4'),
    ('bass', 0.45,
     'F2:4 C3:4 D2:4 A2:4 Bb2:4 F2:4 C3:4 G2:4 '
     'F2:4 C3:4 D2:4 A2:4 Bb2:4 F2:4 C3:4 C3:4'),
    ('pluck', 0.35,
     ' '.join(['F4 A4 C5 A4'] * 2 + ['D4 F4 A4 F4'] * 2 + ['Bb3 D4 F4 D4'] * 2 + ['C4 E4 G4 E4'] * 2) + ' ' +
     ' '.join(['F4 A4 C5 A4'] * 2 + ['D4 F4 A4 F4'] * 2 + ['Bb3 D4 F4 D4'] * 2 + ['C4 E4 G4 E4'] * 2)),
])

MUSIC = {'music_menu': MENU, 'music_game': GAME}


def sound_jobs(versions):
    jobs = []
    for name, make in EFFECTS.items():
        def effect(outs, scratch, make=make, name=name):
            wav = os.path.join(scratch, 'fx.wav')
            make(wav, scratch)
            _encode(name, wav, outs[0])
        jobs.append(Job('sounds', [f'Audio/{name}.ogg'], digest('fx', name, _source_digest(), versions), effect))
    for name, (tempo, voices) in MUSIC.items():
        def song(outs, scratch, tempo=tempo, voices=voices, name=name):
            wav = os.path.join(scratch, 'song.wav')
            _song(tempo, voices, wav, scratch, name)
            _encode(name, wav, outs[0], quality='2')
        jobs.append(Job('sounds', [f'Audio/{name}.ogg'], digest('music', name, tempo, voices, _source_digest(), versions),
                        song))
    return jobs


def _source_digest():
    # The recipes are this file: any change to it makes every sound again.
    from .jobs import file_digest
    return file_digest(__file__)
