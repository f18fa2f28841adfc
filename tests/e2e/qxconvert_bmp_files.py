#!/usr/bin/env python3
"""Bitmap files for the qxconvert end-to-end test, made without any imaging library.

    sources DIR               pictures ImageMagick turns into bitmaps: rgb.ppm, pal200/pal12/pal2.png
    handmade DIR              bitmaps ImageMagick does not write (OS/2 palettes, Windows 4 header,
                              top-down rows, RLE4, bit fields)
    compare DIR PAIRS         for each line "NAME S T" of PAIRS: DIR/NAME.ppm and DIR/out-NAME.ppm agree
                              after dropping S low bits of each component, within T; exit 1 if not
    damaged GOOD RLE DIR      broken variants of a good bitmap and of an RLE8 bitmap
"""
import os
import struct
import sys
import zlib

W, H = 37, 23


def palette(count):
    return [((i * 37) % 256, (i * 91) % 256, 255 - (i * 13) % 256) for i in range(count)]


def write_png_indexed(path, colours, indexes):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(indexes[y * W:(y + 1) * W]) for y in range(H))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 3, 0, 0, 0))
                  + chunk(b"PLTE", b"".join(bytes(c) for c in colours)) + chunk(b"IDAT", zlib.compress(raw))
                  + chunk(b"IEND", b""))


def sources(folder):
    with open(os.path.join(folder, "rgb.ppm"), "wb") as out:
        out.write(b"P6 %d %d 255\n" % (W, H))
        for y in range(H):
            for x in range(W):
                out.write(bytes([(x * 7) % 256, (y * 11 + x) % 256, (255 - x * y) % 256]))
    for count in (200, 12, 2):
        colours = [(0, 0, 0), (255, 255, 255)] if count == 2 else palette(count)
        indexes = [(x * 7 + y * 13 + x * y) % count for y in range(H) for x in range(W)]
        write_png_indexed(os.path.join(folder, "pal%d.png" % count), colours, indexes)


