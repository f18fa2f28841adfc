#!/usr/bin/env python3
"""GIF, TIFF, JPEG and PNG files made by other programs, decoded by qxconvert and compared with
reference decoders; round trips through Quorix's writers; damaged and hostile files.

    qxconvert_formats.py decode WORK QXCONVERT      files by ImageMagick, libtiff's tools, netpbm and
                                                    Pillow against ImageMagick's (or libtiff's) decode
    qxconvert_formats.py roundtrip WORK QXCONVERT   Quorix's writers read back by Quorix and ImageMagick
    qxconvert_formats.py damaged WORK QXCONVERT     truncated, patched and hostile files give an error

Each prints one line per failure and exits 1 when there was any.
"""
import concurrent.futures
import os
import struct
import subprocess
import sys
import zlib

from PIL import Image, ImageCms

MAGICK = "/usr/bin/convert"
W, H = 53, 37
failures = 0


def fail(message):
    global failures
    failures += 1
    print("FAIL: " + message)


def run(command, **options):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **options)


def rgb_source():
    return bytes(v for y in range(H) for x in range(W)
                 for v in ((x * 9 + y) % 256, (y * 7 + x * x) % 256, (255 - x * y) % 256))


def write_pnm(path, kind, width, height, maxval, samples):
    """P5/P6 with 8- or 16-bit samples (a list of ints)."""
    data = (bytes(samples) if maxval < 256 else b"".join(struct.pack(">H", v) for v in samples))
    with open(path, "wb") as out:
        out.write(b"%s %d %d %d\n" % (kind, width, height, maxval) + data)


def write_pam(path, width, height, depth, tupltype, samples):
    with open(path, "wb") as out:
        out.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n" % (width, height, depth, tupltype))
        out.write(bytes(samples))


def sources(work):
    """Pictures the makers start from."""
    rgb = rgb_source()
    write_pnm(os.path.join(work, "rgb.ppm"), b"P6", W, H, 255, rgb)
    write_pnm(os.path.join(work, "rgb16.ppm"), b"P6", W, H, 65535,
              [(v * 257 + (i * 37) % 257) % 65536 for i, v in enumerate(rgb)])
    grey = [(x * 5 + y * 3) % 256 for y in range(H) for x in range(W)]
    write_pnm(os.path.join(work, "grey.pgm"), b"P5", W, H, 255, grey)
    write_pnm(os.path.join(work, "grey16.pgm"), b"P5", W, H, 65535, [min(65535, g * 257 + (i % 200)) for i, g in enumerate(grey)])
    alpha = [0 if (x + y) % 7 == 0 else 255 if x % 3 else (x * 11) % 256 for y in range(H) for x in range(W)]
    rgba = []
    for i in range(W * H):
        rgba += list(rgb[i * 3:i * 3 + 3]) + [alpha[i]]
    write_pam(os.path.join(work, "rgba.pam"), W, H, 4, b"RGB_ALPHA", rgba)
    binary = [0 if (x + y) % 7 == 0 else 255 for y in range(H) for x in range(W)]
    ga = [v for i in range(W * H) for v in (grey[i], alpha[i])]
    write_pam(os.path.join(work, "ga.pam"), W, H, 2, b"GRAYSCALE_ALPHA", ga)
    # Palette pictures with 2, 4, 16 and 200 colours.
    for count in (2, 4, 16, 200):
        colours = [((i * 37) % 256, (i * 91) % 256, (255 - i * 13) % 256) for i in range(count)]
        picture = Image.new("P", (W, H))
        picture.putpalette([c for colour in colours for c in colour])
        picture.putdata([(x * 7 + y * 13 + x * y) % count for y in range(H) for x in range(W)])
        picture.save(os.path.join(work, "pal%d.png" % count))
        # The same with the clear pixels of the binary alpha at the last index.
        masked = picture.copy()
        masked.putdata([count - 1 if binary[i] == 0 else min(v, count - 2) for i, v in enumerate(picture.getdata())])
        masked.save(os.path.join(work, "palmask%d.png" % count), transparency=count - 1)
    Image.frombytes("RGBA", (W, H), bytes(rgba)).save(os.path.join(work, "rgba.png"))
    profile = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()
    with open(os.path.join(work, "small.icc"), "wb") as out:
        out.write(profile)
    # A profile needing two APP2 markers: the sRGB one with 100 000 bytes of padding behind its tags.
    big = bytearray(profile + bytes((i * 7) % 256 for i in range(100000)))
    big[0:4] = struct.pack(">I", len(big))
    with open(os.path.join(work, "big.icc"), "wb") as out:
        out.write(bytes(big))


