"""The characters a TrueType or OpenType font draws, read from its cmap table."""
import struct


def characters(path):
    with open(path, 'rb') as f:
        data = f.read()
    offset = 0
    if data[:4] == b'ttcf':  # a collection: take its first face
        offset = struct.unpack('>I', data[12:16])[0]
    num_tables = struct.unpack('>H', data[offset + 4:offset + 6])[0]
    cmap = None
    for i in range(num_tables):
        rec = offset + 12 + 16 * i
        tag, _checksum, table_offset, _length = struct.unpack('>4sIII', data[rec:rec + 16])
        if tag == b'cmap':
            cmap = table_offset
    if cmap is None:
        raise ValueError(f'{path} has no cmap table')
    count = struct.unpack('>H', data[cmap + 2:cmap + 4])[0]
    chars = set()
    for i in range(count):
        platform, encoding, sub = struct.unpack('>HHI', data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
        if (platform, encoding) not in ((3, 1), (3, 10), (0, 3), (0, 4)):
            continue
        at = cmap + sub
        fmt = struct.unpack('>H', data[at:at + 2])[0]
        if fmt == 4:
            segs = struct.unpack('>H', data[at + 6:at + 8])[0] // 2
            ends = struct.unpack(f'>{segs}H', data[at + 14:at + 14 + 2 * segs])
            base = at + 16 + 2 * segs
            starts = struct.unpack(f'>{segs}H', data[base:base + 2 * segs])
            deltas = struct.unpack(f'>{segs}h', data[base + 2 * segs:base + 4 * segs])
            range_at = base + 4 * segs
            ranges = struct.unpack(f'>{segs}H', data[range_at:range_at + 2 * segs])
            for s in range(segs):
                for c in range(starts[s], ends[s] + 1):
                    if c == 0xFFFF:
                        continue
                    if ranges[s] == 0:
                        glyph = (c + deltas[s]) & 0xFFFF
                    else:
                        where = range_at + 2 * s + ranges[s] + 2 * (c - starts[s])
                        glyph = struct.unpack('>H', data[where:where + 2])[0]
                        if glyph:
                            glyph = (glyph + deltas[s]) & 0xFFFF
                    if glyph:
                        chars.add(chr(c))
        elif fmt == 12:
            groups = struct.unpack('>I', data[at + 12:at + 16])[0]
            for g in range(groups):
                start, end, glyph = struct.unpack('>III', data[at + 16 + 12 * g:at + 28 + 12 * g])
                for c in range(start, end + 1):
                    if glyph + (c - start):
                        chars.add(chr(c))
    return chars