def rows(width, height, bits, value, top_down=False):
    """Pixel rows padded to 4 bytes, leftmost pixel in the high bits, bottom row first."""
    stride = (width * bits + 31) // 32 * 4
    data = b""
    for i in range(height):
        y = i if top_down else height - 1 - i
        row = bytearray(stride)
        for x in range(width):
            v = value(x, y)
            if bits >= 8:
                row[x * bits // 8:x * bits // 8 + bits // 8] = v.to_bytes(bits // 8, "little")
            else:
                bit = x * bits
                row[bit // 8] |= v << (8 - bits - bit % 8)
        data += bytes(row)
    return data


def bitmap(width, height, bits, data, header=40, compression=0, colours=(), masks=None, colour_space=0, used=0):
    os2 = header == 12
    if os2:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", header, width, height, 1, bits, compression, len(data), 3780, 3780, used, 0)
        if header >= 108:
            info += struct.pack("<IIIII", *(masks or (0, 0, 0)), 0, colour_space)
        info = info.ljust(header, b"\0")
        if header == 40 and compression == 3:
            info += struct.pack("<III", *masks)
    for r, g, b in colours:
        info += bytes([b, g, r]) + (b"" if os2 else b"\0")
    offset = 14 + len(info)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + data


def handmade(folder):
    files = {
        "os2-pal8": bitmap(7, 4, 8, rows(7, 4, 8, lambda x, y: x * 30 + y), header=12, colours=palette(256)),
        "os2-mono": bitmap(W, H, 1, rows(W, H, 1, lambda x, y: (x ^ y) & 1), header=12,
                           colours=[(0, 0, 0), (255, 255, 255)]),
        "v4-topdown": bitmap(6, -4, 24, rows(6, 4, 24, lambda x, y: (x * 0x2A0F11 + y * 0x113377) & 0xFFFFFF, True),
                             header=108, colour_space=0x73524742),
        "v3-pal8-topdown": bitmap(9, -5, 8, rows(9, 5, 8, lambda x, y: (x + y * 9) % 50, True),
                                  colours=palette(50), used=50),
        "v3-32-1010": bitmap(4, 3, 32, rows(4, 3, 32, lambda x, y: (x * 0x0C0300C1 + y * 0x00A0281F) & 0x3FFFFFFF),
                             compression=3, masks=(0x3FF00000, 0x000FFC00, 0x000003FF)),
        "v3-565": bitmap(7, 3, 16, rows(7, 3, 16, lambda x, y: ((x * 40 + y * 7) * 331) & 0xFFFF),
                         compression=3, masks=(0xF800, 0x07E0, 0x001F)),
        "v3-555": bitmap(7, 3, 16, rows(7, 3, 16, lambda x, y: ((x * 40 + y * 7) * 331) & 0x7FFF),
                         compression=3, masks=(0x7C00, 0x03E0, 0x001F)),
        "v3-16-444": bitmap(5, 2, 16, rows(5, 2, 16, lambda x, y: ((x * 40 + y * 7) * 97) & 0x0FFF),
                            compression=3, masks=(0x0F00, 0x00F0, 0x000F)),
        # Encoded runs, absolute runs of 3 and 5 pixels, a delta and row ends; ImageMagick reads
        # ahead past the end mark, hence the zeros after it.
        "v3-rle4": bitmap(13, 4, 4, b"\x05\xC1\x00\x03\x12\x30\x00\x05\x45\x67\x80\x00\x00\x00"
                          b"\x00\x02\x03\x01\x04\xAB\x06\x21\x00\x00\x02\xCC\x00\x01" + b"\0" * 16,
                          compression=2, colours=palette(16)),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name + ".bmp"), "wb") as out:
            out.write(data)


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    return int(fields[1]), int(fields[2]), data[at + 1:]


def compare(folder, pairs):
    status = 0
    for line in open(pairs):
        name, shift, tolerance = line.split()
        shift, tolerance = int(shift), int(tolerance)
        wa, ha, pa = read_ppm(os.path.join(folder, name + ".ppm"))
        wb, hb, pb = read_ppm(os.path.join(folder, "out-" + name + ".ppm"))
        if (wa, ha) != (wb, hb):
            print("%s: sizes differ: %dx%d and %dx%d" % (name, wa, ha, wb, hb))
            status = 1
            continue
        bad = [i for i in range(wa * ha * 3) if abs((pa[i] >> shift) - (pb[i] >> shift)) > tolerance]
        if bad:
            print("%s: %d components differ, the first at pixel %d: %d against %d"
                  % (name, len(bad), bad[0] // 3, pa[bad[0]], pb[bad[0]]))
            status = 1
    return status


def damaged(good_path, rle_path, folder):
    os.makedirs(folder, exist_ok=True)
    good = open(good_path, "rb").read()
    rle = open(rle_path, "rb").read()

    def patched(data, offset, value, size=4):
        return data[:offset] + value.to_bytes(size, "little") + data[offset + size:]
    cases = {
        "empty": b"",
        "signature-only": good[:2],
        "short-file-header": good[:10],
        "short-info-header": good[:30],
        "cut-in-palette": good[:300],
        "cut-in-pixels": good[:-5],
        "header-size-0": patched(good, 14, 0),
        "header-size-huge": patched(good, 14, 0x7FFFFFFF),
        "width-0": patched(good, 18, 0),
        "width-negative": patched(good, 18, 0xFFFFFFF0),
        "width-huge": patched(good, 18, 0x7FFFFFFF),
        "height-huge": patched(good, 22, 0x7FFFFFFF),
        "height-most-negative": patched(good, 22, 0x80000000),
        "both-large": patched(patched(good, 18, 100000), 22, 100000),
        "depth-0": patched(good, 28, 0, 2),
        "depth-64": patched(good, 28, 64, 2),
        "colours-used-huge": patched(good, 46, 0xFFFFFFFF),
        "data-offset-past-end": patched(good, 10, 0xFFFFFFF0),
        "not-a-bitmap": b"PK\x03\x04" + good[4:],
        "rle-without-end": rle[:len(rle) // 2],
        "rle-huge-picture": patched(patched(rle, 18, 60000), 22, 60000),
        "rle-absolute-run-cut": rle[:int.from_bytes(rle[10:14], "little")] + b"\x00\xFF\x01",
    }
    for name, data in cases.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


def embedded_profile(path):
    """Prints the embedded profile of a Windows 5 bitmap (hex), or nothing when it has none."""
    with open(path, "rb") as source:
        data = source.read()
    header = int.from_bytes(data[14:18], "little")
    if header < 124 or data[14 + 56:14 + 60] != b"DEBM":
        return
    offset = int.from_bytes(data[14 + 112:14 + 116], "little")
    size = int.from_bytes(data[14 + 116:14 + 120], "little")
    print(data[14 + offset:14 + offset + size].hex())


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "sources":
        sources(sys.argv[2])
    elif command == "handmade":
        handmade(sys.argv[2])
    elif command == "compare":
        sys.exit(compare(sys.argv[2], sys.argv[3]))
    elif command == "damaged":
        damaged(sys.argv[2], sys.argv[3], sys.argv[4])
    elif command == "profile":
        embedded_profile(sys.argv[2])
