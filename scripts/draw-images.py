#!/usr/bin/python3
"""Draws every image of the program's resources and writes them next to the
window group that uses them:

  ui/main/res/       skin (PNG 160), background (bitmap 130), tabs (bitmaps
                     151/152, magenta transparent), close (PNG 1008),
                     settings (PNG 162), the program icon (icon 128)
  ui/shortcuts/res/  add/edit/delete buttons (PNG 153/155/154), the page
                     background (bitmap 156), the category node icon (165)
  ui/timers/res/     the reminder popup's background (bitmap 146)

Every image of the skin is drawn three times: at 1x (name.ext), 1.5x
(name_150.ext) and 2x (name_200.ext), for screens at 100 %, 150 % and 200 %;
the program takes the drawing nearest the screen's scale. A size or place of
n pixels at 1x is int(n * k + 0.5) at scale k, rounded up from a half as the
program rounds. The icons carry their larger sizes inside them.

One palette for all of them: a deep blue header and footer, a pale blue-grey
content area, a warm amber accent. Shapes are drawn four times larger and
scaled down, so edges are smooth; the tab bitmaps are the exception, since
their magenta corners must stay exact.

Run from anywhere: /usr/bin/python3 scripts/draw-images.py  (needs python3-pil)
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT_FILE = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

# Palette.
HEADER_TOP = (46, 122, 196)
HEADER_BOTTOM = (27, 88, 152)
FOOTER = (22, 62, 104)
CONTENT = (241, 245, 250)
CONTENT_EDGE = (214, 224, 236)
ACCENT = (244, 185, 66)
WHITE = (255, 255, 255)
MAGENTA = (255, 0, 255)

SS = 4  # supersampling factor
SCALES = ((1, ""), (1.5, "_150"), (2, "_200"))  # each drawing's scale and name suffix


def px(n, k):
    """n pixels at 1x, at scale k."""
    return int(n * k + 0.5)


def hairline(k):
    """A one-pixel line at 1x: as many whole pixels at scale k."""
    return max(1, int(k))


def scaled_name(name, suffix):
    stem, ext = os.path.splitext(name)
    return stem + suffix + ext


def font(size):
    return ImageFont.truetype(FONT_FILE, round(size))


def out(group, name):
    folder = os.path.join(TOP, "ui", group, "res")
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, name)


def vgradient(size, top, bottom):
    w, h = size
    img = Image.new("RGB", size)
    px = img.load()
    for y in range(h):
        t = y / max(1, h - 1)
        c = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
        for x in range(w):
            px[x, y] = c
    return img


def smooth(size, draw_fn, k=1):
    """Draws with draw_fn(draw, scale) on a transparent canvas SS times larger
    and returns it scaled down to `size`; draw_fn draws at 1x coordinates
    times `scale`, which includes the drawing's scale k."""
    w, h = size
    big = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    draw_fn(ImageDraw.Draw(big), SS * k)
    return big.resize(size, Image.LANCZOS)


def logo_mark(size):
    """The program's mark: a rounded blue square with a white key cap whose
    face holds an amber clock hand (hotkeys and timed tasks)."""
    def paint(d, s):
        n = size * s
        r = n * 0.22
        # Body with a gentle top-to-bottom gradient, drawn as horizontal bands.
        mask = Image.new("L", (n, n), 0)
        ImageDraw.Draw(mask).rounded_rectangle([0, 0, n - 1, n - 1], radius=r, fill=255)
        body = vgradient((n, n), (64, 148, 224), (24, 82, 146)).convert("RGBA")
        d._image.paste(body, (0, 0), mask)
        # Key cap.
        m = n * 0.2
        d.rounded_rectangle([m, m, n - m, n - m * 0.9], radius=n * 0.12, fill=(255, 255, 255, 255))
        d.rounded_rectangle([m, n - m * 1.35, n - m, n - m * 0.9], radius=n * 0.08, fill=(205, 222, 240, 255))
        # Clock face and hands on the cap.
        cx, cy, cr = n / 2, n * 0.46, n * 0.2
        d.ellipse([cx - cr, cy - cr, cx + cr, cy + cr], outline=(27, 88, 152, 255), width=max(1, round(n * 0.05)))
        lw = max(1, round(n * 0.055))
        d.line([cx, cy, cx, cy - cr * 0.7], fill=(27, 88, 152, 255), width=lw)
        d.line([cx, cy, cx + cr * 0.55, cy + cr * 0.2], fill=ACCENT + (255,), width=lw)
        d.ellipse([cx - lw, cy - lw, cx + lw, cy + lw], fill=ACCENT + (255,))
    return smooth((size, size), paint)