def magick(*arguments):
    run([MAGICK, *arguments])


def pil(source, target, **options):
    picture = Image.open(source)
    mode = options.pop("mode", None)
    if mode:
        picture = picture.convert(mode)
    picture.save(target, **options)


def shell(command):
    run(["sh", "-c", command])


def made_files(work):
    """(name, how it is made, how it is compared). Comparisons: 'rgba' (8-bit RGBA, TOLERANCE),
    'cmyk' (the inks), or 'tiff2rgba' (against libtiff's own decode)."""
    w = lambda name: os.path.join(work, name)
    files = []

    def add(name, make, compare="rgba", tolerance=0, frames=1):
        files.append((name, make, compare, tolerance, frames))

    # PNG: every colour type and depth, interlaced, and transparency in each form.
    for bits in (1, 2, 4, 8):
        count = {1: 2, 2: 4, 4: 16, 8: 200}[bits]
        add("im-pal%d.png" % bits, lambda n, c=count, b=bits: magick(w("pal%d.png" % c), "-define", "png:bit-depth=%d" % b,
                                                                        "-define", "png:color-type=3", n))
        add("im-grey%d.png" % bits, lambda n, b=bits: magick(w("grey.pgm"), "-depth", str(b), "-define", "png:color-type=0",
                                                             "-define", "png:bit-depth=%d" % b, n))
    add("im-grey16.png", lambda n: magick(w("grey16.pgm"), "-define", "png:color-type=0", n), tolerance=1)
    add("im-rgb16.png", lambda n: magick(w("rgb16.ppm"), n), tolerance=1)
    add("im-rgba16.png", lambda n: magick(w("rgba.pam"), "-depth", "16", "PNG64:" + n), tolerance=1)
    add("im-ga8.png", lambda n: magick(w("ga.pam"), "-define", "png:color-type=4", n))
    add("im-ga16.png", lambda n: magick(w("ga.pam"), "-depth", "16", "-define", "png:color-type=4", n), tolerance=1)
    add("im-rgb-adam7.png", lambda n: magick(w("rgb.ppm"), "-interlace", "PNG", n))
    add("im-pal4-adam7.png", lambda n: magick(w("pal16.png"), "-interlace", "PNG", "-define", "png:bit-depth=4", n))
    add("im-ga-adam7.png", lambda n: magick(w("ga.pam"), "-interlace", "PNG", "-define", "png:color-type=4", n))
    add("pil-rgba.png", lambda n: pil(w("rgba.png"), n))
    add("pil-la.png", lambda n: pil(w("rgba.png"), n, mode="LA"))
    add("pil-1.png", lambda n: pil(w("grey.pgm"), n, mode="1"))
    add("pil-pal-trns.png", lambda n: pil(w("palmask16.png"), n))
    add("pil-grey-trns.png", lambda n: Image.open(w("grey.pgm")).save(n, transparency=40))
    add("pil-rgb-trns.png", lambda n: Image.open(w("rgb.ppm")).save(n, transparency=(9, 49, 255)))
    add("pil-i16.png", lambda n: Image.open(w("grey16.pgm")).save(n), tolerance=1)
    add("netpbm-interlaced.png", lambda n: shell("pnmtopng -interlace %s > %s" % (w("rgb.ppm"), n)))
    add("netpbm-alpha.png", lambda n: shell("pamtopng %s > %s" % (w("rgba.pam"), n)))
    add("netpbm-grey-trns.png", lambda n: shell("pnmtopng -transparent =gray40 %s > %s" % (w("grey.pgm"), n)))

    # GIF: global and local tables, transparency, interlace, several images.
    add("im-pal.gif", lambda n: magick(w("pal200.png"), n))
    add("im-pal2-interlaced.gif", lambda n: magick(w("pal2.png"), "-interlace", "GIF", n))
    add("im-mask.gif", lambda n: magick(w("palmask16.png"), n))
    add("im-anim.gif", lambda n: magick("-delay", "10", w("pal16.png"), "(", w("pal4.png"), "-crop", "20x30+3+2", ")",
                                        "(", w("palmask16.png"), "-interlace", "GIF", ")", n), frames=3)
    add("pil-mask.gif", lambda n: pil(w("palmask4.png"), n))
    add("netpbm-interlaced.gif", lambda n: shell("pamtogif -interlace %s > %s 2>/dev/null" % (w("grey.pgm"), n)))
    add("netpbm-trans.gif", lambda n: shell("pngtopam %s | pamtogif -transparent =rgb:09/31/ff > %s 2>/dev/null" % (w("pal16.png"), n)))

    # JPEG: grey, colour, CMYK and YCCK, progressive, densities, profiles.
    add("im-rgb.jpg", lambda n: magick(w("rgb.ppm"), "-quality", "90", n), tolerance=1)
    add("im-grey.jpg", lambda n: magick(w("grey.pgm"), n), tolerance=1)
    add("im-progressive.jpg", lambda n: magick(w("rgb.ppm"), "-interlace", "JPEG", n), tolerance=1)
    add("im-cmyk.jpg", lambda n: magick(w("rgb.ppm"), "-colorspace", "CMYK", n), compare="cmyk", tolerance=1)
    add("im-ycck.jpg", lambda n: magick(w("rgb.ppm"), "-colorspace", "CMYK", "-define", "jpeg:colorspace=5", n),
        compare="cmyk", tolerance=1)
    add("im-icc.jpg", lambda n: magick(w("rgb.ppm"), "-profile", w("small.icc"), n), tolerance=1)
    add("im-bigicc.jpg", lambda n: magick(w("rgb.ppm"), "-profile", w("big.icc"), n), tolerance=1)
    add("pil-cmyk.jpg", lambda n: pil(w("rgb.ppm"), n, mode="CMYK"), compare="cmyk", tolerance=1)
    add("pil-rgb-444.jpg", lambda n: pil(w("rgb.ppm"), n, quality=95, subsampling=0), tolerance=1)
    add("netpbm.jpg", lambda n: shell("pnmtojpeg --quality=80 %s > %s" % (w("rgb.ppm"), n)), tolerance=1)

    # TIFF: compressions, depths, planar and tiled layouts, alpha, CMYK, YCbCr, several pages.
    for compression in ("None", "LZW", "Zip", "RLE", "JPEG"):
        add("im-rgb-%s.tif" % compression.lower(), lambda n, c=compression: magick(w("rgb.ppm"), "-compress", c, n),
            tolerance=1 if compression == "JPEG" else 0)
    add("im-fax4.tif", lambda n: magick(w("pal2.png"), "-compress", "Group4", n))
    add("im-grey16.tif", lambda n: magick(w("grey16.pgm"), n), tolerance=1)
    add("im-rgb16.tif", lambda n: magick(w("rgb16.ppm"), n), tolerance=1)
    add("im-cmyk.tif", lambda n: magick(w("rgb.ppm"), "-colorspace", "CMYK", n), compare="cmyk")
    add("im-cmyk16.tif", lambda n: magick(w("rgb16.ppm"), "-colorspace", "CMYK", "-depth", "16", n), compare="cmyk", tolerance=1)
    add("im-rgba.tif", lambda n: magick(w("rgba.pam"), n))
    add("im-planar.tif", lambda n: magick(w("rgb.ppm"), "-interlace", "Plane", n))
    add("im-tiled.tif", lambda n: magick(w("rgb.ppm"), "-define", "tiff:tile-geometry=16x16", n))
    add("im-pages.tif", lambda n: magick(w("rgb.ppm"), w("pal16.png"), w("grey.pgm"), n), frames=3)
    add("im-icc.tif", lambda n: magick(w("rgb.ppm"), "-profile", w("small.icc"), n))
    add("im-bottomleft.tif", lambda n: magick(w("rgb.ppm"), "-orient", "BottomLeft", n), compare="flipped")
    add("tiffcp-separate-tiles.tif", lambda n: run(["tiffcp", "-p", "separate", "-t", "-w", "32", "-l", "16", w("im-rgb-none.tif"), n]))
    add("tiffcp-lzw-rows.tif", lambda n: run(["tiffcp", "-c", "lzw", "-r", "5", w("im-rgb-none.tif"), n]))
    add("tiffcp-ycbcr-jpeg.tif", lambda n: run(["tiffcp", "-c", "jpeg", w("im-rgb-none.tif"), n]), tolerance=2)
    add("tiffcrop-rgb.tif", lambda n: run(["tiffcrop", "-U", "px", "-m", "2,3,4,5", w("im-rgb-none.tif"), n]), compare="tiff2rgba")
    add("netpbm-miniswhite.tif", lambda n: shell("pamtotiff -miniswhite -g4 %s > %s 2>/dev/null" % (w("pal2.pbm"), n)))
    add("netpbm-grey4.tif", lambda n: shell("pnmdepth 15 %s | pamtotiff -lzw > %s" % (w("grey.pgm"), n)))
    add("netpbm-palette.tif", lambda n: shell("pngtopam %s | pamtotiff -color -packbits > %s" % (w("pal16.png"), n)))
    add("pil-rgb.tif", lambda n: pil(w("rgb.ppm"), n, compression="tiff_lzw"))
    add("pil-cmyk.tif", lambda n: pil(w("rgb.ppm"), n, mode="CMYK"), compare="cmyk")
    add("pil-la.tif", lambda n: pil(w("rgba.png"), n, mode="LA"))
    add("handmade-ycbcr22.tif", lambda n: write_ycbcr_tiff(n, 2, 2), compare="tiff2rgba", tolerance=1)
    add("handmade-ycbcr41.tif", lambda n: write_ycbcr_tiff(n, 4, 1), compare="tiff2rgba", tolerance=1)
    return files


