#!/usr/bin/env python3
"""Remakes the game's sample pictures under data/assets/surfaces, the game
cursor's under data/assets/cursors, the widgets' under data/assets/buttons,
the dialog contents' under data/assets/dialog/specializations and the
portraits under data/assets/images; the pipes' and the jigsaw's sample boards.

Needs Pillow (Debian: python3-pil); CI uses the committed files. Backgrounds
are flat or banded colours so that they stay small; objects are simple
shapes on a transparent ground.
"""
import os

from PIL import Image, ImageDraw

SURFACES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "assets", "surfaces")


def save(surface, name, image):
    folder = os.path.join(SURFACES, surface, "images")
    os.makedirs(folder, exist_ok=True)
    image.save(os.path.join(folder, name), optimize=True)


CURSORS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "assets", "cursors")


def save_cursor(name, image):
    os.makedirs(CURSORS, exist_ok=True)
    image.save(os.path.join(CURSORS, name), optimize=True)


ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "assets")


def save_asset(folder, name, image):
    path = os.path.join(ASSETS, folder)
    os.makedirs(path, exist_ok=True)
    image.save(os.path.join(path, name), optimize=True)


def flat(width, height, colour):
    return Image.new("RGB", (width, height), colour)


BUTTONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "assets", "buttons")


def save_button(name, image):
    os.makedirs(BUTTONS, exist_ok=True)
    image.save(os.path.join(BUTTONS, name), optimize=True)