def draw_skin(k, suffix):
    """577 x 365: the main dialog lies at 10, 10 and covers 557 x 350. Around
    it a one-pixel frame and a soft shadow, both in the alpha channel; under
    it the content colour, fully opaque, so nothing shows through if the
    dialog is a pixel off."""
    w, h = px(577, k), px(365, k)
    x0 = y0 = px(10, k)
    x1, y1 = x0 + px(557, k), y0 + px(350, k)
    shadow = Image.new("L", (w, h), 0)
    ImageDraw.Draw(shadow).rounded_rectangle([x0 - px(3, k), y0 - px(2, k), x1 + px(2, k), y1 + px(3, k)],
                                             radius=px(8, k), fill=205)
    shadow = shadow.filter(ImageFilter.GaussianBlur(4.5 * k))
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    img.putalpha(shadow)
    # Shadow colour: a dark blue rather than grey, to stay with the palette.
    tint = Image.new("RGBA", (w, h), (10, 30, 55, 255))
    tint.putalpha(shadow)
    img = tint
    d = ImageDraw.Draw(img)
    # Frame: a bright rim just outside the dialog.
    rim = hairline(k)
    d.rectangle([x0 - rim, y0 - rim, x1 + rim - 1, y1 + rim - 1], outline=(120, 170, 220, 235), width=rim)
    d.rectangle([x0, y0, x1 - 1, y1 - 1], fill=CONTENT + (255,))
    img.save(out("main", scaled_name("skin.png", suffix)))