def write_ycbcr_tiff(path, block_w, block_h):
    """An uncompressed YCbCr TIFF with subsampled chroma, which no tool here writes."""
    rgb = rgb_source()
    across, down = (W + block_w - 1) // block_w, (H + block_h - 1) // block_h
    data = bytearray()
    for by in range(down):
        for bx in range(across):
            luma, cb_sum, cr_sum, count = [], 0, 0, 0
            for j in range(block_h):
                for i in range(block_w):
                    x, y = min(bx * block_w + i, W - 1), min(by * block_h + j, H - 1)
                    r, g, b = rgb[(y * W + x) * 3:(y * W + x) * 3 + 3]
                    luma.append(round(0.299 * r + 0.587 * g + 0.114 * b))
                    cb_sum += -0.168736 * r - 0.331264 * g + 0.5 * b + 128
                    cr_sum += 0.5 * r - 0.418688 * g - 0.081312 * b + 128
                    count += 1
            data += bytes(min(255, max(0, v)) for v in luma)
            data += bytes([min(255, max(0, round(cb_sum / count))), min(255, max(0, round(cr_sum / count)))])
    entries = [(256, 3, 1, W), (257, 3, 1, H), (258, 3, 3, None), (259, 3, 1, 1), (262, 3, 1, 6), (273, 4, 1, None),
               (277, 3, 1, 3), (278, 3, 1, H), (279, 4, 1, len(data)), (530, 3, 2, block_w | block_h << 16)]
    ifd_offset = 8
    ifd_size = 2 + 12 * len(entries) + 4
    bits_offset = ifd_offset + ifd_size
    data_offset = bits_offset + 6
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = bits_offset
        if tag == 273:
            value = data_offset
        if kind == 3 and count == 1:
            ifd += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            ifd += struct.pack("<HHII", tag, kind, count, value)
    ifd += struct.pack("<I", 0)
    with open(path, "wb") as out:
        out.write(b"II*\0" + struct.pack("<I", ifd_offset) + ifd + struct.pack("<HHH", 8, 8, 8) + bytes(data))


