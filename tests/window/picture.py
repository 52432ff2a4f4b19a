"""Pictures for the window tests: PNG files the game writes and the live Xvfb screen.

Standard library only (zlib does the inflating), so the tests need nothing beyond Python 3.
A picture is RGB, 8 bits a channel, rows from the top.
"""

import colorsys
import struct
import zlib


class Picture:
    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb  # bytes, 3 per pixel, row after row

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def crop(self, x, y, w, h):
        rows = []
        for row in range(y, y + h):
            start = 3 * (row * self.width + x)
            rows.append(self.rgb[start:start + 3 * w])
        return Picture(w, h, b"".join(rows))

    def box(self, left, top, right, bottom):
        """Pixel box of a region given as shares of the picture, y from the top."""
        return (int(left * self.width), int(top * self.height),
                max(1, int(right * self.width)), max(1, int(bottom * self.height)))

    def pixels(self, region=(0.0, 0.0, 1.0, 1.0), step=1):
        """(x, y, r, g, b) of every step-th pixel of a region (shares, y from the top)."""
        x0, y0, x1, y1 = self.box(*region)
        for y in range(y0, min(y1, self.height), step):
            base = 3 * y * self.width
            for x in range(x0, min(x1, self.width), step):
                i = base + 3 * x
                yield x, y, self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def edges(self, region, threshold=90):
        """Horizontal neighbours whose brightness differs by more than threshold, per pixel.

        Text is dense in such edges; flat panels, buttons and paint have them only at their
        borders, so this tells drawn text from an empty area without reading it.
        """
        x0, y0, x1, y1 = self.box(*region)
        count = 0
        for y in range(y0, min(y1, self.height)):
            base = 3 * y * self.width
            prev = None
            for x in range(x0, min(x1, self.width)):
                i = base + 3 * x
                lum = (self.rgb[i] * 3 + self.rgb[i + 1] * 6 + self.rgb[i + 2]) // 10
                if prev is not None and abs(lum - prev) > threshold:
                    count += 1
                prev = lum
        return count / max(1, (x1 - x0) * (y1 - y0))

    def save_png(self, path):
        """Writes the picture out, for a person looking into a failure."""
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        stride = 3 * self.width
        raw = b"".join(b"\0" + self.rgb[y * stride:(y + 1) * stride] for y in range(self.height))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw)))
            f.write(chunk(b"IEND", b""))

    def text_overlap(self, other, light=200):
        """How far the light (text) pixels of two same-sized pictures coincide, 0 to 1.

        The share of pixels light in both among those light in either: the same text drawn
        at the same place gives about 1, a different text far less, however small the text.
        """
        if (self.width, self.height) != (other.width, other.height):
            return 0.0
        both = either = 0
        a, b = self.rgb, other.rgb
        for i in range(0, len(a), 3):
            in_a = a[i] > light and a[i + 1] > light and a[i + 2] > light
            in_b = b[i] > light and b[i + 1] > light and b[i + 2] > light
            both += in_a and in_b
            either += in_a or in_b
        return both / either if either else 1.0


def hue_class(r, g, b, hues, tolerance=9.0, min_chroma=70):
    """Index of the palette hue a clearly coloured pixel belongs to, or None.

    Lighting and fog scale a colour but keep its hue, so shaded sides of a pawn still match.
    """
    if max(r, g, b) - min(r, g, b) < min_chroma:
        return None
    h = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)[0] * 360
    best, best_gap = None, tolerance
    for i, target in enumerate(hues):
        gap = abs(h - target)
        gap = min(gap, 360 - gap)
        if gap <= best_gap:
            best, best_gap = i, gap
    return best


def hue_of(r, g, b):
    return colorsys.rgb_to_hsv(r, g, b)[0] * 360


def read_png(path):
    """Decodes an 8-bit, non-interlaced greyscale, RGB or RGBA PNG (what the game writes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, header = 8, [], None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        raise ValueError(f"{path}: no IHDR chunk")
    width, height, depth, color_type, _, _, interlace = header
    channels = {0: 1, 2: 3, 6: 4}.get(color_type)
    if depth != 8 or channels is None or interlace != 0:
        raise ValueError(f"{path}: unsupported PNG (depth {depth}, colour type {color_type}, "
                         f"interlace {interlace})")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    out = bytearray(stride * height)
    prev = bytearray(stride)
    pos = 0
    for y in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        _unfilter(kind, line, prev, channels)
        out[y * stride:(y + 1) * stride] = line
        prev = line
    if channels == 3:
        return Picture(width, height, bytes(out))
    rgb = bytearray(width * height * 3)
    for i in range(width * height):
        if channels == 4:
            rgb[3 * i:3 * i + 3] = out[4 * i:4 * i + 3]
        else:
            rgb[3 * i:3 * i + 3] = bytes([out[i]]) * 3
    return Picture(width, height, bytes(rgb))


def _unfilter(kind, line, prev, bpp):
    n = len(line)
    if kind == 0:
        return
    if kind == 1:
        for i in range(bpp, n):
            line[i] = (line[i] + line[i - bpp]) & 0xFF
    elif kind == 2:
        for i in range(n):
            line[i] = (line[i] + prev[i]) & 0xFF
    elif kind == 3:
        for i in range(n):
            left = line[i - bpp] if i >= bpp else 0
            line[i] = (line[i] + ((left + prev[i]) >> 1)) & 0xFF
    elif kind == 4:
        for i in range(n):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            line[i] = (line[i] + pred) & 0xFF
    else:
        raise ValueError(f"unknown PNG filter {kind}")


def read_xwd(path):
    """Reads the screen dump Xvfb keeps with -fbdir: a 24- or 32-bit TrueColor XWD image."""
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bpp, stride, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bpp != 32:
        raise ValueError(f"{path}: {bpp} bits per pixel, expected 32")
    start = header_size + 12 * ncolors
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = data[start + y * stride:start + y * stride + 4 * width]
        o = 3 * y * width
        if byte_order == 0:  # least significant byte first: B, G, R, pad
            rgb[o:o + 3 * width:3] = row[2::4]
            rgb[o + 1:o + 3 * width:3] = row[1::4]
            rgb[o + 2:o + 3 * width:3] = row[0::4]
        else:
            rgb[o:o + 3 * width:3] = row[1::4]
            rgb[o + 1:o + 3 * width:3] = row[2::4]
            rgb[o + 2:o + 3 * width:3] = row[3::4]
    return Picture(width, height, bytes(rgb))