def draw_background(k, suffix):
    """557 x 350: header 0-75 with the mark and the name, tabs 48-75 (drawn by
    the tab buttons), content 75-331 (covered by the pages), footer 331-350
    with the version label."""
    w, h = px(557, k), px(350, k)
    header, footer = px(75, k), px(331, k)
    img = Image.new("RGB", (w, h), CONTENT)
    img.paste(vgradient((w, header), HEADER_TOP, HEADER_BOTTOM), (0, 0))
    d = ImageDraw.Draw(img)
    # A faint diagonal sheen on the header's right half.
    sheen = Image.new("L", (w, header), 0)
    ImageDraw.Draw(sheen).polygon([(px(300, k), 0), (px(420, k), 0), (px(340, k), header), (px(220, k), header)],
                                  fill=18)
    img.paste(Image.new("RGB", (w, header), WHITE), (0, 0), sheen)
    d.line([0, header - 1, w, header - 1], fill=(20, 70, 126), width=hairline(k))
    # Mark and name.
    mark = logo_mark(px(30, k))
    img.paste(mark, (px(12, k), px(9, k)), mark)
    d.text((px(50, k), px(8, k)), "Tikora", font=font(19 * k), fill=WHITE)
    d.text((px(51, k), px(31, k)), "快捷键 · 定时任务", font=font(11 * k), fill=(205, 225, 245))
    # Content area edge.
    d.rectangle([0, header, w - 1, footer - 1], outline=CONTENT_EDGE, width=hairline(k))
    # Footer.
    d.rectangle([0, footer, w, h], fill=FOOTER)
    d.line([0, footer, w, footer], fill=(40, 96, 150), width=hairline(k))
    d.text((w // 2 - px(52, k), px(333, k)), "Tikora · 常驻桌面助手", font=font(11 * k), fill=(110, 145, 180))
    img.save(out("main", scaled_name("background.bmp", suffix)))


def draw_tab(checked, k, suffix):
    """85 x 27 tab with rounded top corners; the corners are magenta, the
    transparent colour. The button draws its text on top."""
    w, h = px(85, k), px(27, k)
    img = Image.new("RGB", (w, h), MAGENTA)
    d = ImageDraw.Draw(img)
    if checked:
        body, rim = CONTENT, (255, 255, 255)
    else:
        body, rim = (58, 128, 196), (104, 162, 222)
    d.rounded_rectangle([0, 0, w - 1, h + px(6, k)], radius=px(6, k), fill=body, outline=rim, width=hairline(k))
    if checked:
        # Amber marker along the top edge.
        d.rounded_rectangle([px(10, k), 0, w - 1 - px(10, k), px(2, k)], radius=px(1, k), fill=ACCENT)
    else:
        line = hairline(k)
        d.rectangle([line, h - line, w - 1 - line, h - 1], fill=(20, 70, 126))
    name = "tab_checked.bmp" if checked else "tab_unchecked.bmp"
    img.save(out("main", scaled_name(name, suffix)))


def draw_close(k, suffix):
    """24 x 24: a white cross on a faint round plate; the control is 21 px
    high, so everything that matters stays within the middle 20 rows."""
    def paint(d, s):
        c, r = 12 * s, 9 * s
        d.ellipse([c - r, c - r, c + r, c + r], fill=(255, 255, 255, 46))
        a = 4.2 * s
        d.line([c - a, c - a, c + a, c + a], fill=(255, 255, 255, 255), width=round(1.8 * s))
        d.line([c - a, c + a, c + a, c - a], fill=(255, 255, 255, 255), width=round(1.8 * s))
    smooth((px(24, k), px(24, k)), paint, k).save(out("main", scaled_name("close.png", suffix)))


def draw_settings(k, suffix):
    """12 x 12: a white gear."""
    import math

    def paint(d, s):
        c = 6 * s
        teeth = []
        for i in range(16):
            ang = math.pi * 2 * i / 16
            rr = (5.8 if i % 2 == 0 else 4.3) * s
            teeth.append((c + rr * math.cos(ang), c + rr * math.sin(ang)))
        d.polygon(teeth, fill=(255, 255, 255, 255))
        r = 1.8 * s
        d.ellipse([c - r, c - r, c + r, c + r], fill=(0, 0, 0, 0))
    smooth((px(12, k), px(12, k)), paint, k).save(out("main", scaled_name("settings.png", suffix)))


def save_icon(img, path, sizes):
    img.save(path, format="ICO", sizes=[(s, s) for s in sizes])


def draw_program_icon():
    save_icon(logo_mark(256), out("main", "tikora.ico"), [16, 24, 32, 48, 64, 128, 256])


def draw_page_button(name, label, colour, glyph, k, suffix):
    """60 x 24 pill with a white glyph and the label."""
    w, h = 60, 24

    def paint(d, s):
        top = tuple(min(255, c + 28) for c in colour)
        # Shadow, body, top highlight.
        d.rounded_rectangle([1 * s, 2 * s, (w - 1) * s, (h - 0.5) * s], radius=6 * s, fill=(0, 0, 0, 40))
        d.rounded_rectangle([1 * s, 1 * s, (w - 1) * s, (h - 2) * s], radius=6 * s, fill=colour + (255,))
        d.rounded_rectangle([2 * s, 1.5 * s, (w - 2) * s, 10 * s], radius=5 * s, fill=top + (120,))
        white = (255, 255, 255, 255)
        gx, gy = 13 * s, 11.5 * s
        lw = round(1.8 * s)
        if glyph == "plus":
            d.line([gx - 4.5 * s, gy, gx + 4.5 * s, gy], fill=white, width=lw)
            d.line([gx, gy - 4.5 * s, gx, gy + 4.5 * s], fill=white, width=lw)
        elif glyph == "pencil":
            d.line([gx - 4 * s, gy + 4 * s, gx + 3.5 * s, gy - 3.5 * s], fill=white, width=round(2.6 * s))
            d.polygon([(gx - 5 * s, gy + 5 * s), (gx - 4.6 * s, gy + 2.4 * s), (gx - 2.4 * s, gy + 4.6 * s)], fill=white)
        else:  # bin
            d.rectangle([gx - 4.5 * s, gy - 4.5 * s, gx + 4.5 * s, gy - 3.2 * s], fill=white)
            d.rectangle([gx - 1.5 * s, gy - 6 * s, gx + 1.5 * s, gy - 4.5 * s], fill=white)
            d.rounded_rectangle([gx - 3.6 * s, gy - 2.4 * s, gx + 3.6 * s, gy + 5 * s], radius=1 * s, fill=white)
        d.text((23 * s, 3 * s), label, font=font(12 * s), fill=white)
    smooth((px(w, k), px(h, k)), paint, k).save(out("shortcuts", scaled_name(name, suffix)))


def draw_page_background(k, suffix):
    """547 x 256: the page area of the main dialog; a pale field with a
    lighter strip behind the buttons."""
    w, h = px(547, k), px(256, k)
    strip = px(34, k)
    img = vgradient((w, h), (247, 250, 253), (234, 241, 248))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, strip], fill=(250, 252, 254))
    d.line([0, strip, w, strip], fill=CONTENT_EDGE, width=hairline(k))
    img.save(out("shortcuts", scaled_name("page_background.bmp", suffix)))


