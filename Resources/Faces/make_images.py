#!/usr/bin/env python3
"""Draws the simple bundle images of the shared views (the 105 faces, the
loading logo and its shadow) as small PNG files. Run from anywhere; rewrites the files."""
import colorsys, math, os, struct, zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)


def write_png(path, w, h, px):
    raw = b''.join(b'\x00' + bytes(v for p in px[y * w:(y + 1) * w] for v in p) for y in range(h))
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def render(w, h, shade, ss=3):
    """shade(x, y) in unit square -> (r, g, b, a) or None; supersampled."""
    px = []
    for y in range(h):
        for x in range(w):
            acc = [0, 0, 0, 0]
            for sy in range(ss):
                for sx in range(ss):
                    c = shade((x + (sx + 0.5) / ss) / w, (y + (sy + 0.5) / ss) / h)
                    if c:
                        a = c[3] / 255.0
                        acc[0] += c[0] * a; acc[1] += c[1] * a; acc[2] += c[2] * a; acc[3] += a
            n = ss * ss
            if acc[3] > 0:
                px.append((int(acc[0] / acc[3]), int(acc[1] / acc[3]), int(acc[2] / acc[3]), int(255 * acc[3] / n)))
            else:
                px.append((0, 0, 0, 0))
    return px


def rgb(h, s, v):
    r, g, b = colorsys.hsv_to_rgb(h, s, v)
    return (int(r * 255), int(g * 255), int(b * 255), 255)


def face(i):
    hue = (i * 0.618034) % 1.0
    skin = rgb(hue, 0.55, 0.98)
    ink = (60, 40, 30, 255)
    eyes = i % 5
    mouth = (i // 5) % 7
    ring = i // 35  # 0..2: rim style

    def shade(x, y):
        dx, dy = x - 0.5, y - 0.5
        r = math.hypot(dx, dy)
        if r > 0.47:
            return None
        if ring == 1 and r > 0.42:
            return ink
        if ring == 2 and r > 0.40 and int((math.atan2(dy, dx) + math.pi) / (math.pi / 6)) % 2 == 0:
            return ink
        for ex in (0.35, 0.65):
            ey = 0.40
            if eyes == 0 and math.hypot(x - ex, y - ey) < 0.055:
                return ink
            if eyes == 1 and abs(y - ey) < 0.025 and abs(x - ex) < 0.07:
                return ink
            if eyes == 2 and abs(abs(x - ex) - (ey - y)) < 0.03 and ey - 0.06 < y < ey + 0.01 and abs(x - ex) < 0.07:
                return ink
            if eyes == 3 and math.hypot(x - ex, y - ey) < 0.08 and math.hypot(x - ex, y - ey) > 0.04:
                return ink
            if eyes == 4 and (abs((x - ex) - (y - ey)) < 0.025 or abs((x - ex) + (y - ey)) < 0.025) and abs(x - ex) < 0.06:
                return ink
        mx, my = x - 0.5, y - 0.66
        if mouth == 0 and abs(math.hypot(mx, my + 0.12) - 0.18) < 0.025 and my > -0.04:
            return ink
        if mouth == 1 and abs(math.hypot(mx, my - 0.14) - 0.16) < 0.025 and my < 0.02:
            return ink
        if mouth == 2 and abs(my) < 0.025 and abs(mx) < 0.14:
            return ink
        if mouth == 3 and math.hypot(mx / 1.4, my) < 0.07:
            return ink
        if mouth == 4 and abs(my - 0.05 * math.sin(mx * 40)) < 0.025 and abs(mx) < 0.15:
            return ink
        if mouth == 5 and math.hypot(mx, my) < 0.1 and my > 0:
            return (200, 40, 50, 255)
        if mouth == 6 and abs(my) < 0.05 and abs(mx) < 0.12 and (abs(my) > 0.025 or abs(mx) > 0.1):
            return ink
        return skin
    return render(40, 40, shade)


def main():
    faces = os.path.join(RES, 'Faces')
    for i in range(105):
        write_png(os.path.join(faces, 'smiley_%d.png' % i), 40, 40, face(i))

    widgets = os.path.join(RES, 'Widgets')
    os.makedirs(widgets, exist_ok=True)
    write_png(os.path.join(widgets, 'bexo_logo.png'), 25, 25,
              render(25, 25, lambda x, y: (240, 90, 60, 255) if math.hypot(x - 0.5, y - 0.5) < 0.48 else None))
    write_png(os.path.join(widgets, 'bexo_shadow.png'), 50, 10,
              render(50, 10, lambda x, y: (0, 0, 0, 120) if math.hypot((x - 0.5) * 2, (y - 0.5) * 2) < 0.95 else None))

    def qrc(name, prefix, folder, files):
        with open(os.path.join(RES, name), 'w') as f:
            f.write('<RCC>\n  <qresource prefix="/%s">\n' % prefix)
            for fn in files:
                f.write('    <file alias="%s">%s/%s</file>\n' % (fn, folder, fn))
            f.write('  </qresource>\n</RCC>\n')
    qrc('faces.qrc', 'images', 'Faces', ['smiley_%d.png' % i for i in range(105)])
    qrc('widgets.qrc', 'images', 'Widgets', sorted(os.listdir(widgets)))


if __name__ == '__main__':
    main()