def decode_rgba(path):
    """ImageMagick's decode as (width, height, RGBA bytes)."""
    out = run([MAGICK, path, "-alpha", "on", "-depth", "8", "rgba:-"]).stdout
    size = run(["/usr/bin/identify", "-format", "%w %h\n", path]).stdout.split(b"\n")[0].split()
    return int(size[0]), int(size[1]), out


def read_ours(path):
    """A file qxconvert wrote (PNG, or CMYK TIFF) read in this process: RGBA, or the inks."""
    picture = Image.open(path)
    picture.load()
    return picture.tobytes() if picture.mode == "CMYK" else picture.convert("RGBA").tobytes()


def decode_cmyk(path):
    return run([MAGICK, path, "-depth", "8", "cmyk:-"]).stdout


def differ(ours, theirs, tolerance, channels=4, ignore_clear=True):
    """A description of the first difference beyond TOLERANCE, or None."""
    if len(ours) != len(theirs):
        return "sizes %d and %d" % (len(ours), len(theirs))
    worst = 0
    for i in range(0, len(ours), channels):
        a, b = ours[i:i + channels], theirs[i:i + channels]
        if channels == 4 and ignore_clear and a[3] == 0 and b[3] == 0:
            continue
        for j in range(channels):
            worst = max(worst, abs(a[j] - b[j]))
            if abs(a[j] - b[j]) > tolerance:
                return "pixel %d: %s, reference %s" % (i // channels, list(a), list(b))
    return None


def mean_error(ours, theirs):
    return sum(abs(a - b) for a, b in zip(ours, theirs)) / max(1, len(theirs))


def qxconvert(qx, *arguments):
    return subprocess.run([qx, *arguments], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)


def in_parallel(function, items):
    """Runs FUNCTION on every item, a few at a time: most of a conversion's time is spent waiting
    for its output to reach the disk."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        for result in pool.map(lambda item: function(*item), items):
            pass


def decode(work, qx):
    sources(work)
    magick(os.path.join(work, "pal2.png"), os.path.join(work, "pal2.pbm"))
    made = []
    for name, make, compare, tolerance, frames in made_files(work):
        try:
            make(os.path.join(work, name))
            made.append((name, compare, tolerance, frames))
        except subprocess.CalledProcessError as error:
            fail("%s: could not be made: %s" % (name, error.stderr.decode(errors="replace").strip()))

    def check(name, compare, tolerance, frames):
        path = os.path.join(work, name)
        for frame in range(frames):
            label = name if frames == 1 else "%s[%d]" % (name, frame)
            out = os.path.join(work, "out-%s-%d.%s" % (name, frame, "tif" if compare == "cmyk" else "png"))
            result = qxconvert(qx, "--frame", str(frame), path, out)
            if result.returncode != 0:
                fail("%s: qxconvert: %s" % (label, result.stderr.decode(errors="replace").strip()))
                continue
            source = path if frames == 1 else "%s[%d]" % (path, frame)
            if compare == "cmyk":
                problem = differ(read_ours(out), decode_cmyk(source), tolerance, 4, False)
            elif compare == "tiff2rgba":
                reference = os.path.join(work, "ref-" + name)
                run(["tiff2rgba", path, reference])
                problem = differ(read_ours(out), decode_rgba(reference)[2], tolerance)
            else:
                width, height, theirs = decode_rgba(source)
                if compare == "flipped":
                    row = width * 4
                    theirs = b"".join(theirs[y * row:(y + 1) * row] for y in reversed(range(height)))
                problem = differ(read_ours(out), theirs, tolerance)
            if problem:
                fail("%s: %s" % (label, problem))

    in_parallel(check, made)
    # Profiles travel with the pictures and the information names them.
    for name in ("im-icc.jpg", "im-bigicc.jpg", "im-icc.tif"):
        info = qxconvert(qx, "--info", os.path.join(work, name)).stdout.decode(errors="replace")
        if "Colour profile" not in info and "ICC Profile: <" not in info:
            fail("%s: the information does not name the profile:\n%s" % (name, info))


def roundtrip(work, qx):
    sources(work)
    checks = [
        # (source, extension, what must agree)
        ("pal16.png", "gif", "pixels"), ("palmask16.png", "gif", "pixels+mask"), ("pal2.png", "gif", "pixels"),
        ("rgb.ppm", "png", "pixels"), ("rgba.png", "png", "pixels+mask"), ("palmask4.png", "png", "pixels+mask"),
        ("pal4.png", "png", "pixels"), ("ga.pam", "png", "pixels+mask"),
        ("pal4.png", "png", "pixels", "PNG.Interlace=1"), ("rgba.png", "png", "pixels+mask", "PNG.Interlace=1"),
        ("palmask16.png", "gif", "pixels+mask", "GIF.Interlace=1"),
        ("rgb.ppm", "tif", "pixels", "TIFF.Colour=ZIP"), ("pal2.png", "tif", "pixels", "TIFF.BW=FAX4"),
        ("rgb.ppm", "tif", "pixels"), ("pal16.png", "tif", "pixels"), ("pal2.png", "tif", "pixels"),
        ("grey.pgm", "tif", "pixels"), ("rgb.ppm", "jpg", "close"), ("grey.pgm", "jpg", "close"),
    ]
    def check(source, extension, agree, setting=None):
        label = "%s as %s%s" % (source, extension, " with " + setting if setting else "")
        options = ["--set", setting] if setting else []
        start = os.path.join(work, source)
        # Quorix reads the source (converted to a format it reads, where needed) at a known dpi.
        first = os.path.join(work, "first-%s-%s-%s.png" % (source, extension, setting))
        magick(start, "-density", "300", "-units", "PixelsPerInch", first)
        saved = os.path.join(work, "saved-%s-%s.%s" % (source, setting, extension))
        for i in range(3):  # dpi must survive repeated saves
            result = qxconvert(qx, *options, first if i == 0 else saved, saved + ".next." + extension)
            if result.returncode != 0:
                fail("%s: %s" % (label, result.stderr.decode(errors="replace").strip()))
                break
            os.replace(saved + ".next." + extension, saved)
        else:
            back = os.path.join(work, "back-%s-%s-%s.png" % (source, setting, extension))
            result = qxconvert(qx, saved, back)
            if result.returncode != 0:
                fail("%s: read back: %s" % (label, result.stderr.decode(errors="replace").strip()))
                return
            reference = decode_rgba(first)[2]
            if "mask" not in agree:
                reference = bytes(v if i % 4 != 3 else 255 for i, v in enumerate(reference))
            theirs, ours = decode_rgba(saved)[2], read_ours(back)
            if agree == "close":
                # Lossy: both readers see the same picture, and it stays near the source.
                problem = differ(ours, theirs, 1)
                peer = os.path.join(work, "peer-%s-%s.jpg" % (source, setting))
                magick(first, "-quality", "75", peer)
                error = mean_error(ours, reference)
                peer_error = mean_error(decode_rgba(peer)[2], reference)
                if error > peer_error * 1.2 + 1:
                    fail("%s: mean error %.1f against the source, ImageMagick's %.1f" % (label, error, peer_error))
            else:
                problem = differ(theirs, reference, 0) or differ(ours, reference, 0)
            if problem:
                fail("%s read back: %s" % (label, problem))
            units = run(["/usr/bin/identify", "-format", "%x %y %U", saved]).stdout.decode()
            density = units.split()[0:2]
            if "Centimeter" in units:
                density = ["%.0f" % (float(v) * 2.54) for v in density]
            if extension != "gif" and [round(float(v)) for v in density] != [300, 300]:
                fail("%s: saved at %s, not 300 dpi" % (label, units))

    in_parallel(check, checks)


def damaged(work, qx):
    sources(work)
    good = {
        "gif": lambda n: magick(os.path.join(work, "palmask16.png"), "-interlace", "GIF", n),
        "png": lambda n: magick(os.path.join(work, "rgba.png"), n),
        "pngi": lambda n: magick(os.path.join(work, "pal16.png"), "-interlace", "PNG", n),
        "jpg": lambda n: magick(os.path.join(work, "rgb.ppm"), n),
        "jpgp": lambda n: magick(os.path.join(work, "rgb.ppm"), "-interlace", "JPEG", n),
        "tif": lambda n: magick(os.path.join(work, "rgb.ppm"), "-compress", "LZW", n),
        "tifz": lambda n: magick(os.path.join(work, "rgb.ppm"), "-compress", "Zip", "-define", "tiff:tile-geometry=16x16", n),
    }
    broken = os.path.join(work, "broken")
    os.makedirs(broken, exist_ok=True)
    files = []
    for kind, make in good.items():
        extension = kind[:3] if kind != "jpgp" else "jpg"
        path = os.path.join(work, "good." + kind)
        make(path.replace("." + kind, "." + extension))
        data = open(path.replace("." + kind, "." + extension), "rb").read()
        # A GIF keeps its picture without its last two bytes (the data's end and the trailer).
        last = len(data) - (4 if extension == "gif" else 1)
        for cut in sorted({len(data) // 4, len(data) // 2, len(data) * 3 // 4, last}):
            files.append(("%s-cut%d.%s" % (kind, cut, extension), data[:cut]))
    files += hostile()
    os.makedirs(os.path.join(work, "out"), exist_ok=True)

    def check(name, data):
        path = os.path.join(broken, name)
        with open(path, "wb") as out:
            out.write(data)
        out = os.path.join(work, "out", name + ".png")
        try:
            result = qxconvert(qx, path, out)
        except subprocess.TimeoutExpired:
            fail("%s: no answer within a minute" % name)
            return
        message = result.stderr.decode(errors="replace").strip()
        if result.returncode != 1 or not message:
            fail("%s: exit status %d, message %r" % (name, result.returncode, message))
        if "AddressSanitizer" in message or "runtime error" in message:
            fail("%s: %s" % (name, message))

    in_parallel(check, files)
    left = os.listdir(os.path.join(work, "out"))
    if left:
        fail("files left behind: %s" % left)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def hostile():
    """Files whose headers promise what their data cannot hold, or break the rules."""
    files = []
    # GIF: a huge screen and image with almost no data; a minimum code size of 12.
    gif = b"GIF89a" + struct.pack("<HHBBB", 65535, 65535, 0x80, 0, 0) + b"\0" * 6
    files.append(("huge.gif", gif + b"," + struct.pack("<HHHHB", 0, 0, 65535, 65535, 0) + b"\x02\x02\x04\x01\x00;"))
    files.append(("codesize12.gif", gif[:6] + struct.pack("<HHBBB", 4, 4, 0x80, 0, 0) + b"\0" * 6 + b","
                  + struct.pack("<HHHHB", 0, 0, 4, 4, 0) + b"\x0c\x02\xff\xff\x00;"))
    # PNG: a huge picture with one row of data; a broken checksum.
    header = b"\x89PNG\r\n\x1a\n"
    raw = zlib.compress(b"\0" + b"\0" * 3 * 100)
    files.append(("huge.png", header + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 1000000, 1000000, 8, 2, 0, 0, 0))
                  + png_chunk(b"IDAT", raw) + png_chunk(b"IEND", b"")))
    good = header + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 100, 1, 8, 2, 0, 0, 0)) + png_chunk(b"IDAT", raw)
    files.append(("badcrc.png", good[:-2] + b"\0\0" + png_chunk(b"IEND", b"")))
    # JPEG: a frame of 65500 x 65500 with no scan.
    sof = b"\xff\xc0" + struct.pack(">HBHHB", 17, 8, 65500, 65500, 3) + b"\x01\x22\x00\x02\x11\x00\x03\x11\x00"
    files.append(("huge.jpg", b"\xff\xd8" + sof + b"\xff\xd9"))
    files.append(("notjpeg.jpg", b"\xff\xd8\xff\xe0" + b"garbage" * 20))
    # TIFF: a huge picture whose one strip lies beyond the file; 3-bit samples; a directory loop.
    def tiff(entries, tail=b""):
        ifd = struct.pack("<H", len(entries)) + b"".join(struct.pack("<HHII", *e) for e in entries) + struct.pack("<I", 0)
        return b"II*\0" + struct.pack("<I", 8) + ifd + tail
    base = [(256, 4, 1, 2 ** 31 - 1), (257, 4, 1, 2 ** 31 - 1), (258, 3, 1, 8), (262, 3, 1, 1),
            (273, 4, 1, 1 << 30), (277, 3, 1, 1), (278, 4, 1, 2 ** 31 - 1), (279, 4, 1, 1 << 30)]
    files.append(("huge.tif", tiff(base)))
    files.append(("bits3.tif", tiff([(256, 4, 1, 4), (257, 4, 1, 4), (258, 3, 1, 3), (262, 3, 1, 1), (273, 4, 1, 8),
                                      (277, 3, 1, 1), (278, 4, 1, 4), (279, 4, 1, 6)])))
    return files


def main():
    action, work, qx = sys.argv[1], sys.argv[2], sys.argv[3]
    {"decode": decode, "roundtrip": roundtrip, "damaged": damaged}[action](work, qx)
    if failures:
        print("%d failures" % failures)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