def draw_category_icon():
    """24 x 24 node icon of the category trees: an amber tag; drawn again for
    the larger sizes a scaled screen asks for (36 and 48)."""
    def paint(d, s):
        d.rounded_rectangle([2 * s, 5 * s, 21 * s, 20 * s], radius=3 * s, fill=(214, 150, 36, 255))
        d.rounded_rectangle([2 * s, 3 * s, 11 * s, 8 * s], radius=2 * s, fill=(214, 150, 36, 255))
        d.rounded_rectangle([2 * s, 7 * s, 21 * s, 20 * s], radius=3 * s, fill=ACCENT + (255,))
        d.line([5 * s, 10 * s, 18 * s, 10 * s], fill=(255, 236, 190, 255), width=round(1.2 * s))
    small = smooth((24, 24), paint)
    drawings = [small.resize((16, 16), Image.LANCZOS), small] + [smooth((px(24, k), px(24, k)), paint, k)
                                                               for k, _ in SCALES[1:]]
    # Each size from its own drawing (16 from the 24 one); the file is saved
    # from the largest, since the icon writer drops sizes above its image's.
    drawings[-1].save(out("shortcuts", "category.ico"), format="ICO", sizes=[d.size for d in drawings],
                      append_images=drawings[:-1])


def draw_reminder_background(k, suffix):
    """355 x 278: the reminder popup. A blue header with a bell, a warm paper
    body, a thin frame. The popup writes its title into the header and rules
    the paper itself, one rule under each line of its text, so the rules
    never run through the text; below the body a band for the snooze
    choices."""
    w, h = px(355, k), px(278, k)
    header = px(40, k)
    img = Image.new("RGB", (w, h), (255, 251, 240))
    img.paste(vgradient((w, header), HEADER_TOP, HEADER_BOTTOM), (0, 0))
    d = ImageDraw.Draw(img)

    def bell(dd, s):
        c = 10 * s
        dd.pieslice([c - 7 * s, 3 * s, c + 7 * s, 17 * s], 180, 360, fill=ACCENT + (255,))
        dd.rectangle([c - 7 * s, 10 * s, c + 7 * s, 15 * s], fill=ACCENT + (255,))
        dd.polygon([(c - 9 * s, 16 * s), (c + 9 * s, 16 * s), (c + 7 * s, 14 * s), (c - 7 * s, 14 * s)], fill=ACCENT + (255,))
        dd.ellipse([c - 2.5 * s, 15 * s, c + 2.5 * s, 19.5 * s], fill=ACCENT + (255,))
    mark = smooth((px(20, k), px(20, k)), bell, k)
    img.paste(mark, (px(12, k), px(10, k)), mark)
    line = hairline(k)
    d.line([0, header, w, header], fill=(20, 70, 126), width=line)
    # The snooze band: a faint line above it.
    d.line([px(14, k), h - px(37, k), w - px(14, k), h - px(37, k)], fill=(232, 219, 190), width=line)
    d.rectangle([0, 0, w - 1, h - 1], outline=(27, 88, 152), width=line)
    img.save(out("timers", scaled_name("reminder_background.bmp", suffix)))


def main():
    if not os.path.exists(FONT_FILE):
        sys.exit("draw-images: the font " + FONT_FILE + " is missing (package fonts-wqy-microhei)")
    for k, suffix in SCALES:
        draw_skin(k, suffix)
        draw_background(k, suffix)
        draw_tab(False, k, suffix)
        draw_tab(True, k, suffix)
        draw_close(k, suffix)
        draw_settings(k, suffix)
        draw_page_button("add.png", "添加", (58, 167, 109), "plus", k, suffix)
        draw_page_button("edit.png", "修改", (59, 130, 196), "pencil", k, suffix)
        draw_page_button("delete.png", "删除", (217, 83, 79), "bin", k, suffix)
        draw_page_background(k, suffix)
        draw_reminder_background(k, suffix)
    draw_program_icon()
    draw_category_icon()


if __name__ == "__main__":
    main()