def banded(width, height, top, bottom, bands):
    """Horizontal bands stepping from the top colour to the bottom one."""
    image = Image.new("RGB", (width, height))
    draw = ImageDraw.Draw(image)
    for band in range(bands):
        t = band / max(1, bands - 1)
        colour = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
        draw.rectangle([0, height * band // bands, width, height * (band + 1) // bands], fill=colour)
    return image


def shape(width, height, draw_shape):
    image = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    draw_shape(ImageDraw.Draw(image))
    return image


def hall():
    save("sample_hall", "hall_background.png", banded(1024, 768, (40, 30, 60), (90, 70, 50), 8))
    save("sample_hall", "hall_lamp.png", shape(96, 160, lambda d: (
        d.rectangle([40, 60, 56, 160], fill=(70, 60, 50, 255)),
        d.polygon([(8, 64), (88, 64), (64, 0), (32, 0)], fill=(230, 200, 120, 255)))))
    save("sample_hall", "hall_door_shore.png", shape(80, 120, lambda d: d.rounded_rectangle(
        [0, 0, 79, 119], 10, fill=(60, 110, 160, 255))))
    save("sample_hall", "hall_glow.png", shape(160, 160, lambda d: d.ellipse([0, 0, 159, 159], fill=(255, 230, 150, 96))))


# Distinct colours of the shore's six shells.
SHELLS = [(240, 80, 80), (250, 170, 40), (240, 240, 70), (90, 220, 90), (70, 200, 240), (190, 110, 240)]


def strip(width, height, base, mark, step):
    """A strip that wraps: marks at a fixed step, so it repeats seamlessly."""
    image = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rectangle([0, height // 3, width - 1, height - 1], fill=base + (255,))
    for x in range(0, width, step):
        draw.polygon([(x, height // 3), (x + step // 2, 0), (x + step - 1, height // 3)], fill=mark + (255,))
    return image


def shore():
    save("sample_shore", "shore_sky.png", banded(1024, 768, (120, 170, 220), (230, 210, 160), 8))
    save("sample_shore", "shore_far.png", strip(1024, 200, (70, 110, 150), (50, 80, 120), 256))
    save("sample_shore", "shore_near.png", strip(1024, 160, (200, 180, 120), (170, 150, 90), 128))
    save("sample_shore", "shore_front.png", strip(1024, 80, (60, 120, 60), (40, 90, 40), 64))
    for index, colour in enumerate(SHELLS, 1):
        save("sample_shore", "shore_shell%d.png" % index, shape(64, 64, lambda d, c=colour: (
            d.pieslice([0, 0, 63, 63], 180, 360, fill=c + (255,)),
            d.rectangle([8, 32, 55, 40], fill=c + (255,)))))
    save("sample_shore", "shore_buoy.png", shape(48, 48, lambda d: d.ellipse([0, 0, 47, 47], fill=(230, 40, 40, 255))))
    save("sample_shore", "shore_boat.png", shape(120, 60, lambda d: d.polygon(
        [(0, 20), (119, 20), (100, 59), (20, 59)], fill=(120, 70, 30, 255))))
    save("sample_shore", "shore_door_hall.png", shape(80, 120, lambda d: d.rounded_rectangle(
        [0, 0, 79, 119], 10, fill=(90, 60, 40, 255))))


def room():
    save("sample_room", "room_background.png", banded(1024, 768, (60, 80, 70), (110, 90, 60), 6))
    save("sample_room", "room_chest.png", shape(160, 120, lambda d: (
        d.rectangle([0, 30, 159, 119], fill=(120, 70, 30, 255)),
        d.rectangle([0, 0, 159, 30], fill=(150, 90, 40, 255)),
        d.rectangle([70, 40, 90, 60], fill=(220, 190, 60, 255)))))
    save("sample_room", "room_vase.png", shape(80, 140, lambda d: (
        d.ellipse([0, 40, 79, 139], fill=(60, 90, 160, 255)),
        d.rectangle([25, 0, 55, 50], fill=(60, 90, 160, 255)))))
    # The two further objects of the room's search.
    save("sample_room", "room_key.png", shape(96, 40, lambda d: (
        d.ellipse([0, 0, 39, 39], fill=(210, 180, 60, 255)),
        d.ellipse([12, 12, 27, 27], fill=(0, 0, 0, 0)),
        d.rectangle([36, 16, 95, 23], fill=(210, 180, 60, 255)),
        d.rectangle([70, 23, 77, 35], fill=(210, 180, 60, 255)),
        d.rectangle([84, 23, 91, 35], fill=(210, 180, 60, 255)))))
    save("sample_room", "room_clock.png", shape(100, 100, lambda d: (
        d.ellipse([0, 0, 99, 99], fill=(230, 220, 200, 255), outline=(80, 50, 20, 255), width=6),
        d.line([50, 50, 50, 18], fill=(20, 20, 20, 255), width=5),
        d.line([50, 50, 74, 58], fill=(20, 20, 20, 255), width=4))))


def world_map():
    # The map: sea, two islands and a dotted route between them.
    image = banded(1024, 768, (40, 90, 140), (20, 60, 110), 6)
    draw = ImageDraw.Draw(image)
    draw.ellipse([150, 180, 450, 420], fill=(190, 170, 110))
    draw.ellipse([560, 330, 900, 600], fill=(170, 160, 100))
    for x in range(440, 600, 24):
        draw.ellipse([x, 330 + (x - 440) // 4, x + 10, 340 + (x - 440) // 4], fill=(120, 40, 30))
    save("map", "map_background.png", image)


def zoom():
    image = banded(600, 400, (150, 90, 40), (90, 50, 20), 4)
    ImageDraw.Draw(image).rectangle([260, 160, 340, 240], fill=(220, 190, 60))
    save("sample_zoom", "zoom_closeup.png", image)
    # The close-up's backdrop, shown while the close-up's own picture fades.
    save("sample_zoom", "zoom_background.png", banded(600, 400, (40, 30, 20), (20, 15, 10), 2))


# The frame's gold and its darker corners; the render checks look for them.
FRAME_GOLD = (200, 170, 90, 255)
FRAME_CORNER = (150, 110, 50, 255)


def border():
    """The frame around close-ups and dialogs: 24 x 24 corners and edge tiles,
    the Close button's three states, the header plate and the skip panels."""
    for name in ("topleft", "topright", "bottomright", "bottomleft"):
        save("border", "border_%s.png" % name, shape(24, 24, lambda d: (
            d.rectangle([0, 0, 23, 23], fill=FRAME_CORNER),
            d.rectangle([6, 6, 17, 17], fill=FRAME_GOLD))))
    save("border", "border_top.png", shape(24, 24, lambda d: (
        d.rectangle([0, 0, 23, 23], fill=FRAME_GOLD), d.line([0, 11, 23, 11], fill=FRAME_CORNER, width=2))))
    save("border", "border_bottom.png", shape(24, 24, lambda d: (
        d.rectangle([0, 0, 23, 23], fill=FRAME_GOLD), d.line([0, 11, 23, 11], fill=FRAME_CORNER, width=2))))
    save("border", "border_left.png", shape(24, 24, lambda d: (
        d.rectangle([0, 0, 23, 23], fill=FRAME_GOLD), d.line([11, 0, 11, 23], fill=FRAME_CORNER, width=2))))
    save("border", "border_right.png", shape(24, 24, lambda d: (
        d.rectangle([0, 0, 23, 23], fill=FRAME_GOLD), d.line([11, 0, 11, 23], fill=FRAME_CORNER, width=2))))
    for name, colour in (("close", (90, 60, 30, 255)), ("closehover", (130, 95, 45, 255)),
                         ("closecl", (60, 40, 20, 255))):
        save("border", "border_button%s.png" % name, shape(96, 32, lambda d, c=colour: (
            d.rounded_rectangle([0, 0, 95, 31], 8, fill=c, outline=FRAME_GOLD, width=2))))
    save("border", "border_header.png", shape(220, 36, lambda d: (
        d.rounded_rectangle([0, 0, 219, 35], 10, fill=(70, 50, 30, 255), outline=FRAME_GOLD, width=2))))
    save("border", "border_skippanel.png", shape(140, 32, lambda d: (
        d.rounded_rectangle([0, 0, 139, 31], 8, fill=(50, 60, 80, 255), outline=FRAME_GOLD, width=2))))
    save("border", "border_statuspanel.png", shape(200, 28, lambda d: (
        d.rounded_rectangle([0, 0, 199, 27], 8, fill=(40, 45, 60, 255), outline=FRAME_CORNER, width=2))))


def dialogue():
    # Dims what lies behind a dialog.
    save("dialogue", "dialog_dim.png", Image.new("RGBA", (16, 16), (0, 0, 0, 160)))


def buttons():
    """The check box's four states and the slider's rail and knob."""
    for name, fill, mark in (("checkup", (220, 210, 180, 255), None), ("checkover", (250, 240, 200, 255), None),
                             ("checkdown", (220, 210, 180, 255), (40, 110, 40, 255)),
                             ("checkdownover", (250, 240, 200, 255), (40, 140, 40, 255))):
        save_button(name + ".png", shape(24, 24, lambda d, f=fill, m=mark: (
            d.rectangle([0, 0, 23, 23], fill=f, outline=(60, 40, 20, 255), width=2),
            m and d.line([5, 12, 10, 18, 19, 5], fill=m, width=3))))
    save_button("rail_left.png", shape(12, 16, lambda d: d.rounded_rectangle([0, 4, 15, 11], 3, fill=(90, 70, 40, 255))))
    save_button("rail_middle.png", shape(16, 16, lambda d: d.rectangle([0, 4, 15, 11], fill=(90, 70, 40, 255))))
    save_button("rail_right.png", shape(12, 16, lambda d: d.rounded_rectangle([-4, 4, 11, 11], 3, fill=(90, 70, 40, 255))))
    save_button("slider_normal.png", shape(16, 24, lambda d: d.rounded_rectangle([0, 0, 15, 23], 4, fill=(200, 170, 90, 255))))
    save_button("slider_roll.png", shape(16, 24, lambda d: d.rounded_rectangle([0, 0, 15, 23], 4, fill=(240, 210, 120, 255))))


def menu():
    image = banded(1024, 768, (20, 30, 70), (10, 10, 30), 8)
    draw = ImageDraw.Draw(image)
    draw.rectangle([312, 200, 711, 260], fill=(200, 170, 90))
    draw.rectangle([362, 330, 661, 380], outline=(200, 170, 90), width=4)
    save("menu", "menu_background.png", image)
    # Each of the menu's buttons in its three states: normal, pressed, pointed at.
    for name in MENU_BUTTONS:
        for state, fill, text in (("na", (120, 90, 40), (250, 240, 210)), ("cl", (80, 60, 30), (200, 190, 160)),
                                  ("mo", (170, 130, 60), (255, 255, 255))):
            save("menu", "menu_button_%s%s.png" % (name, state), labelled(240, 48, fill, text, name.upper()))
    for state, fill in (("na", (60, 110, 60)), ("cl", (40, 80, 40)), ("mo", (90, 150, 90))):
        save("menu", "menu_button_content%s.png" % state, labelled(120, 48, fill, (250, 240, 210), "BONUS"))
    save("menu", "menu_button_contentbg.png", shape(136, 64, lambda d: d.rounded_rectangle(
        [0, 0, 135, 63], 8, fill=(30, 40, 30, 255))))
    # A region only gives its rectangle.
    save("menu", "menu_region.png", Image.new("RGBA", (300, 40), (0, 0, 0, 0)))


MENU_BUTTONS = ("play", "options", "scores", "rules", "quit")


def labelled(width, height, fill, text_colour, label):
    """A rounded button face with its label in the middle."""
    image = shape(width, height, lambda d: d.rounded_rectangle([0, 0, width - 1, height - 1], 8, fill=fill + (255,),
                                                                 outline=(230, 200, 120, 255), width=2))
    draw = ImageDraw.Draw(image)
    left, top, right, bottom = draw.textbbox((0, 0), label)
    draw.text(((width - (right - left)) // 2, (height - (bottom - top)) // 2), label, fill=text_colour)
    return image


def cutscene():
    """The opening scene: a dusk sky over the sea with a lone light."""
    image = banded(1024, 768, (30, 20, 60), (200, 120, 60), 12)
    draw = ImageDraw.Draw(image)
    draw.rectangle([0, 560, 1023, 767], fill=(20, 40, 70))
    draw.ellipse([700, 420, 740, 460], fill=(255, 230, 150))
    save("cutscene1", "cutscene_background.png", image)


DIALOG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "assets", "dialog")


def profiles():
    """The profiles dialog's background: its top, one middle piece per four
    rows, and its bottom."""
    os.makedirs(DIALOG, exist_ok=True)
    fill, edge = (60, 45, 30, 255), (200, 170, 90, 255)
    pieces = (("profiles_top.png", 60, [0, 0, 399, 80]), ("profiles_middle.png", 144, [0, -10, 399, 154]),
              ("profiles_bottom.png", 160, [0, -20, 399, 159]))
    for name, height, box in pieces:
        shape(400, height, lambda d, b=box: (d.rounded_rectangle(b, 12, fill=fill, outline=edge, width=4))).save(
            os.path.join(DIALOG, name), optimize=True)


def pause():
    """The pause table, its region and the four buttons' faces."""
    save("pause", "pause_table.png", shape(400, 320, lambda d: d.rounded_rectangle(
        [0, 0, 399, 319], 16, fill=(70, 50, 30, 255), outline=(200, 170, 90, 255), width=4)))
    save("pause", "pause_region.png", Image.new("RGBA", (440, 360), (0, 0, 0, 0)))
    for state, fill in (("", (120, 90, 40)), ("cl", (80, 60, 30)), ("mo", (170, 130, 60))):
        save("pause", "pause_button%s.png" % state, shape(200, 44, lambda d, f=fill: d.rounded_rectangle(
            [0, 0, 199, 43], 8, fill=f + (255,), outline=(230, 200, 120, 255), width=2)))


def hud():
    """The HUD over the screen: the strip along the bottom, its counters'
    backgrounds, the coin slots and gold coins, the hint meter and its mask,
    the buttons in their normal, pressed ("cl") and hover ("mo") colours, the
    status bar and the tooltip dot."""
    image = banded(1024, 85, (30, 30, 40), (10, 10, 20), 2)
    ImageDraw.Draw(image).rectangle([0, 0, 1023, 3], fill=(200, 170, 90))
    save("hud", "hud_strip.png", image)
    for name, size, colour in (
            ("advcontainer.png", (420, 85), (128, 128, 128)),
            ("inventorybcg.png", (420, 14), (70, 60, 50)),
            ("middletxt.png", (260, 64), (50, 50, 70)),
            ("scorebcg.png", (140, 36), (40, 120, 200)),
            ("timebcg.png", (90, 36), (200, 80, 40)),
            ("hintbgshade.png", (66, 74), (60, 160, 90)),
            ("hintmask.png", (66, 8), (240, 240, 120)),
            ("hintbg.png", (100, 40), (90, 70, 40)),
            ("coinslot.png", (26, 26), (60, 50, 30)),
            ("statusbar.png", (500, 36), (30, 30, 30)),
            ("tooltipdot.png", (8, 8), (255, 255, 255))):
        save("hud", name, flat(size[0], size[1], colour))
    save("hud", "gem.png", shape(24, 24, lambda d: d.polygon([(12, 0), (23, 12), (12, 23), (0, 12)], fill=(220, 40, 200, 255))))
    save("hud", "goldcoin.png", shape(26, 26, lambda d: d.ellipse([0, 0, 25, 25], fill=(250, 200, 40, 255))))
    for button, size, colour in (("pause", (48, 48), (150, 150, 150)), ("map", (48, 48), (40, 140, 140)),
                                 ("diary", (48, 48), (140, 90, 40)), ("diaryopened", (48, 48), (190, 130, 60)),
                                 ("hint", (50, 22), (230, 230, 80)), ("reset", (44, 44), (160, 60, 60)),
                                 ("skip", (44, 44), (60, 60, 160))):
        states = {"cl": 0.6, "mo": 1.3} if button == "diaryopened" else {"": 1.0, "cl": 0.6, "mo": 1.3}
        for suffix, factor in states.items():
            save("hud", "%s%s.png" % (button, suffix),
                 flat(size[0], size[1], tuple(min(255, int(c * factor)) for c in colour)))
    save("hud", "hintdisabled.png", flat(50, 22, (100, 100, 100)))


def cursors():
    # The arrow's tip is its hotspot, the top-left corner.
    save_cursor("arrow.png", shape(32, 32, lambda d: (
        d.polygon([(0, 0), (0, 26), (7, 20), (12, 31), (17, 29), (12, 18), (21, 18)], fill=(20, 20, 20, 255)),
        d.polygon([(2, 4), (2, 21), (7, 16), (12, 27), (14, 26), (10, 16), (16, 16)], fill=(250, 240, 210, 255)))))
    # The hand points with its fingertip at the middle of the top edge.
    save_cursor("hand.png", shape(32, 32, lambda d: (
        d.rounded_rectangle([12, 0, 19, 18], 3, fill=(250, 220, 180, 255), outline=(60, 40, 20, 255)),
        d.rounded_rectangle([6, 14, 27, 31], 5, fill=(250, 220, 180, 255), outline=(60, 40, 20, 255)))))
    # The look secondary: a small eye.
    save_cursor("look.png", shape(16, 16, lambda d: (
        d.ellipse([0, 3, 15, 12], fill=(255, 255, 255, 255), outline=(30, 30, 30, 255)),
        d.ellipse([5, 4, 10, 11], fill=(40, 90, 160, 255)))))


# The question dialogs: a panel, the question's region and the two buttons in
# their normal, hover ("mo") and pressed ("cl") colours; one panel colour per folder.
CONFIRMATIONS = {
    "common_exit": (50, 80, 130),
    "jewel_exit": (90, 60, 130),
    "game_reset": (130, 90, 40),
    "scrolling_exit": (40, 110, 110),
}
YES_COLOURS = {"": (40, 160, 60), "mo": (90, 210, 110), "cl": (20, 100, 40)}
NO_COLOURS = {"": (170, 50, 50), "mo": (220, 100, 100), "cl": (110, 30, 30)}


def confirmations():
    for folder, panel in CONFIRMATIONS.items():
        where = "dialog/specializations/%s/images" % folder
        save_asset(where, "panel.png", flat(400, 220, panel))
        save_asset(where, "region.png", flat(360, 100, (128, 128, 128)))
        for suffix, colour in YES_COLOURS.items():
            save_asset(where, "yesbutton%s.png" % suffix, flat(140, 50, colour))
        for suffix, colour in NO_COLOURS.items():
            save_asset(where, "nobutton%s.png" % suffix, flat(140, 50, colour))


def text_windows():
    """The info and text windows: only the panel shows; the regions are measured."""
    for folder, width, text_width, panel in (("info", 436, 300, (70, 70, 100)), ("textual", 500, 460, (60, 100, 70))):
        where = "dialog/specializations/%s/images" % folder
        save_asset(where, "panel.png", flat(width, 50, panel))
        save_asset(where, "bg.png", flat(width, 60, (128, 128, 128)))
        save_asset(where, "caption.png", flat(text_width, 30, (128, 128, 128)))
        save_asset(where, "textarea.png", flat(text_width, 24, (128, 128, 128)))


# The info window's portraits, one flat colour each.
PORTRAITS = {
    "notebook.png": (200, 60, 160),
    "emma_orig.png": (60, 120, 200),
    "emma_happy.png": (240, 200, 40),
    "emma_sad.png": (40, 60, 140),
    "emma_normal.png": (120, 160, 120),
    "emma_worried.png": (160, 110, 60),
    "emma_thinking.png": (110, 80, 160),
    "emma_angry.png": (200, 40, 40),
}


def portraits():
    for name, colour in PORTRAITS.items():
        save_asset("images", name, flat(96, 96, colour))


# The pipes board: 48-pixel cells, pipes drawn as thick strokes. Every
# template shows its rotation 0: the corner joins the top and the right
# side, the straight piece the left and the right; the big corner the top
# of its top-left cell and the right of its bottom-right one; the first
# curve the left of the top-left cell and the right of the bottom-right one,
# the second the top of the top-left and the bottom of the bottom-right.
PIPE_CELL = 48
PIPE_COLOURS = [(184, 115, 51), (150, 150, 160), (90, 140, 190), (120, 170, 90), (200, 170, 60), (170, 90, 150)]


def stroke(points, size, colour, width=16):
    """A thick pipe along the points, stamped as discs with a darker rim."""
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    rim = tuple(max(0, c - 70) for c in colour)
    for radius, fill in ((width // 2 + 2, rim), (width // 2, colour)):
        for x, y in points:
            draw.ellipse([x - radius, y - radius, x + radius, y + radius], fill=fill)
    return image


def arc(cx, cy, r, start, end, steps=60):
    import math
    return [(cx + r * math.cos(math.radians(start + (end - start) * k / steps)),
             cy + r * math.sin(math.radians(start + (end - start) * k / steps))) for k in range(steps + 1)]


def line(a, b, steps=40):
    return [(a[0] + (b[0] - a[0]) * k / steps, a[1] + (b[1] - a[1]) * k / steps) for k in range(steps + 1)]


def bezier(p0, p1, p2, p3, steps=80):
    out = []
    for k in range(steps + 1):
        t = k / steps
        u = 1 - t
        out.append(tuple(u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d
                         for a, b, c, d in zip(p0, p1, p2, p3)))
    return out


def pipes():
    c = PIPE_CELL
    shapes = {
        # Quarter circle round the top-right corner: top middle to right middle.
        "corner": (c, arc(c, 0, c // 2, 90, 180), 4),
        "straight": (c, line((0, c // 2), (c, c // 2)), 6),
        "bigcorner": (2 * c, arc(2 * c, 0, 3 * c // 2, 90, 180), 2),
        "scurve1": (2 * c, bezier((0, c // 2), (c, c // 2), (c, 3 * c // 2), (2 * c, 3 * c // 2)), 0),
        "scurve2": (2 * c, bezier((c // 2, 0), (c // 2, c), (3 * c // 2, c), (3 * c // 2, 2 * c)), 0),
    }
    for word, (size, points, variants) in shapes.items():
        if variants == 0:
            save("pipes_sample", "pipe_%s.png" % word, stroke(points, size, PIPE_COLOURS[0]))
        for v in range(1, variants + 1):
            save("pipes_sample", "pipe_%s%d.png" % (word, v), stroke(points, size, PIPE_COLOURS[v - 1]))
    # The board: a dark ground with the 10 x 7 grid, the inlet and the valve.
    background = banded(1024, 768, (30, 40, 50), (15, 20, 30), 8)
    draw = ImageDraw.Draw(background)
    left, top = 280 - c // 2, 160 - c // 2
    for i in range(11):
        draw.line([left + i * c, top, left + i * c, top + 7 * c], fill=(60, 75, 90), width=1)
    for j in range(8):
        draw.line([left, top + j * c, left + 10 * c, top + j * c], fill=(60, 75, 90), width=1)
    draw.rectangle([left - 40, 160 + 3 * c - 12, left, 160 + 3 * c + 12], fill=(184, 115, 51))
    save("pipes_sample", "pipes_background.png", background)
    valve = shape(96, 96, lambda d: (d.ellipse([8, 8, 88, 88], outline=(200, 40, 40), width=10),
                                     d.line([48, 8, 48, 88], fill=(200, 40, 40), width=8),
                                     d.line([8, 48, 88, 48], fill=(200, 40, 40), width=8)))
    save("pipes_sample", "pipes_valve.png", valve)
    save("pipes_sample", "pipes_valveregion.png", flat(96, 96, (128, 128, 128)))


# The jigsaw: a 480 x 320 picture of bands and rings cut 3 x 2 into
# 160-pixel parts, their slots outlined on the board.
def jigsaw_picture():
    picture = banded(480, 320, (230, 190, 80), (60, 90, 170), 10)
    draw = ImageDraw.Draw(picture)
    for r, colour in ((150, (200, 60, 60)), (110, (240, 240, 240)), (70, (40, 140, 80)), (30, (20, 20, 20))):
        draw.ellipse([240 - r, 160 - r, 240 + r, 160 + r], outline=colour, width=12)
    return picture


def jigsaw():
    picture = jigsaw_picture()
    for k in range(6):
        col, row = k % 3, k // 3
        part = picture.crop((col * 160, row * 160, col * 160 + 160, row * 160 + 160)).convert("RGBA")
        ImageDraw.Draw(part).rectangle([0, 0, 159, 159], outline=(20, 20, 20, 255), width=2)
        save("jigsaw_sample", "part%d.png" % (k + 1), part)
    save("jigsaw_sample", "slot.png", shape(160, 160, lambda d: d.rectangle([0, 0, 159, 159],
                                                                          outline=(255, 255, 255, 90), width=2)))
    save("jigsaw_sample", "platecompleted.png", picture)
    save("jigsaw_sample", "jigsaw_background.png", banded(1024, 768, (50, 40, 35), (25, 20, 18), 8))
    save("jigsaw_sample", "layer.png", flat(4, 4, (0, 0, 0)))


if __name__ == "__main__":
    hall()
    shore()
    room()
    world_map()
    zoom()
    menu()
    pause()
    profiles()
    cutscene()
    hud()
    cursors()
    confirmations()
    text_windows()
    portraits()
    border()
    dialogue()
    buttons()
    pipes()
    jigsaw()
