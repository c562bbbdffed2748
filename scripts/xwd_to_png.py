#!/usr/bin/env python3
"""Turns an X window dump (xwd, 24 or 32 bits a pixel, true colour) into a PNG file.

scripts/screenshots takes its pictures of the virtual display with xwd; this saves them in
a form every viewer shows, without an image package.

    xwd_to_png.py IN.xwd OUT.png
"""
import struct
import sys
import zlib


def mask_shift(mask):
    shift = 0
    while mask and not mask & 1:
        mask >>= 1
        shift += 1
    return shift


def read_xwd(data):
    fields = struct.unpack(">25I", data[:100])
    header_size, version = fields[0], fields[1]
    if version != 7:
        raise ValueError("not an X11 window dump (version %d)" % version)
    width, height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    colormap_entries = fields[19]
    if bits_per_pixel not in (24, 32):
        raise ValueError("%d bits a pixel are not supported" % bits_per_pixel)
    start = header_size + colormap_entries * 12
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    shifts = [mask_shift(m) for m in (red_mask, green_mask, blue_mask)]
    # The usual layout (byte order LSB, red in bits 16-23) is cut out by slices.
    plain = order == "little" and shifts == [16, 8, 0]
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line : start + y * bytes_per_line + width * step]
        rgb = bytearray(width * 3)
        if plain:
            rgb[0::3] = line[2::step]
            rgb[1::3] = line[1::step]
            rgb[2::3] = line[0::step]
        else:
            for x in range(width):
                pixel = int.from_bytes(line[x * step : x * step + step], order)
                rgb[x * 3] = (pixel & red_mask) >> shifts[0]
                rgb[x * 3 + 1] = (pixel & green_mask) >> shifts[1]
                rgb[x * 3 + 2] = (pixel & blue_mask) >> shifts[2]
        rows.append(bytes(rgb))
    return width, height, rows


def png(width, height, rows):
    def chunk(kind, body):
        return (
            struct.pack(">I", len(body))
            + kind
            + body
            + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
        )

    raw = b"".join(b"\0" + row for row in rows)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
        + chunk(b"IDAT", zlib.compress(raw, 6))
        + chunk(b"IEND", b"")
    )


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        width, height, rows = read_xwd(f.read())
    with open(sys.argv[2], "wb") as f:
        f.write(png(width, height, rows))


if __name__ == "__main__":
    main()
