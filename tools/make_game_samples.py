#!/usr/bin/env python3
"""Remakes the game's sample pictures under data/assets/surfaces, the game
cursor's under data/assets/cursors, the widgets' under data/assets/buttons,
the scripted dialogs' panel, buttons and name field and the players
window's background under data/assets/dialog,
the dialog contents' under data/assets/dialog/specializations, the
portraits under data/assets/images, the inventory icons under
data/assets/icons/images and the jewel pictures under data/assets/icons/jewels.
the dialog contents' under data/assets/dialog/specializations and the
portraits under data/assets/images; the pipes' and the jigsaw's sample boards.

Needs Pillow (Debian: python3-pil); CI uses the committed files. Backgrounds
are flat or banded colours so that they stay small; objects are simple
shapes on a transparent ground.
"""
import os
import shutil

from PIL import Image, ImageDraw, ImageFont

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
    # The low door down to the shore: a wave in its window.
    save("sample_hall", "hall_door_shore.png", arched_door(80, 120, (60, 110, 160), (220, 190, 80), "wave"))
    save("sample_hall", "hall_glow.png", shape(160, 160, lambda d: d.ellipse([0, 0, 159, 159], fill=(255, 230, 150, 96))))
    # The doors to the room and to the map, a cabinet that opens the close-up, the lever on its
    # rail, the vase whole and broken, and the painting.
    save("sample_hall", "hall_door.png", door(120, 220, (100, 60, 40), (190, 160, 70)))
    save("sample_hall", "hall_cabinet.png", shape(120, 100, lambda d: (
        d.rectangle([0, 0, 119, 99], fill=(110, 80, 50, 255), outline=(60, 40, 20, 255), width=4),
        d.line([60, 4, 60, 95], fill=(60, 40, 20, 255), width=3),
        d.ellipse([48, 44, 56, 52], fill=(220, 190, 60, 255)),
        d.ellipse([64, 44, 72, 52], fill=(220, 190, 60, 255)))))
    save("sample_hall", "hall_lever.png", shape(40, 80, lambda d: (
        d.rectangle([16, 20, 23, 79], fill=(150, 150, 160, 255)),
        d.ellipse([4, 0, 35, 31], fill=(180, 40, 40, 255)))))
    save("sample_hall", "hall_vase.png", shape(60, 100, lambda d: (
        d.ellipse([0, 30, 59, 99], fill=(170, 60, 120, 255)),
        d.rectangle([20, 0, 40, 40], fill=(170, 60, 120, 255)))))
    save("sample_hall", "hall_vase_broken.png", shape(60, 100, lambda d: (
        d.polygon([(0, 99), (10, 70), (25, 85), (30, 99)], fill=(170, 60, 120, 255)),
        d.polygon([(32, 99), (40, 75), (59, 90), (59, 99)], fill=(170, 60, 120, 255)))))
    # The painting: the harbour at night, the moon, the lighthouse's lantern lit over the pier.
    save("sample_hall", "hall_painting.png", shape(140, 100, lambda d: (
        d.rectangle([0, 0, 139, 99], fill=(160, 120, 50, 255)),
        d.rectangle([10, 10, 129, 89], fill=(20, 28, 60, 255)),
        [d.point((x, y), fill=(230, 230, 200, 255)) for x, y in ((20, 18), (44, 26), (58, 15), (86, 22), (70, 34))],
        d.ellipse([98, 16, 114, 32], fill=(240, 235, 190, 255)),
        d.rectangle([10, 64, 129, 89], fill=(25, 55, 80, 255)),
        [d.line([x, y, x + 10, y], fill=(70, 110, 140, 255)) for x, y in ((16, 72), (40, 80), (90, 76), (108, 84))],
        d.rectangle([22, 60, 70, 64], fill=(70, 50, 35, 255)),
        [d.rectangle([x, 64, x + 2, 74], fill=(70, 50, 35, 255)) for x in (26, 46, 66)],
        d.polygon([(28, 60), (38, 60), (36, 34), (30, 34)], fill=(220, 220, 210, 255)),
        d.rectangle([30, 38, 36, 41], fill=(170, 50, 50, 255)),
        d.rectangle([30, 48, 36, 51], fill=(170, 50, 50, 255)),
        d.rectangle([29, 27, 37, 33], fill=(250, 210, 90, 255)),
        d.polygon([(37, 28), (60, 22), (60, 38), (37, 32)], fill=(250, 220, 120, 255)),
        d.rectangle([31, 64, 35, 86], fill=(200, 170, 80, 255)),
        d.polygon([(84, 70), (112, 70), (106, 77), (90, 77)], fill=(50, 35, 25, 255)),
        d.line([98, 70, 98, 56], fill=(50, 35, 25, 255), width=2))))


def door(width, height, wood, handle):
    """A door with its frame and a round handle on the right."""
    return shape(width, height, lambda d: (
        d.rectangle([0, 0, width - 1, height - 1], fill=(60, 40, 25, 255)),
        d.rectangle([10, 10, width - 11, height - 1], fill=wood + (255,)),
        d.ellipse([width - 34, height // 2 - 8, width - 18, height // 2 + 8], fill=handle + (255,))))


def arched_door(width, height, wood, handle, sign):
    """A small arched door in its frame: planks, a round handle and a window
    that shows where it leads ("wave", "lamp" or "shell")."""
    frame = (60, 40, 25, 255)
    dark = tuple(max(0, c - 35) for c in wood) + (255,)
    r = width // 2

    def paint(d):
        d.pieslice([0, 0, width - 1, width - 1], 180, 360, fill=frame)
        d.rectangle([0, r, width - 1, height - 1], fill=frame)
        d.pieslice([6, 6, width - 7, width - 7], 180, 360, fill=wood + (255,))
        d.rectangle([6, r, width - 7, height - 1], fill=wood + (255,))
        for x in range(6 + (width - 12) // 4, width - 7, (width - 12) // 4):
            d.line([x, 10, x, height - 1], fill=dark, width=2)
        # The window.
        cx, cy, wr = r, r - 2, 13
        d.ellipse([cx - wr - 3, cy - wr - 3, cx + wr + 3, cy + wr + 3], fill=frame)
        d.ellipse([cx - wr, cy - wr, cx + wr, cy + wr], fill=(200, 225, 240, 255))
        if sign == "wave":
            d.chord([cx - wr, cy - wr, cx + wr, cy + wr], 0, 180, fill=(50, 110, 170, 255))
            for x in (cx - 10, cx, cx + 10):
                d.arc([x - 5, cy - 4, x + 5, cy + 6], 180, 360, fill=(250, 250, 250, 255), width=2)
        elif sign == "lamp":
            d.polygon([(cx - 7, cy + 1), (cx + 7, cy + 1), (cx + 4, cy - 8), (cx - 4, cy - 8)], fill=(240, 200, 90, 255))
            d.rectangle([cx - 1, cy + 1, cx + 1, cy + 9], fill=(80, 60, 40, 255))
        else:
            d.pieslice([cx - 10, cy - 8, cx + 10, cy + 12], 180, 360, fill=(240, 150, 150, 255))
            for x in (cx - 5, cx, cx + 5):
                d.line([cx, cy + 2, x, cy - 6], fill=(200, 100, 100, 255), width=1)
        hy = height * 2 // 3
        d.ellipse([width - 22, hy - 6, width - 10, hy + 6], fill=handle + (255,))
    return shape(width, height, paint)


def scallop(size, colour):
    """A scallop shell lying on the sand: a ribbed fan over its hinge."""
    import math
    rim = tuple(max(0, c - 80) for c in colour) + (255,)
    cx, cy, r = size // 2, size - 10, size * 13 // 16

    def paint(d):
        d.pieslice([cx - r, cy - r, cx + r, cy + r], 235, 305, fill=colour + (255,), outline=rim, width=2)
        for angle in range(241, 302, 8):
            a = math.radians(angle)
            d.line([cx, cy, cx + r * math.cos(a), cy + r * math.sin(a)], fill=rim, width=2)
        d.polygon([(cx - 12, cy + 6), (cx + 12, cy + 6), (cx + 6, cy - 4), (cx - 6, cy - 4)], fill=colour + (255,),
                  outline=rim)
    return shape(size, size, paint)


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
        save("sample_shore", "shore_shell%d.png" % index, scallop(64, colour))
    save("sample_shore", "shore_buoy.png", shape(48, 48, lambda d: d.ellipse([0, 0, 47, 47], fill=(230, 40, 40, 255))))
    save("sample_shore", "shore_boat.png", shape(120, 60, lambda d: d.polygon(
        [(0, 20), (119, 20), (100, 59), (20, 59)], fill=(120, 70, 30, 255))))
    # The door back up to the hall: a lamp in its window.
    save("sample_shore", "shore_door_hall.png", arched_door(80, 120, (110, 70, 40), (220, 190, 80), "lamp"))
    # The plaques over the shore's two doors name them, as the pointer cannot there.
    for name, text in (("hall", "The hall"), ("sp", "The drift")):
        save("sample_shore", "shore_plaque_%s.png" % name, labelled(88, 26, (70, 50, 30), (250, 240, 210), text))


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
    # The gem of the search, and the door to the hall.
    save("sample_room", "room_gem.png", shape(48, 48, lambda d: (
        d.polygon([(24, 0), (47, 18), (24, 47), (0, 18)], fill=(40, 170, 90, 255)),
        d.polygon([(24, 6), (38, 18), (24, 18)], fill=(150, 230, 170, 255)))))
    save("sample_room", "room_door.png", door(120, 220, (90, 70, 50), (210, 180, 60)))


def world_map():
    # The map: sea, two islands and a dotted route between them.
    image = banded(1024, 768, (40, 90, 140), (20, 60, 110), 6)
    draw = ImageDraw.Draw(image)
    draw.ellipse([150, 180, 450, 420], fill=(190, 170, 110))
    draw.ellipse([560, 330, 900, 600], fill=(170, 160, 100))
    for x in range(440, 600, 24):
        draw.ellipse([x, 330 + (x - 440) // 4, x + 10, 340 + (x - 440) // 4], fill=(120, 40, 30))
    save("map", "map_background.png", image)
    # The location markers' prototypes: the marker, normal and enlarged, the
    # small icons of a bonus puzzle, a jewel board and a scrolling puzzle in
    # both sizes, the use and jewel-shard icons, and the region a marker
    # stands in.
    save("map", "map_ico.png", shape(48, 48, lambda d: d.ellipse([2, 2, 45, 45], fill=(200, 50, 40, 255),
                                                                   outline=(250, 230, 180, 255), width=3)))
    save("map", "map_icozoom.png", shape(64, 64, lambda d: d.ellipse([2, 2, 61, 61], fill=(230, 80, 50, 255),
                                                                       outline=(255, 240, 200, 255), width=4)))
    for name, colour in (("bp", (80, 160, 220)), ("jb", (220, 60, 200)), ("sp", (90, 200, 90))):
        save("map", "map_ico%s.png" % name, shape(16, 16, lambda d, c=colour: d.rectangle([1, 1, 14, 14], fill=c + (255,))))
        save("map", "map_ico%smo.png" % name, shape(20, 20, lambda d, c=colour: d.rectangle([1, 1, 18, 18], fill=c + (255,))))
    save("map", "map_iconuse.png", shape(20, 20, lambda d: d.ellipse([1, 1, 18, 18], fill=(250, 210, 60, 255))))
    save("map", "map_iconjbshard.png", shape(20, 20, lambda d: d.polygon([(10, 0), (19, 10), (10, 19), (0, 10)],
                                                                          fill=(120, 220, 255, 255))))
    save("map", "map_point.png", Image.new("RGBA", (48, 48), (0, 0, 0, 0)))
    # The door to the notebook: a closed book in the map's corner.
    save("map", "map_notebook.png", shape(80, 60, lambda d: (
        d.rounded_rectangle([0, 0, 79, 59], 6, fill=(110, 60, 30, 255), outline=(230, 200, 120, 255), width=3),
        d.line([12, 4, 12, 55], fill=(230, 200, 120, 255), width=3))))
    # The chapter path in two pieces: dots from the west island to the middle
    # of the strait, and on to the east island.
    for piece in (1, 2):
        save("map", "map_path%i.png" % piece, shape(160, 70, lambda d: [
            d.ellipse([x, 5 + x // 3, x + 10, 15 + x // 3], fill=(250, 220, 120, 255)) for x in range(0, 150, 20)]))
    # The label under a pointed-at marker: a drawer's two ends and its middle,
    # drawn tiled under the location's name.
    for name, box in (("left", [0, 0, 23, 27]), ("right", [-12, 0, 11, 27])):
        save_asset("icons", "map_drawer_%s.png" % name, shape(12, 28, lambda d, b=box: d.rounded_rectangle(
            b, 8, fill=(230, 210, 160, 255), outline=(120, 90, 40, 255), width=2)))
    save_asset("icons", "map_drawer_center.png", shape(16, 28, lambda d: (
        d.rectangle([0, 0, 15, 27], fill=(230, 210, 160, 255)), d.line([0, 1, 15, 1], fill=(120, 90, 40, 255), width=2),
        d.line([0, 26, 15, 26], fill=(120, 90, 40, 255), width=2))))


def hand(size, thumb_left):
    """A hand seen from the front, fingers up, its thumb to one side."""
    k = size / 160.0
    skin, line = (230, 190, 150, 255), (150, 110, 80, 255)
    width = max(2, int(4 * k))

    def box(a, b, c, e):
        return [int(a * k), int(b * k), int(c * k), int(e * k)]

    def paint(d):
        for i in range(4):
            d.rounded_rectangle(box(34 + i * 24, 14 + abs(i - 1.5) * 8, 56 + i * 24, 96), int(10 * k), fill=skin,
                                outline=line, width=width)
        d.rounded_rectangle(box(30, 70, 130, 159), int(24 * k), fill=skin, outline=line, width=width)
        d.rounded_rectangle(box(4, 78, 46, 104), int(12 * k), fill=skin, outline=line, width=width)
    image = shape(size, size, paint)
    return image if thumb_left else image.transpose(Image.FLIP_LEFT_RIGHT)


def notebook():
    """The notebook: an open book, its arrows, index tab and back button in
    their three states, the index arrow, two hands, the default picture, the
    regions, the page-turn sheet, and the pages' pictures."""
    image = banded(1024, 768, (50, 35, 25), (30, 20, 15), 4)
    draw = ImageDraw.Draw(image)
    for left in (80, 524):
        draw.rectangle([left, 60, left + 419, 709], fill=(240, 228, 200), outline=(120, 90, 50), width=3)
    draw.line([512, 60, 512, 709], fill=(120, 90, 50), width=6)
    save("notebook", "notebook_background.png", image)
    for state, fill in (("", (140, 100, 50)), ("cl", (100, 70, 35)), ("mo", (190, 140, 70))):
        save("notebook", "notebook_right%s.png" % state, shape(48, 48, lambda d, f=fill: d.polygon(
            [(4, 4), (44, 24), (4, 44)], fill=f + (255,))))
        save("notebook", "notebook_left%s.png" % state, shape(48, 48, lambda d, f=fill: d.polygon(
            [(44, 4), (4, 24), (44, 44)], fill=f + (255,))))
        save("notebook", "notebook_index%s.png" % state, labelled(64, 40, fill, (250, 240, 210), "INDEX"))
        save("notebook", "notebook_back%s.png" % state, labelled(80, 40, fill, (250, 240, 210), "BACK"))
    save("notebook", "notebook_indexarrow.png", shape(32, 20, lambda d: d.polygon(
        [(0, 10), (20, 0), (20, 6), (31, 6), (31, 14), (20, 14), (20, 19)], fill=(150, 40, 30, 255))))
    # The reader's hands holding the book from below, fingers over its bottom edge: the left one
    # nearer, so larger; the screen shows them at half size.
    for name, size, thumb_left in (("handbig", 160, True), ("handsmall", 100, False)):
        save("notebook", "notebook_%s.png" % name, hand(size, thumb_left))
    save("notebook", "notebook_defaultimage.png", shape(160, 120, lambda d: d.rectangle(
        [0, 0, 159, 119], fill=(200, 190, 170, 255), outline=(120, 90, 50, 255), width=2)))
    save("notebook", "notebook_region.png", Image.new("RGBA", (160, 120), (0, 0, 0, 0)))
    save("notebook", "notebook_sheet.png", shape(420, 650, lambda d: d.rectangle(
        [0, 0, 419, 649], fill=(250, 240, 215, 255), outline=(120, 90, 50, 255), width=3)))
    # The index page's picture and the sample pages' pictures.
    index = banded(200, 150, (90, 140, 170), (60, 110, 90), 5)
    ImageDraw.Draw(index).ellipse([40, 40, 160, 110], fill=(190, 170, 110))
    save_asset(os.path.join("gui", "diary_pages", "images"), "diary_pages_pr_index.png", index)
    # Each page's sketch of its place: the room's chest, key and door; the hall's lamp; the tower.
    ink, light = (60, 35, 20), (250, 230, 160)

    def room(d):
        d.rectangle([112, 30, 145, 105], fill=(110, 70, 45), outline=ink, width=2)
        d.ellipse([136, 64, 142, 70], fill=light)
        d.rectangle([20, 70, 75, 105], fill=(140, 90, 50), outline=ink, width=2)
        d.line([20, 80, 75, 80], fill=ink, width=2)
        d.ellipse([30, 40, 44, 54], outline=light, width=3)
        d.line([44, 47, 72, 47], fill=light, width=3)
        d.line([64, 47, 64, 55], fill=light, width=3)

    def hall(d):
        d.polygon([(55, 45), (105, 45), (92, 15), (68, 15)], fill=light, outline=ink)
        d.rectangle([76, 45, 84, 105], fill=ink)
        d.rectangle([60, 102, 100, 110], fill=ink)

    def tower(d):
        d.polygon([(62, 110), (98, 110), (90, 35), (70, 35)], fill=(230, 225, 215), outline=ink)
        d.rectangle([66, 20, 94, 35], fill=light, outline=ink)
        d.polygon([(62, 20), (98, 20), (80, 6)], fill=(150, 50, 40))
        for y in (55, 80):
            d.rectangle([64 + (y - 35) // 10, y, 96 - (y - 35) // 10, y + 8], fill=(150, 50, 40))

    for page, colour, sketch in ((1, (150, 80, 60), room), (2, (60, 120, 150), hall), (3, (90, 140, 80), tower)):
        picture = banded(160, 120, colour, tuple(c // 2 for c in colour), 4)
        sketch(ImageDraw.Draw(picture))
        save_asset(os.path.join("gui", "notebook_pages", "images"), "page%i.png" % page, picture)


def zoom():
    image = banded(600, 400, (150, 90, 40), (90, 50, 20), 4)
    ImageDraw.Draw(image).rectangle([260, 160, 340, 240], fill=(220, 190, 60))
    save("sample_zoom", "zoom_closeup.png", image)
    # The close-up's backdrop, shown while the close-up's own picture fades.
    save("sample_zoom", "zoom_background.png", banded(600, 400, (40, 30, 20), (20, 15, 10), 2))
    # The socket on the close-up's plate, empty and with the gem set in it.
    save("sample_zoom", "zoom_socket.png", shape(80, 80, lambda d: (
        d.ellipse([8, 8, 71, 71], fill=(50, 40, 30, 255), outline=(120, 100, 60, 255), width=4))))
    save("sample_zoom", "zoom_gem.png", shape(80, 80, lambda d: (
        d.ellipse([8, 8, 71, 71], fill=(50, 40, 30, 255), outline=(120, 100, 60, 255), width=4),
        d.polygon([(40, 14), (64, 32), (40, 66), (16, 32)], fill=(40, 170, 90, 255)))))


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
        # A cross at the right end marks it where no label is shown.
        save("border", "border_button%s.png" % name, shape(96, 32, lambda d, c=colour: (
            d.rounded_rectangle([0, 0, 95, 31], 8, fill=c, outline=FRAME_GOLD, width=2),
            d.line([80, 11, 88, 19], fill=FRAME_GOLD, width=2), d.line([80, 19, 88, 11], fill=FRAME_GOLD, width=2))))
    save("border", "border_header.png", shape(220, 36, lambda d: (
        d.rounded_rectangle([0, 0, 219, 35], 10, fill=(70, 50, 30, 255), outline=FRAME_GOLD, width=2))))
    # The skip panels hang from the frame's bottom middle, where the Close
    # button sits too: their top is clear, the plates start below the button
    # (the Skip label is centred on the whole panel).
    save("border", "border_skippanel.png", shape(140, 100, lambda d: (
        d.rounded_rectangle([0, 32, 139, 67], 8, fill=(50, 60, 80, 255), outline=FRAME_GOLD, width=2))))
    save("border", "border_statuspanel.png", shape(200, 100, lambda d: (
        d.rounded_rectangle([0, 30, 199, 69], 8, fill=(40, 45, 60, 255), outline=FRAME_CORNER, width=2))))


def dialogue():
    # The ground of a dialog's rectangle, under its panels and words: opaque,
    # so that nothing behind (the menu's words) shows through a window's text.
    save("dialogue", "dialog_dim.png", Image.new("RGBA", (16, 16), (12, 14, 22, 255)))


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
    # The banner carries the game's name, high enough that the players window, centred and
    # growing with each player, never reaches it.
    draw.rectangle([312, 60, 711, 120], fill=(200, 170, 90))
    centred_text(draw, (312, 60, 712, 121), "Lantern Works", (40, 28, 12), 36)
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


FONTS = "/usr/share/fonts/truetype/dejavu"


def font(size, bold=True):
    """A system sans font for the pictures' words; Pillow's small bitmap font without it."""
    path = os.path.join(FONTS, "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf")
    return ImageFont.truetype(path, size) if os.path.exists(path) else ImageFont.load_default()


def centred_text(draw, box, text, colour, size, bold=True):
    """The text centred in the box, its size cut down (to 12 at least) until it fits the width."""
    left, top, right, bottom = box
    while True:
        face = font(size, bold)
        l, t, r, b = draw.textbbox((0, 0), text, font=face)
        if r - l <= right - left - 8 or size <= 12:
            break
        size -= 1
    draw.text(((left + right - (r - l)) // 2 - l, (top + bottom - (b - t)) // 2 - t), text, fill=colour, font=face)


def instruction(draw, text, left=112, right=912):
    """A puzzle's one line of what to do, on a dark plate along the top of its screen."""
    draw.rounded_rectangle([left, 20, right, 60], 10, fill=(15, 15, 20), outline=(200, 170, 90), width=2)
    centred_text(draw, (left, 20, right, 60), text, (250, 240, 210), 17, bold=False)


def labelled(width, height, fill, text_colour, label):
    """A rounded button face with its label in the middle."""
    image = shape(width, height, lambda d: d.rounded_rectangle([0, 0, width - 1, height - 1], 8, fill=fill + (255,),
                                                                 outline=(230, 200, 120, 255), width=2))
    centred_text(ImageDraw.Draw(image), (0, 0, width, height), label, text_colour, max(12, min(20, height * 2 // 5)))
    return image


def cutscene():
    """The opening scene: a dusk sky over the sea with a lone light."""
    image = banded(1024, 768, (30, 20, 60), (200, 120, 60), 12)
    draw = ImageDraw.Draw(image)
    draw.rectangle([0, 560, 1023, 767], fill=(20, 40, 70))
    draw.ellipse([700, 420, 740, 460], fill=(255, 230, 150))
    save("cutscene1", "cutscene_background.png", image)


def chapter():
    """The first chapter's title screen: a dark sea under a band of dusk."""
    image = banded(1024, 768, (20, 25, 50), (10, 20, 35), 6)
    draw = ImageDraw.Draw(image)
    draw.rectangle([212, 180, 811, 520], fill=(30, 40, 70))
    save("sample_chapter", "chapter_background.png", image)


def talk():
    """The conversation's backdrop and its two speakers."""
    save("sample_talk", "talk_background.png", banded(600, 400, (70, 50, 40), (40, 30, 25), 3))
    save("sample_talk", "talk_keeper.png", speaker((60, 90, 130), (200, 200, 200), True))
    save("sample_talk", "talk_avatar.png", speaker((150, 90, 60), (110, 70, 40), False))


def speaker(coat, hair, beard):
    """A figure of the talk: head, hair and coat, the keeper bearded."""
    def paint(d):
        d.rounded_rectangle([10, 90, 109, 239], 30, fill=coat + (255,))
        d.ellipse([30, 10, 90, 80], fill=(236, 200, 160, 255), outline=(90, 60, 40, 255), width=2)
        d.chord([26, 4, 94, 50], 180, 360, fill=hair + (255,))
        for x in (48, 72):
            d.ellipse([x - 4, 38, x + 4, 46], fill=(40, 30, 20, 255))
        if beard:
            d.chord([34, 44, 86, 92], 0, 180, fill=hair + (255,))
        d.line([50, 62, 70, 62], fill=(120, 40, 40, 255), width=3)
    return shape(120, 240, paint)


def pick():
    """The shelf with two jars; its regions are invisible."""
    image = banded(600, 400, (90, 70, 50), (60, 45, 30), 3)
    draw = ImageDraw.Draw(image)
    # The shelf board; the two jars are pictures of their own (the oil's goes
    # when it is taken), each with its label: seeds on the left, oil on the right.
    draw.rectangle([40, 284, 560, 296], fill=(50, 35, 20))
    save("sample_pick", "pick_background.png", image)
    for name, body, contents, label in (("seeds", (150, 170, 130), (120, 90, 50), "SEEDS"),
                                        ("oil", (170, 190, 200), (230, 180, 40), "OIL")):
        jar = Image.new("RGBA", (120, 160), (0, 0, 0, 0))
        d = ImageDraw.Draw(jar)
        d.rounded_rectangle([20, 30, 100, 160 - 1], 12, fill=body, outline=(60, 50, 40), width=3)
        d.rectangle([30, 16, 90, 32], fill=(110, 80, 50), outline=(60, 40, 20), width=2)
        d.rounded_rectangle([26, 80, 94, 153], 8, fill=contents)
        d.rectangle([28, 46, 92, 74], fill=(240, 230, 200), outline=(60, 50, 40), width=2)
        centred_text(d, (28, 46, 92, 74), label, (50, 35, 20), 14)
        save("sample_pick", "pick_jar_%s.png" % name, jar)
    save("sample_pick", "pick_region.png", Image.new("RGBA", (120, 160), (0, 0, 0, 0)))
    save("sample_pick", "pick_tooltip_region.png", Image.new("RGBA", (400, 60), (0, 0, 0, 0)))


def balloons():
    """The balloon's pieces: cream edges with a brown rim, and the arrow."""
    cream = (250, 240, 210, 255)
    rim = (120, 90, 50, 255)
    save("balloons", "balloon_top.png", shape(320, 24, lambda d: d.rounded_rectangle([0, 0, 319, 40], 12, fill=cream, outline=rim, width=2)))
    save("balloons", "balloon_bottom.png", shape(320, 24, lambda d: d.rounded_rectangle([0, -17, 319, 23], 12, fill=cream, outline=rim, width=2)))

    def middle(d):
        d.rectangle([0, 0, 319, 15], fill=cream)
        d.line([0, 0, 0, 15], fill=rim, width=2)
        d.line([318, 0, 318, 15], fill=rim, width=2)
    save("balloons", "balloon_middle.png", shape(320, 16, middle))
    save("balloons", "balloon_arrow.png", shape(40, 40, lambda d: d.polygon([(0, 39), (39, 0), (20, 39)], fill=cream, outline=rim)))


# The strategy guide's pages: a title and the hints for the places and puzzles of the sample.
GUIDE_PAGES = (
    ((70, 40, 40), "The room and the hall", (
        "The room: find the five objects of the list.",
        "The key lies in two pieces; one is near the floor.",
        "The key opens the room's door to the hall.",
        "The hall: find the candle, the book and the coin.",
        "The lamp starts a talk.",
        "The cabinet: click the gem in the inventory, then its socket.",
        "Shards: a jewel shard hides in the room, the hall and the cabinet.")),
    ((40, 70, 40), "The signs in the hall", (
        "Pipes: click a pipe to turn it; lead the water to the valve.",
        "Jigsaw: click a piece upright, then drag it to its place.",
        "Tokens: drag a stack out to see its shape; drop it on cells.",
        "Atoms: push the atoms into one row; the map follows.",
        "Pairs: sort the pairs into the drawers.",
        "Lock: its code is on the room's page of the notebook.",
        "Shelf: pick the jar with the oil.")),
    ((40, 40, 70), "The board and the shore", (
        "Board: swap two jewels to match three; their tiles turn gold.",
        "Turn every tile gold before the time runs out.",
        "Jewels buy bonuses in the shop before the board starts.",
        "The hall's low door, bottom left, leads down to the shore.",
        "Its door to the drift opens once both places are searched: click the door in the middle, "
        "then each shell drifting by.")),
)


def wrapped(draw, text, face, width):
    """The text's words in lines no wider than the width."""
    lines = []
    for word in text.split():
        if lines and draw.textlength(lines[-1] + " " + word, font=face) <= width:
            lines[-1] += " " + word
        else:
            assert draw.textlength(word, font=face) <= width, "a word wider than its lines: " + word
            lines.append(word)
    return lines


def strategy_guide():
    """Three full-screen pages, each its own colour with its title and hints
    on a sheet, and the book's buttons."""
    for number, (colour, title, hints) in enumerate(GUIDE_PAGES, 1):
        image = flat(1024, 768, colour)
        draw = ImageDraw.Draw(image)
        draw.rectangle([152, 110, 871, 610], fill=(240, 228, 200), outline=(220, 200, 160), width=6)
        centred_text(draw, (152, 130, 872, 190), title, (90, 50, 30), 32)
        face = font(21, bold=False)
        # Each hint wraps 30 pixels in from the sheet's right edge; a hint's own lines stand
        # closer together than the hints.
        y = 220
        for hint in hints:
            for line in wrapped(draw, hint, face, 871 - 6 - 30 - 200):
                draw.text((200, y), line, fill=(50, 35, 25), font=face)
                bottom = draw.textbbox((200, y), line, font=face)[3]
                y += 28
            y += 22
        assert bottom <= 604 - 20, "the guide's page %d runs past its sheet's bottom" % number
        save_asset(os.path.join("surfaces", "strategy_guide", "pages"), "page%d.png" % number, image)
    for name in ("prev", "home", "next"):
        for face, fill in (("na", (90, 60, 30)), ("down", (60, 40, 20)), ("mo", (120, 80, 40))):
            save("strategy_guide", "guide_%s%s.png" % (name, face), labelled(120, 48, fill, (240, 220, 170), name.capitalize() if name != "home" else ""))
    save("strategy_guide", "guide_region.png", Image.new("RGBA", (200, 40), (0, 0, 0, 0)))


DIALOG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "assets", "dialog")


def profiles():
    """The profiles dialog's background: its top, the middle piece repeated
    down past the rows, and its bottom, which ends the window: the window is
    as tall as the bottom piece's top plus 120. The corners are square, as
    the middle pieces reach under the bottom piece to the window's edge."""
    os.makedirs(DIALOG, exist_ok=True)
    fill, edge = (60, 45, 30, 255), (200, 170, 90, 255)
    pieces = (("profiles_top.png", 60, [0, 0, 399, 80]), ("profiles_middle.png", 144, [0, -10, 399, 154]),
              ("profiles_bottom.png", 120, [0, -20, 399, 119]))
    for name, height, box in pieces:
        shape(400, height, lambda d, b=box: (d.rectangle(b, fill=fill, outline=edge, width=4))).save(
            os.path.join(DIALOG, name), optimize=True)


# The scripted dialogs' buttons (normal, pressed, pointed at): a light face
# under a dark label, framed so that it stands out on the dark panel.
DIALOG_BUTTONS = {"button.png": ((232, 220, 190), (110, 80, 40)),
                  "button_down.png": ((196, 180, 145), (110, 80, 40)),
                  "button_over.png": ((250, 240, 210), (200, 150, 60))}


# The scripted dialogs' panel: its ground inside the frame.
PANEL_GROUND = (64, 76, 102)


def dialog_widgets():
    """The scripted dialogs' panel, button faces and the box behind a name
    field. The panel is framed as the dialog layer's windows are, with the
    header plate for its caption on the top edge."""
    os.makedirs(DIALOG, exist_ok=True)
    panel = flat(400, 300, PANEL_GROUND)
    draw = ImageDraw.Draw(panel)
    draw.rectangle([0, 0, 399, 299], outline=FRAME_GOLD[:3], width=24)
    for inset in (11, 12):
        draw.rectangle([inset, inset, 399 - inset, 299 - inset], outline=FRAME_CORNER[:3])
    for x, y in ((0, 0), (376, 0), (0, 276), (376, 276)):
        draw.rectangle([x, y, x + 23, y + 23], fill=FRAME_CORNER[:3])
        draw.rectangle([x + 6, y + 6, x + 17, y + 17], fill=FRAME_GOLD[:3])
    draw.rounded_rectangle([90, 6, 309, 41], 10, fill=(70, 50, 30), outline=FRAME_GOLD[:3], width=2)
    panel.save(os.path.join(DIALOG, "panel.png"), optimize=True)
    for name, (face, edge) in DIALOG_BUTTONS.items():
        image = flat(120, 40, face)
        ImageDraw.Draw(image).rectangle([0, 0, 119, 39], outline=edge, width=2)
        image.save(os.path.join(DIALOG, name), optimize=True)
    field = flat(336, 44, (26, 32, 46))
    ImageDraw.Draw(field).rectangle([0, 0, 335, 43], outline=(200, 190, 160), width=2)
    field.save(os.path.join(DIALOG, "field.png"), optimize=True)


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
    status bar and the tooltip dot. The inventory bar spans every place its
    tooltips may take (x 173 to 854), so that none lies on the strip's words."""
    image = banded(1024, 85, (30, 30, 40), (10, 10, 20), 2)
    ImageDraw.Draw(image).rectangle([0, 0, 1023, 3], fill=(200, 170, 90))
    save("hud", "hud_strip.png", image)
    for name, size, colour in (
            ("inventorybcg.png", (688, 110), (70, 60, 50)),
            ("inventoryrim.png", (688, 4), (200, 170, 90)),
            ("caseslot.png", (60, 60), (95, 85, 70)),
            ("hocontainer.png", (360, 75), (205, 195, 165)),
            # One light panel in the middle for the search's list and, in
            # the other modes, the message: its dark text suits both.
            ("middletxt.png", (360, 75), (205, 195, 165)),
            ("scorebcg.png", (120, 28), (40, 120, 200)),
            ("timebcg.png", (90, 36), (200, 80, 40)),
            ("hintbgshade.png", (66, 74), (60, 160, 90)),
            ("hintmask.png", (66, 8), (240, 240, 120)),
            ("hintbg.png", (100, 40), (90, 70, 40)),
            ("coinslot.png", (26, 26), (60, 50, 30)),
            ("statusbar.png", (500, 56), (30, 30, 30)),
            ("tooltipdot.png", (8, 8), (255, 255, 255))):
        save("hud", name, flat(size[0], size[1], colour))
    save("hud", "gem.png", shape(24, 24, lambda d: d.polygon([(12, 0), (23, 12), (12, 23), (0, 12)], fill=(220, 40, 200, 255))))
    save("hud", "goldcoin.png", shape(26, 26, lambda d: d.ellipse([0, 0, 25, 25], fill=(250, 200, 40, 255))))
    for button, size, colour in (("pause", (48, 48), (150, 150, 150)), ("map", (48, 48), (40, 140, 140)),
                                 ("diary", (48, 48), (140, 90, 40)), ("diaryopened", (48, 48), (190, 130, 60)),
                                 ("reset", (44, 44), (160, 60, 60)),
                                 ("skip", (44, 44), (60, 60, 160))):
        states = {"cl": 0.6, "mo": 1.3} if button == "diaryopened" else {"": 1.0, "cl": 0.6, "mo": 1.3}
        label = HUD_LABELS.get(button)
        for suffix, factor in states.items():
            face = flat(size[0], size[1], tuple(min(255, int(c * factor)) for c in colour))
            if label:
                # Dark words on a light face, light words on a dark one.
                light = sum(face.getpixel((0, 0))) > 3 * 140
                centred_text(ImageDraw.Draw(face), (0, 0) + size, label, (20, 20, 20) if light else (250, 245, 230), 13)
            save("hud", "%s%s.png" % (button, suffix), face)
    # The hint button is the whole hint meter, its count and label written
    # over it: a lamp on a framed panel, grey while the hints recharge.
    for suffix, face, edge, lamp in (("", (50, 130, 70), (230, 230, 80), (240, 230, 90)),
                                     ("cl", (30, 80, 45), (200, 200, 70), (200, 190, 70)),
                                     ("mo", (70, 170, 95), (250, 250, 140), (255, 250, 150)),
                                     ("disabled", (85, 85, 85), (120, 120, 120), (140, 140, 140))):
        save("hud", "hint%s.png" % suffix, hint_panel(face, edge, lamp))


def hint_panel(face, edge, lamp):
    """The 66 x 74 hint button: a framed panel with a lamp at its top; the
    count (y 34) and the label (y 52) are the HUD's texts."""
    image = flat(66, 74, face)
    draw = ImageDraw.Draw(image)
    draw.rectangle([0, 0, 65, 73], outline=edge, width=2)
    draw.ellipse([23, 5, 42, 24], fill=lamp)
    draw.rectangle([28, 24, 37, 30], fill=tuple(c * 2 // 3 for c in lamp))
    return image


# The words on the HUD's buttons.
HUD_LABELS = {"pause": "Menu", "map": "Map", "diary": "Notes", "diaryopened": "Notes", "reset": "Reset",
              "skip": "Skip"}


# The sample inventory items' pictures: a flat colour each, standard 48 x 48
# and large 96 x 96.
ICON_COLOURS = {
    "sample_lantern": (240, 200, 40),
    "sample_seeds": (60, 170, 60),
    "sample_photo": (60, 110, 220),
    "sample_amulet": (170, 60, 190),
    "sample_key": (200, 160, 90),
    "sample_gem": (40, 170, 90),
}


def icon_picture(name, colour, size):
    """An inventory object drawn at the size on a transparent ground, so that the player knows it."""
    k = size / 48.0

    def at(*points):
        return [v * k for v in points]
    dark = tuple(max(0, c - 90) for c in colour) + (255,)
    fill = colour + (255,)

    def paint(d):
        if name == "sample_key":
            d.ellipse(at(4, 14, 24, 34), outline=fill, width=int(5 * k))
            d.rectangle(at(22, 21, 44, 27), fill=fill)
            d.rectangle(at(34, 27, 38, 34), fill=fill)
            d.rectangle(at(40, 27, 44, 32), fill=fill)
        elif name == "sample_gem":
            d.polygon(at(24, 4, 44, 20, 24, 44, 4, 20), fill=fill, outline=dark)
            d.polygon(at(24, 4, 32, 20, 24, 20), fill=(255, 255, 255, 200))
            d.line(at(4, 20, 44, 20), fill=dark, width=max(1, int(2 * k)))
        elif name == "sample_lantern":
            d.rectangle(at(14, 12, 34, 40), fill=(255, 230, 140, 255), outline=dark, width=int(3 * k))
            d.arc(at(16, 2, 32, 18), 180, 360, fill=dark, width=int(3 * k))
            d.ellipse(at(20, 20, 28, 32), fill=fill)
        elif name == "sample_seeds":
            d.rounded_rectangle(at(10, 14, 38, 44), 6 * k, fill=(190, 150, 90, 255), outline=dark)
            for x, y in ((18, 24), (28, 26), (22, 34), (30, 36)):
                d.ellipse(at(x - 3, y - 2, x + 3, y + 2), fill=fill)
        elif name == "sample_photo":
            d.rectangle(at(6, 8, 42, 40), fill=(240, 240, 230, 255), outline=dark, width=int(2 * k))
            d.rectangle(at(10, 12, 38, 32), fill=fill)
            d.ellipse(at(18, 16, 30, 28), fill=(240, 220, 180, 255))
        else:  # the amulet
            d.line(at(12, 4, 24, 20, 36, 4), fill=dark, width=int(2 * k))
            d.ellipse(at(12, 18, 36, 42), fill=fill, outline=dark, width=int(2 * k))
    return shape(size, size, paint)


def icons():
    """The inventory icons under data/assets/icons/images, and the bag, the
    polaroid, their holder and the count badge the "auxilary" manager
    composes them with."""
    for name, colour in ICON_COLOURS.items():
        save_asset("icons/images", "icons_pr_%s.png" % name, icon_picture(name, colour, 48))
        save_asset("icons/images", "icons_pr_%slarge.png" % name, icon_picture(name, colour, 96))
    save_asset("icons/images", "aux_bag.png", flat(64, 64, (150, 100, 50)))
    save_asset("icons/images", "aux_polaroid.png", flat(64, 76, (235, 235, 225)))
    save_asset("icons/images", "aux_holder.png", shape(48, 48, lambda d: d.rounded_rectangle(
        [0, 0, 47, 47], 8, fill=(40, 32, 24, 160), outline=(200, 170, 90, 255), width=2)))
    # The badge under an item's "found/total". It is drawn centred on the item and its words over
    # its left end: a plate at that end only, so that the item shows beside it.
    save_asset("icons/images", "aux_inventorycounter.png", shape(72, 29, lambda d: d.rounded_rectangle(
        [0, 3, 28, 25], 7, fill=(150, 20, 20, 255), outline=(230, 190, 110, 255), width=2)))
    # A jewel-board shard: the scenes clone it from the "auxilary" manager.
    save_asset("icons/images", "aux_jbshard.png", shape(32, 32, lambda d: (
        d.polygon([(13, 1), (27, 9), (30, 22), (17, 31), (3, 24), (5, 10)], fill=(120, 220, 255, 255),
                  outline=(30, 80, 120, 255)),
        d.polygon([(13, 1), (17, 14), (5, 10)], fill=(200, 245, 255, 255)),
        d.polygon([(17, 14), (27, 9), (30, 22)], fill=(80, 180, 230, 255)),
        d.polygon([(17, 14), (30, 22), (17, 31), (3, 24)], fill=(60, 150, 210, 255)),
        d.line([17, 14, 5, 10], fill=(30, 80, 120, 255)),
        d.line([17, 14, 17, 31], fill=(30, 80, 120, 255)))))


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
    # The secondaries the scene's objects ask for beside the arrow: a jewel-board door, a close-up
    # to look into, a spot to look at, a door to another place, a place to use the held item on and
    # an element to pick up.
    save_cursor("board.png", shape(16, 16, lambda d: [
        d.rectangle([x * 8, y * 8, x * 8 + 7, y * 8 + 7], fill=((200, 60, 60, 255) if (x + y) % 2 else (240, 200, 40, 255)))
        for x in range(2) for y in range(2)]))
    save_cursor("zoomin.png", shape(16, 16, lambda d: (
        d.ellipse([0, 0, 11, 11], fill=(220, 230, 240, 255), outline=(30, 30, 30, 255), width=2),
        d.line([10, 10, 15, 15], fill=(30, 30, 30, 255), width=3))))
    save_cursor("flavourspot.png", shape(16, 16, lambda d: (
        d.polygon([(8, 0), (10, 6), (16, 8), (10, 10), (8, 16), (6, 10), (0, 8), (6, 6)], fill=(250, 220, 90, 255)))))
    save_cursor("use.png", shape(16, 16, lambda d: (
        d.ellipse([1, 1, 14, 14], fill=(60, 160, 80, 255), outline=(20, 60, 30, 255)),
        d.line([4, 8, 7, 11, 12, 4], fill=(255, 255, 255, 255), width=2))))
    # A door out to another place.
    save_cursor("door.png", shape(16, 16, lambda d: (
        d.pieslice([2, 0, 13, 11], 180, 360, fill=(60, 40, 25, 255)),
        d.rectangle([2, 5, 13, 15], fill=(60, 40, 25, 255)),
        d.pieslice([4, 2, 11, 9], 180, 360, fill=(170, 110, 60, 255)),
        d.rectangle([4, 5, 11, 15], fill=(170, 110, 60, 255)),
        d.rectangle([9, 9, 10, 10], fill=(240, 210, 90, 255)))))
    save_cursor("hotspot.png", shape(16, 16, lambda d: (
        d.ellipse([0, 0, 15, 15], outline=(250, 240, 210, 255), width=2),
        d.ellipse([5, 5, 10, 10], fill=(250, 240, 210, 255)))))
    # The tooltip's ground beside the pointer and its edge, tiled to the words' size: the dark
    # plate and gold edge of the puzzles' words.
    save_cursor("tooltip_ground.png", flat(8, 8, (15, 15, 20)))
    save_cursor("tooltip_edge.png", flat(4, 4, (200, 170, 90)))


# The question dialogs: a panel, the question's region and the two buttons in
# their normal, hover ("mo") and pressed ("cl") colours; one panel colour per folder.
CONFIRMATIONS = {
    "common_exit": (50, 80, 130),
    "jewel_exit": (90, 60, 130),
    "game_reset": (130, 90, 40),
    "scrolling_exit": (40, 110, 110),
    "jewel_skip": (110, 70, 40),
}
YES_COLOURS = {"": (40, 160, 60), "mo": (90, 210, 110), "cl": (20, 100, 40)}
NO_COLOURS = {"": (170, 50, 50), "mo": (220, 100, 100), "cl": (110, 30, 30)}
# A choice between two ways on (skip the board, or play it again) is no yes
# or no: both its buttons are alike.
CHOICE_COLOURS = {"": (60, 100, 150), "mo": (100, 145, 200), "cl": (35, 65, 105)}
CHOICES = {"jewel_skip"}


def confirmations():
    for folder, panel in CONFIRMATIONS.items():
        where = "dialog/specializations/%s/images" % folder
        save_asset(where, "panel.png", flat(400, 220, panel))
        save_asset(where, "region.png", flat(360, 100, (128, 128, 128)))
        choice = folder in CHOICES
        for suffix, colour in (CHOICE_COLOURS if choice else YES_COLOURS).items():
            save_asset(where, "yesbutton%s.png" % suffix, flat(140, 50, colour))
        for suffix, colour in (CHOICE_COLOURS if choice else NO_COLOURS).items():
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
    "notebook.png": (70, 90, 120),
    "emma_orig.png": (60, 120, 200),
    "emma_happy.png": (240, 200, 40),
    "emma_sad.png": (40, 60, 140),
    "emma_normal.png": (120, 160, 120),
    "emma_worried.png": (160, 110, 60),
    "emma_thinking.png": (110, 80, 160),
    "emma_angry.png": (200, 40, 40),
}


def face(colour, mood):
    """A keeper's portrait: a face over the colour of the mood, its brows and mouth telling the mood."""
    def paint(d):
        d.rounded_rectangle([0, 0, 95, 95], 10, fill=colour + (255,))
        d.ellipse([22, 14, 74, 74], fill=(236, 200, 160, 255), outline=(90, 60, 40, 255), width=2)
        d.chord([18, 8, 78, 50], 180, 360, fill=(110, 70, 40, 255))
        for x in (38, 58):
            d.ellipse([x - 4, 38, x + 4, 46], fill=(40, 30, 20, 255))
        brows = {"angry": ((32, 32, 44, 36), (52, 36, 64, 32)), "worried": ((32, 36, 44, 32), (52, 32, 64, 36))}
        for brow in brows.get(mood, ()):
            d.line(brow, fill=(60, 40, 20, 255), width=3)
        mouths = {"happy": ("arc", [38, 48, 58, 64], 20, 160), "sad": ("arc", [38, 58, 58, 72], 200, 340),
                  "angry": ("line", [40, 62, 56, 62]), "worried": ("arc", [40, 58, 56, 68], 200, 340),
                  "thinking": ("line", [42, 62, 56, 59])}
        kind = mouths.get(mood, ("line", [40, 60, 56, 60]))
        if kind[0] == "arc":
            d.arc(kind[1], kind[2], kind[3], fill=(120, 40, 40, 255), width=3)
        else:
            d.line(kind[1], fill=(120, 40, 40, 255), width=3)
        d.rectangle([30, 74, 66, 95], fill=(70, 90, 130, 255))
    return shape(96, 96, paint)


def notebook_portrait(colour):
    """The notebook's picture for the info windows that speak of it."""
    def paint(d):
        d.rounded_rectangle([0, 0, 95, 95], 10, fill=colour + (255,))
        d.rectangle([18, 14, 78, 82], fill=(120, 70, 40, 255), outline=(60, 35, 20, 255), width=3)
        d.rectangle([24, 18, 74, 78], fill=(240, 230, 200, 255))
        for y in range(28, 74, 9):
            d.line([30, y, 68, y], fill=(120, 100, 80, 255), width=2)
        d.line([24, 18, 24, 78], fill=(60, 35, 20, 255), width=4)
    return shape(96, 96, paint)


def portraits():
    for name, colour in PORTRAITS.items():
        if name == "notebook.png":
            save_asset("images", name, notebook_portrait(colour))
        else:
            save_asset("images", name, face(colour, name[len("emma_"):-len(".png")]))


def rules_search(d):
    d.ellipse([90, 50, 170, 130], outline=(250, 240, 210), width=8)
    d.line([160, 120, 210, 170], fill=(250, 240, 210), width=12)
    d.polygon([(60, 170), (80, 150), (100, 170), (80, 190)], fill=(40, 170, 90))


def rules_inventory(d):
    d.rectangle([40, 40, 140, 190], fill=(100, 70, 40), outline=(40, 25, 10), width=4)
    d.ellipse([120, 110, 130, 120], fill=(230, 190, 60))
    d.ellipse([180, 90, 210, 120], outline=(230, 190, 60), width=6)
    d.rectangle([205, 101, 260, 109], fill=(230, 190, 60))
    d.line([170, 150, 120, 150], fill=(250, 240, 210), width=4)
    d.polygon([(120, 140), (104, 150), (120, 160)], fill=(250, 240, 210))


def rules_hints(d):
    d.ellipse([110, 40, 190, 120], fill=(250, 220, 80))
    d.rectangle([130, 120, 170, 150], fill=(200, 200, 200))
    for a, b in (((80, 60), (100, 70)), ((220, 60), (200, 70)), ((150, 20), (150, 34))):
        d.line([a, b], fill=(250, 220, 80), width=4)


def rules_clock(d):
    """The chapter's Time box and the mark a quick click costs it."""
    d.ellipse([40, 50, 140, 150], fill=(250, 240, 210), outline=(40, 30, 20), width=6)
    d.line([90, 100, 90, 64], fill=(40, 30, 20), width=6)
    d.line([90, 100, 118, 112], fill=(40, 30, 20), width=6)
    centred_text(d, (150, 70, 290, 130), "!-30!", (250, 240, 210), 40)


def rules_jewels(d):
    colours = ((220, 60, 60), (60, 160, 220), (240, 200, 40), (60, 180, 90))
    for row in range(3):
        for col in range(5):
            x, y = 50 + col * 42, 40 + row * 46
            d.rectangle([x, y, x + 38, y + 42], fill=(230, 190, 60) if row == 2 else (50, 50, 70))
            d.ellipse([x + 6, y + 8, x + 32, y + 34], fill=colours[(row + col) % 4])


def rules_boards(d):
    d.arc([40, 60, 140, 160], 270, 360, fill=(230, 150, 60), width=14)
    d.line([90, 60, 150, 60], fill=(230, 150, 60), width=14)
    d.rectangle([170, 60, 260, 160], outline=(250, 240, 210), width=4)
    d.line([215, 60, 215, 160], fill=(250, 240, 210), width=2)
    d.line([170, 110, 260, 110], fill=(250, 240, 210), width=2)
    d.rectangle([175, 65, 210, 105], fill=(200, 120, 40))


def rules_closeups(d):
    for i, digit in enumerate("386"):
        d.rounded_rectangle([40 + i * 50, 60, 80 + i * 50, 100], 6, fill=(200, 190, 160))
    for shape_, x in ((0, 200), (1, 250)):
        if shape_:
            d.rectangle([x - 18, 130, x + 18, 166], fill=(80, 160, 220))
        else:
            d.ellipse([x - 18, 130, x + 18, 166], fill=(230, 200, 80))
    d.rounded_rectangle([60, 130, 110, 190], 8, fill=(170, 190, 200))


def rules_shore(d):
    d.rectangle([0, 140, 300, 220], fill=(220, 200, 140))
    d.polygon([(60, 130), (160, 130), (140, 150), (80, 150)], fill=(120, 80, 50))
    d.line([110, 130, 110, 70], fill=(80, 50, 30), width=4)
    d.polygon([(112, 72), (150, 120), (112, 120)], fill=(240, 240, 230))
    for x in (200, 240):
        d.pieslice([x - 16, 160, x + 16, 192], 180, 360, fill=(240, 200, 200))


RULES_PAGES = (((90, 110, 80), rules_search), ((90, 70, 60), rules_inventory), ((60, 60, 90), rules_hints),
               ((40, 40, 60), rules_jewels), ((50, 70, 90), rules_boards), ((80, 60, 50), rules_closeups),
               ((90, 150, 200), rules_shore), ((120, 60, 60), rules_clock))


def particle_words():
    """The words a particle message shows: "Time is up!" when a round's or a board's time runs out."""
    image = Image.new("RGBA", (360, 72), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([0, 0, 359, 71], 16, fill=(40, 20, 20, 210), outline=(240, 120, 90, 255), width=3)
    centred_text(draw, (0, 0, 360, 72), "Time is up!", (255, 230, 200, 255), 36)
    save_asset("particles", "message_time.png", image)
    with open(os.path.join(ASSETS, "particles", "message_time.xml"), "w") as xml:
        xml.write('<sequence name="message_time">\n  <img name="message_time.png" w="360" h="72"/>\n'
                  '  <framelist>\n    <frame x="0" y="0" w="360" h="72"/>\n  </framelist>\n</sequence>\n')


def menu_dialogs():
    """The options, credits, rules, score and bonus dialogs: flat panels and
    buttons; the regions are only measured, so they are plain grey."""
    def put(folder, name, image):
        save_asset("dialog/specializations/%s/images" % folder, name, image)

    grey = (128, 128, 128)
    put("options", "panel.png", flat(500, 360, (60, 70, 90)))
    for name, size in (("label.png", (200, 30)), ("check.png", (24, 24)), ("slider.png", (220, 16)),
                       ("version.png", (160, 30))):
        put("options", name, flat(size[0], size[1], grey))
    for suffix, colour in (("na", (120, 90, 40)), ("mo", (170, 130, 60)), ("down", (80, 60, 30))):
        put("options", "credits%s.png" % suffix, flat(140, 44, colour))

    put("credits", "panel.png", flat(560, 460, (70, 50, 80)))
    put("credits", "head.png", flat(250, 28, grey))
    put("credits", "body.png", flat(250, 100, grey))

    put("rules", "panel.png", flat(560, 460, (60, 80, 60)))
    for name, size in (("title.png", (520, 30)), ("imagearea.png", (300, 220)), ("caption.png", (520, 40)),
                       ("counter.png", (160, 30))):
        put("rules", name, flat(size[0], size[1], grey))
    for button in ("prev", "next"):
        for suffix, colour in (("na", (120, 90, 40)), ("mo", (170, 130, 60)), ("down", (80, 60, 30))):
            put("rules", "%s%s.png" % (button, suffix), flat(140, 44, colour))
    # The pages' pictures, one for each kind of play, and their thumbnails
    # (read, never shown).
    for number, (colour, paint) in enumerate(RULES_PAGES, 1):
        picture = flat(300, 220, colour)
        paint(ImageDraw.Draw(picture))
        put("rules", "page%d.png" % number, picture)
        put("rules", "page%d_small.png" % number, picture.resize((60, 44)))

    put("score", "panel.png", flat(520, 380, (80, 60, 40)))
    for column, width in (("index", 60), ("name", 200), ("score", 120), ("level", 70)):
        put("score", "title%s.png" % column, flat(width, 30, grey))
    put("score", "linebg.png", flat(480, 30, (200, 190, 160)))
    put("score", "linebgalt.png", flat(480, 30, (170, 160, 130)))
    put("score", "linebottom.png", flat(480, 4, (40, 40, 40)))

    put("premium_content", "panel.png", flat(720, 540, (230, 220, 190)))
    put("premium_content", "frames.png", shape(640, 370, lambda d: (
        d.rectangle([0, 0, 299, 369], fill=(200, 185, 150, 255), outline=(120, 90, 40, 255), width=3),
        d.rectangle([340, 0, 639, 369], fill=(200, 185, 150, 255), outline=(120, 90, 40, 255), width=3))))
    for name, size in (("title.png", (680, 40)), ("heading.png", (300, 30)), ("entry.png", (240, 30))):
        put("premium_content", name, flat(size[0], size[1], grey))
    put("premium_content", "lock.png", flat(24, 24, (150, 40, 40)))
    put("premium_content", "guide.png", flat(300, 44, (120, 100, 60)))
    for suffix, colour in (("", (120, 90, 40)), ("mo", (170, 130, 60)), ("cl", (80, 60, 30))):
        put("premium_content", "close%s.png" % suffix, flat(140, 44, colour))


# The sample jewel board: 7 x 6 cells of 52 pixels. 0 outside, 1 gap, 2 tile;
# 12 iced, 22 under rock, 102 a tile with the special mark.
JB_BOARD = [
    [0, 2, 2, 2, 2, 2, 0],
    [2, 2, 2, 2, 2, 2, 2],
    [2, 2, 2, 1, 2, 22, 2],
    [2, 22, 2, 2, 2, 2, 2],
    [2, 2, 2, 2, 102, 2, 2],
    [0, 2, 2, 2, 2, 2, 0],
]
JB_CELL = 52
# The jewel types and the two covers: colour and shape.
JB_JEWELS = {
    "ruby": ((210, 30, 50), "diamond"),
    "emerald": ((30, 180, 80), "square"),
    "sapphire": ((40, 80, 220), "circle"),
    "topaz": ((240, 180, 30), "triangle"),
    "gold": ((250, 210, 60), "coin"),
    "time": ((120, 200, 230), "clock"),
    "fire": ((250, 110, 20), "flame"),
    "blackpearl": ((40, 40, 50), "circle"),
    "whitepearl": ((235, 235, 240), "circle"),
    "beetle": ((90, 140, 40), "beetle"),
    "ice": ((190, 230, 255), "ice"),
    "rock": ((120, 100, 80), "rock"),
}


def jb_playable(r, c):
    rows, columns = len(JB_BOARD), len(JB_BOARD[0])
    if r < 0 or c < 0 or r >= rows or c >= columns:
        return False
    value = JB_BOARD[r][c] % 100 % 10
    return value >= 2


def jb_masks():
    """The border masks the sample shape uses: top 4, bottom 128, left 16,
    right 32 for each side open to the edge or a cell below kind 2."""
    masks = set()
    for r in range(len(JB_BOARD)):
        for c in range(len(JB_BOARD[0])):
            if not jb_playable(r, c):
                continue
            mask = (4 if not jb_playable(r - 1, c) else 0) + (128 if not jb_playable(r + 1, c) else 0) + \
                (16 if not jb_playable(r, c - 1) else 0) + (32 if not jb_playable(r, c + 1) else 0)
            if mask:
                masks.add(mask)
    return sorted(masks)


def jb_shading(mask):
    image = Image.new("RGBA", (JB_CELL, JB_CELL), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    dark = (20, 10, 0, 170)
    last = JB_CELL - 1
    if mask & 4:
        draw.rectangle([0, 0, last, 4], fill=dark)
    if mask & 128:
        draw.rectangle([0, last - 4, last, last], fill=dark)
    if mask & 16:
        draw.rectangle([0, 0, 4, last], fill=dark)
    if mask & 32:
        draw.rectangle([last - 4, 0, last, last], fill=dark)
    return image


def jb_jewel_frame(colour, form, frame):
    """Frames 0 and 1 shine (the second brighter), 2 to 5 explode (the
    jewel breaking into a growing, fading ring)."""
    image = Image.new("RGBA", (JB_CELL, JB_CELL), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    if frame >= 2:
        step = frame - 2
        alpha = 230 - step * 55
        grow = 6 + step * 5
        draw.ellipse([26 - grow, 26 - grow, 26 + grow, 26 + grow], outline=colour + (alpha,), width=4)
        return image
    fill = tuple(min(255, v + 40 * frame) for v in colour) + (255,)
    edge = (255, 255, 255, 200)
    if form == "diamond":
        draw.polygon([(26, 4), (47, 26), (26, 47), (5, 26)], fill=fill, outline=edge)
    elif form == "square":
        draw.rectangle([9, 9, 42, 42], fill=fill, outline=edge)
    elif form == "triangle":
        draw.polygon([(26, 5), (47, 45), (5, 45)], fill=fill, outline=edge)
    elif form == "coin":
        draw.ellipse([7, 7, 44, 44], fill=fill, outline=(150, 110, 20, 255), width=3)
    elif form == "clock":
        draw.ellipse([7, 7, 44, 44], fill=fill, outline=edge)
        draw.line([26, 26, 26, 12], fill=(20, 20, 40, 255), width=3)
        draw.line([26, 26, 36, 26], fill=(20, 20, 40, 255), width=3)
    elif form == "flame":
        draw.polygon([(26, 3), (42, 30), (36, 46), (16, 46), (10, 30)], fill=fill, outline=(255, 230, 80, 255))
    elif form == "beetle":
        draw.ellipse([12, 10, 40, 46], fill=fill, outline=(30, 50, 10, 255), width=2)
        draw.line([26, 10, 26, 46], fill=(30, 50, 10, 255), width=2)
    elif form == "ice":
        draw.rectangle([2, 2, 49, 49], fill=colour + (110 + 30 * frame,), outline=(240, 250, 255, 220), width=2)
    elif form == "rock":
        draw.polygon([(4, 20), (18, 4), (40, 8), (49, 30), (34, 48), (10, 44)], fill=fill, outline=(60, 50, 40, 255))
    else:
        draw.ellipse([8, 8, 43, 43], fill=fill, outline=edge)
    return image


# The pattern bonus's cursors: three by three cells, the clicked cell and
# its pattern outlined; the picture's centre is the clicked cell (mode 2 is
# drawn one cell to the left of it).
JB_PATTERNS = {
    1: [(1, 1), (0, 1), (1, 0), (2, 1), (1, 2)],
    2: [(1, 2), (0, 2), (2, 2), (2, 1), (2, 0)],
    3: [(1, 1), (1, 0), (1, 2), (0, 2), (2, 2)],
}


def jb_pattern(cells):
    def draw(d):
        for row, column in cells:
            box = [column * JB_CELL + 2, row * JB_CELL + 2, column * JB_CELL + JB_CELL - 3, row * JB_CELL + JB_CELL - 3]
            first = (row, column) == cells[0]
            d.rectangle(box, fill=(255, 240, 120, 90 if first else 50), outline=(255, 240, 120, 255), width=3)
    return shape(3 * JB_CELL, 3 * JB_CELL, draw)


def jewel_board():
    image = banded(1024, 768, (30, 20, 40), (60, 40, 30), 6)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([310, 208, 714, 560], 12, fill=(50, 35, 25))
    save("jb_sample", "jb_background.png", image)
    save("jb_sample", "jb_tile.png", shape(JB_CELL, JB_CELL, lambda d: d.rectangle(
        [1, 1, JB_CELL - 2, JB_CELL - 2], fill=(90, 70, 110, 255), outline=(140, 120, 160, 255))))
    save("jb_sample", "jb_goldtile.png", shape(JB_CELL, JB_CELL, lambda d: d.rectangle(
        [1, 1, JB_CELL - 2, JB_CELL - 2], fill=(200, 160, 40, 255), outline=(250, 220, 110, 255))))
    save("jb_sample", "jb_preselect.png", shape(56, 56, lambda d: d.rectangle(
        [0, 0, 55, 55], outline=(255, 255, 255, 255), width=3)))
    for mode, cells in JB_PATTERNS.items():
        save("jb_sample", "jb_bonus%d.png" % mode, jb_pattern(cells))
    save("jb_sample", "jb_clear.png", Image.new("RGBA", (JB_CELL, JB_CELL), (0, 0, 0, 0)))
    for mask in jb_masks():
        save("jb_sample", "jb_sh%d.png" % mask, jb_shading(mask))
    for name, (colour, form) in JB_JEWELS.items():
        strip = Image.new("RGBA", (JB_CELL * 6, JB_CELL), (0, 0, 0, 0))
        for frame in range(6):
            strip.paste(jb_jewel_frame(colour, form, frame), (JB_CELL * frame, 0))
        save_asset("icons/jewels/jewels_%s/images" % name, name + ".png", strip)
# The pipes board: 48-pixel cells, pipes drawn as thick strokes. Every
# template shows its rotation 0: the corner joins the top and the right
# side, the straight piece the left and the right; the big corner the top
# of its top-left cell and the right of its bottom-right one; the first
# curve the left of the top-left cell and the right of the bottom-right one,
# the second the top of the top-left and the bottom of the bottom-right.
PIPE_CELL = 48
PIPE_COLOURS = [(184, 115, 51), (150, 150, 160), (90, 140, 190), (120, 170, 90), (200, 170, 60), (170, 90, 150)]


# The edge of a piece's tile, drawn just inside it, so that a piece over four
# cells reads as one; its ground stays bare, where a click turns it too.
PIPE_TILE_EDGE = (150, 170, 190, 255)


def stroke(points, size, colour, width=16):
    """A thick pipe along the points, stamped as discs with a darker rim,
    over the edge of the piece's tile."""
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rectangle([1, 1, size - 2, size - 2], outline=PIPE_TILE_EDGE, width=2)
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
    # Faint cell lines: the pieces' own edges show which cells each one covers.
    for i in range(11):
        draw.line([left + i * c, top, left + i * c, top + 7 * c], fill=(42, 54, 66), width=1)
    for j in range(8):
        draw.line([left, top + j * c, left + 10 * c, top + j * c], fill=(42, 54, 66), width=1)
    draw.rectangle([left - 1, top - 1, left + 10 * c + 1, top + 7 * c + 1], outline=(70, 85, 100), width=1)
    draw.rectangle([left - 40, 160 + 3 * c - 12, left, 160 + 3 * c + 12], fill=(184, 115, 51))
    instruction(draw, "Click a pipe to turn it. When the way is clear, click the valve: too soon starts the pipes again. Esc pauses.",
                left=52, right=972)
    save("pipes_sample", "pipes_background.png", background)
    valve = shape(96, 96, lambda d: (d.ellipse([8, 8, 88, 88], outline=(200, 40, 40), width=10),
                                     d.line([48, 8, 48, 88], fill=(200, 40, 40), width=8),
                                     d.line([8, 48, 88, 48], fill=(200, 40, 40), width=8)))
    save("pipes_sample", "pipes_valve.png", valve)
    save("pipes_sample", "pipes_valveregion.png", flat(96, 96, (128, 128, 128)))


# The jigsaw: a 480 x 320 picture of bands and rings cut 3 x 2 into
# 160-pixel parts; the frame drawn on the board around their slots, its six
# places marked, since the slots themselves are never drawn.
JIGSAW_FRAME = (272, 100, 752, 420)
JIGSAW_FRAME_COLOUR = (235, 215, 150)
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
    # The goal, small, in the top right corner.
    background = banded(1024, 768, (50, 40, 35), (25, 20, 18), 8)
    draw = ImageDraw.Draw(background)
    draw.rectangle([812, 16, 1004, 164], fill=(30, 24, 20), outline=(200, 170, 90), width=2)
    centred_text(draw, (812, 18, 1004, 44), "Goal", (250, 240, 210), 16)
    background.paste(picture.resize((168, 112)), (824, 46))
    left, top, right, bottom = JIGSAW_FRAME
    draw.rectangle([left, top, right - 1, bottom - 1], fill=(35, 28, 24))
    for x in range(left + 160, right, 160):
        draw.line([x, top, x, bottom - 1], fill=(90, 78, 60), width=1)
    draw.line([left, top + 160, right - 1, top + 160], fill=(90, 78, 60), width=1)
    draw.rectangle([left - 4, top - 4, right + 3, bottom + 3], outline=JIGSAW_FRAME_COLOUR, width=4)
    instruction(draw, "Drag the pieces into the frame; click one to turn it. Esc pauses.", right=800)
    save("jigsaw_sample", "jigsaw_background.png", background)
    save("jigsaw_sample", "layer.png", flat(4, 4, (0, 0, 0)))



def jewel_board_dialog():
    """The jewel board's intro: a panel, its grey regions and the two buttons."""
    where = "dialog/specializations/jewel_board_dialog/images"
    grey = (128, 128, 128)
    save_asset(where, "panel.png", flat(440, 260, (80, 50, 110)))
    save_asset(where, "dimensions.png", flat(440, 260, grey))
    save_asset(where, "caption.png", flat(380, 40, grey))
    save_asset(where, "text.png", flat(380, 100, grey))
    for suffix, colour in YES_COLOURS.items():
        save_asset(where, "yesbutton%s.png" % suffix, flat(140, 50, colour))
    for suffix, colour in NO_COLOURS.items():
        save_asset(where, "nobutton%s.png" % suffix, flat(140, 50, colour))
# The code lock: a 600 x 400 keypad close-up, ten 64-pixel keys marked by
# their digit's number of dots, five stars above them and the secret behind.
CODE_KEY = 64


def key_face(digit, lit):
    ground = (230, 200, 120, 255) if lit else (120, 110, 100, 255)

    def paint(d):
        d.rounded_rectangle([0, 0, CODE_KEY - 1, CODE_KEY - 1], 10, fill=ground, outline=(40, 30, 20, 255), width=3)
        d.text((CODE_KEY // 2 - 3, 6), str(digit), fill=(20, 20, 20, 255))
        for n in range(digit):
            x, y = 12 + (n % 5) * 9, 30 + (n // 5) * 12
            d.ellipse([x, y, x + 6, y + 6], fill=(20, 20, 20, 255))
    return shape(CODE_KEY, CODE_KEY, paint)


CODE_WORDS = (250, 240, 210)
CODE_OPEN_WORDS = (150, 230, 150)


def codelock():
    # What to do, on a plate left of the keys, as the other close-ups say it.
    background = banded(600, 400, (70, 75, 85), (35, 38, 45), 4)
    draw = ImageDraw.Draw(background)
    def plate(draw, lines, colour):
        draw.rounded_rectangle([16, 96, 178, 254], 10, fill=(15, 15, 20), outline=(200, 170, 90), width=2)
        for row, text in enumerate(lines):
            centred_text(draw, (16, 102 + 29 * row, 178, 128 + 29 * row), text, colour, 15, bold=False)
    # A wrong code gives no word of its own, only the five stars and the lock
    # still shut: the plate says what they mean and what to do then.
    plate(draw, ("Click the code's", "five digits: the", "keeper wrote it down.", "Five stars, still shut:",
                 "wrong. Type it anew."), CODE_WORDS)
    save("codelock_sample", "codelock_background.png", background)
    # The plate once the lock is open, laid over the one above where it stands.
    opened = Image.new("RGBA", (600, 400), (0, 0, 0, 0))
    plate(ImageDraw.Draw(opened), ("The lock is open.", "The keeper's note", "lies behind it,", "beside the keys."),
          CODE_OPEN_WORDS)
    save("codelock_sample", "plate_open.png", opened.crop((16, 96, 179, 255)))
    for digit in range(10):
        save("codelock_sample", "button%dna.png" % digit, key_face(digit, False))
        save("codelock_sample", "button%dmo.png" % digit, key_face(digit, True))
    save("codelock_sample", "star.png", shape(32, 32, lambda d: d.polygon(
        [(16, 0), (20, 11), (32, 12), (22, 19), (26, 31), (16, 24), (6, 31), (10, 19), (0, 12), (12, 11)],
        fill=(250, 220, 60, 255))))
    # What the open lock shows: its shackle up beside the keeper's note.
    secret = shape(120, 80, lambda d: (
        d.rectangle([0, 0, 119, 79], fill=(240, 230, 200, 255), outline=(80, 60, 30, 255), width=4),
        d.arc([12, 8, 40, 40], 180, 360, fill=(150, 150, 160, 255), width=5),
        d.line([38, 24, 38, 40], fill=(150, 150, 160, 255), width=5),
        d.rounded_rectangle([8, 36, 44, 68], 4, fill=(210, 170, 60, 255), outline=(110, 80, 20, 255), width=2),
        d.ellipse([22, 46, 30, 54], fill=(60, 40, 20, 255)),
        [d.line([56, y, 108 - (y % 3) * 6, y], fill=(80, 60, 30, 255), width=3) for y in (22, 36, 50, 64)]))
    centred_text(ImageDraw.Draw(secret), (50, 4, 116, 20), "OPEN", (40, 130, 60), 14)
    save("codelock_sample", "secret.png", secret)


# The token board: 64-pixel cells drawn on the background, two of the 4 x 3
# left out, and three 36-pixel tokens of distinct colours.
TOKEN_BOARD = [[1, 1, 0, 1], [1, 1, 1, 1], [1, 0, 1, 1]]


def tokens():
    background = banded(1024, 768, (40, 60, 45), (20, 30, 22), 8)
    draw = ImageDraw.Draw(background)
    draw.rectangle([56, 96, 104, 224], outline=(120, 140, 120), width=2)
    for r, row in enumerate(TOKEN_BOARD):
        for c, value in enumerate(row):
            if value:
                x, y = 480 + 64 * c, 200 + 64 * r
                draw.rectangle([x + 2, y + 2, x + 61, y + 61], fill=(200, 190, 160), outline=(90, 80, 60), width=2)
    instruction(draw, "Drag a stack out: it opens into its shape. Drop it where it covers cells. Esc pauses.")
    save("tokens_sample", "tokens_background.png", background)
    save("tokens_sample", "cell.png", flat(64, 64, (200, 190, 160)))
    save("tokens_sample", "shadow.png", shape(64, 64, lambda d: d.rectangle([0, 0, 63, 63], fill=(0, 0, 0, 80))))
    for k, colour in enumerate(((210, 50, 50), (50, 170, 70), (50, 90, 210))):
        save("tokens_sample", "token%d.png" % (k + 1), shape(36, 36, lambda d, colour=colour: d.ellipse(
            [1, 1, 34, 34], fill=colour + (255,), outline=(20, 20, 20, 255), width=2)))
    save("tokens_sample", "toplevel.png", shape(4, 4, lambda d: None))


# The atom board: 64-pixel floor tiles at (320, 160), walls left dark; the
# shadows of every open-side mask the board has (4 top, 128 bottom, 16 left,
# 32 right), three atoms, four arrows (up, right, down, left) and the marker.
ATOM_MASKS = (4, 16, 20, 32, 36, 128, 144, 160, 164)
ATOM_WORD_COLOUR = (255, 250, 220)


def atom_shadow(mask):
    def paint(d):
        dark = (0, 0, 0, 110)
        if mask & 4:
            d.rectangle([0, 0, 63, 7], fill=dark)
        if mask & 128:
            d.rectangle([0, 56, 63, 63], fill=dark)
        if mask & 16:
            d.rectangle([0, 0, 7, 63], fill=dark)
        if mask & 32:
            d.rectangle([56, 0, 63, 63], fill=dark)
    return shape(64, 64, paint)


def atoms():
    # The goal beside the board: the three atoms in a row, in this order.
    background = banded(1024, 768, (30, 30, 50), (10, 10, 25), 8)
    draw = ImageDraw.Draw(background)
    draw.rectangle([744, 160, 1004, 270], fill=(20, 20, 35), outline=(200, 170, 90), width=2)
    centred_text(draw, (744, 162, 1004, 190), "Goal: one row", (250, 240, 210), 16)
    for i, colour in enumerate(((220, 60, 60), (60, 180, 80), (60, 110, 230))):
        x = 794 + i * 60
        draw.rectangle([x, 196, x + 56, 252], fill=(170, 170, 190), outline=(110, 110, 130), width=2)
        draw.ellipse([x + 8, 204, x + 48, 244], fill=colour, outline=(20, 20, 20), width=2)
    instruction(draw, "Click an atom, then an arrow: it slides to the next wall or atom. Esc pauses.")
    save("atoms_sample", "atoms_background.png", background)
    save("atoms_sample", "cellregion.png", flat(64, 64, (90, 90, 90)))
    save("atoms_sample", "policko.png", shape(64, 64, lambda d: d.rectangle(
        [1, 1, 62, 62], fill=(170, 170, 190, 255), outline=(110, 110, 130, 255), width=2)))
    save("atoms_sample", "overshade.png", shape(4, 4, lambda d: None))
    save("atoms_sample", "preselect.png", shape(64, 64, lambda d: d.ellipse(
        [3, 3, 60, 60], outline=(250, 230, 80, 255), width=4)))
    for t, colour in enumerate(((220, 60, 60), (60, 180, 80), (60, 110, 230))):
        save("atoms_sample", "atom%d.png" % t, shape(48, 48, lambda d, colour=colour: (
            d.ellipse([2, 2, 45, 45], fill=colour + (255,), outline=(20, 20, 20, 255), width=2),
            d.ellipse([12, 10, 22, 20], fill=(255, 255, 255, 200)))))
    tips = (((24, 4), (44, 40), (4, 40)), ((44, 24), (8, 4), (8, 44)), ((24, 44), (4, 8), (44, 8)),
            ((4, 24), (40, 4), (40, 44)))
    for i, points in enumerate(tips):
        save("atoms_sample", "arrow%d.png" % i, shape(48, 48, lambda d, points=points: d.polygon(
            points, fill=(250, 230, 80, 230))))
    # The word of praise, which also says where the board leads once solved.
    good = shape(320, 80, lambda d: d.rounded_rectangle(
        [0, 0, 319, 79], 16, fill=(60, 170, 80, 255), outline=(250, 250, 250, 255), width=4))
    centred_text(ImageDraw.Draw(good), (8, 8, 312, 72), "Solved! On to the map.", ATOM_WORD_COLOUR, 24)
    save("atoms_sample", "good.png", good)
    for mask in ATOM_MASKS:
        save("atoms_sample", "shadow%d.png" % mask, atom_shadow(mask))


# The similarity close-up: three drawers with two places each, and 64-pixel
# items in three shapes ("a" and "b" of a pair share the shape, in two
# colours), one more item without a partner; the tweezer cursors.
SIMILARITY_SHAPES = {
    "1": lambda d, c: d.ellipse([6, 6, 57, 57], fill=c),
    "2": lambda d, c: d.rectangle([8, 8, 55, 55], fill=c),
    "3": lambda d, c: d.polygon([(32, 4), (60, 58), (4, 58)], fill=c),
    "4": lambda d, c: d.polygon([(32, 2), (62, 32), (32, 62), (2, 32)], fill=c),
}


def similarity():
    background = banded(600, 400, (90, 70, 50), (50, 38, 28), 4)
    draw = ImageDraw.Draw(background)
    # The drawers are only measured: the background shows them, clear of the
    # border's frame on the right.
    for i in range(3):
        x = 222 + 120 * i
        draw.rectangle([x, 110, x + 119, 289], fill=(140, 100, 60), outline=(60, 40, 20), width=4)
        draw.line([x + 4, 200, x + 115, 200], fill=(60, 40, 20), width=3)
    # What to do, on a plate below the drawers: the tweezers hold an item till
    # a place is clicked, so a drag alone leaves it in them.
    draw.rounded_rectangle([222, 298, 581, 382], 10, fill=(15, 15, 20), outline=(200, 170, 90), width=2)
    for row, text in enumerate(("Click an item: the tweezers take it.", "Click a drawer's upper or lower place",
                                "to put it there. Pair the items that match.")):
        centred_text(draw, (222, 302 + 25 * row, 582, 327 + 25 * row), text, (250, 240, 210), 15, bold=False)
    save("similarity_sample", "similarity_background.png", background)
    save("similarity_sample", "drawer.png", shape(120, 180, lambda d: (
        d.rectangle([0, 0, 119, 179], fill=(140, 100, 60, 255), outline=(60, 40, 20, 255), width=4),
        d.line([4, 90, 115, 90], fill=(60, 40, 20, 255), width=3))))
    save("similarity_sample", "area.png", flat(600, 400, (128, 128, 128)))
    save("similarity_sample", "renderlayer.png", shape(4, 4, lambda d: None))
    for number, paint in SIMILARITY_SHAPES.items():
        for half, colour in (("a", (230, 200, 80, 255)), ("b", (80, 160, 220, 255))):
            if number == "4" and half == "a":
                continue
            save("similarity_sample", "item%s%s.png" % (number, half), shape(64, 64, lambda d, p=paint, c=colour: p(d, c)))
    save_cursor("tweezer.png", shape(32, 32, lambda d: (
        d.line([0, 0, 10, 28], fill=(200, 200, 210, 255), width=3),
        d.line([0, 0, 26, 14], fill=(200, 200, 210, 255), width=3))))
    save_cursor("tweezer_drag.png", shape(32, 32, lambda d: (
        d.line([0, 0, 18, 24], fill=(200, 200, 210, 255), width=3),
        d.line([0, 0, 22, 20], fill=(200, 200, 210, 255), width=3),
        d.ellipse([16, 18, 28, 30], fill=(230, 200, 80, 255)))))
def counting_dialogs():
    """The chapter tally and the scrolling puzzle's evaluation: flat panels,
    pale regions that are only measured, the rule above the total and the
    evaluation's two buttons."""
    def put(folder, name, image):
        save_asset("dialog/specializations/%s/images" % folder, name, image)

    pale = (215, 205, 180)
    put("chapter_tally", "panel.png", flat(480, 390, (235, 225, 200)))
    put("chapter_tally", "caption.png", flat(440, 40, pale))
    put("chapter_tally", "line.png", flat(440, 32, pale))

    folder = "scrolling_puzzle_evaluation"
    put(folder, "panel.png", flat(520, 400, (225, 230, 210)))
    put(folder, "caption.png", flat(480, 40, (205, 210, 190)))
    put(folder, "text.png", flat(480, 80, (205, 210, 190)))
    put(folder, "line.png", flat(480, 32, (205, 210, 190)))
    put(folder, "rule.png", flat(480, 4, (60, 60, 50)))
    put(folder, "central.png", flat(140, 44, (205, 210, 190)))
    for button, colours in (("continue", ((40, 110, 60), (60, 150, 80), (30, 80, 40))),
                            ("restart", ((120, 90, 40), (170, 130, 60), (80, 60, 30)))):
        for suffix, colour in zip(("", "mo", "cl"), colours):
            put(folder, "%s%s.png" % (button, suffix), flat(140, 44, colour))


def scrolling_puzzle():
    """The sample scrolling puzzle "sp_shore": the shore's layer pictures
    again, twenty-four objects of distinct colours, the door whose fade
    starts the run, and the shore's door to it."""
    import colorsys
    save("sp_shore", "shore_sky.png", banded(1024, 768, (120, 170, 220), (230, 210, 160), 8))
    save("sp_shore", "shore_far.png", strip(1024, 200, (70, 110, 150), (50, 80, 120), 256))
    save("sp_shore", "shore_near.png", strip(1024, 160, (200, 180, 120), (170, 150, 90), 128))
    save("sp_shore", "shore_front.png", strip(1024, 80, (60, 120, 60), (40, 90, 40), 64))
    for index in range(24):
        r, g, b = colorsys.hsv_to_rgb(index / 24.0, 0.55 + 0.45 * (index % 2), 0.95 - 0.3 * (index % 3 == 2))
        colour = (int(r * 255), int(g * 255), int(b * 255), 255)
        save("sp_shore", "sp_object%d.png" % (index + 1), shape(48, 48, lambda d, c=colour: (
            d.ellipse([0, 0, 47, 47], fill=(30, 30, 30, 255)),
            d.ellipse([4, 4, 43, 43], fill=c))))
    save("sp_shore", "sp_door.png", door(120, 200, (150, 100, 60), (230, 200, 80)))
    # The shore's door out to the drifting shore: a shell in its window.
    save("sample_shore", "shore_door_sp.png", arched_door(80, 120, (60, 100, 140), (220, 190, 80), "shell"))


# The six jewel-board bonuses: a symbol each, drawn on the HUD's buttons (and
# their grayed twins), the shop's pictures and the game cursor's small
# secondaries.
BONUS_COLOURS = [(220, 60, 60), (60, 160, 220), (80, 190, 90), (200, 120, 220), (230, 150, 40), (240, 200, 40)]


def bonus_symbol(n, width, height, colour):
    def draw(d):
        w, h = width - 1, height - 1
        if n == 1:
            for i in range(3):
                cx = w * (i + 1) // 4
                d.polygon([(cx, h // 4), (cx + w // 8, h // 2), (cx, 3 * h // 4), (cx - w // 8, h // 2)], fill=colour)
        elif n == 2:
            d.rectangle([w // 3, h // 8, 2 * w // 3, 7 * h // 8], fill=colour)
            d.rectangle([w // 8, h // 3, 7 * w // 8, 2 * h // 3], fill=colour)
        elif n == 3:
            d.polygon([(w // 8, h // 3), (w // 2, h // 8), (w // 2, h // 2)], fill=colour)
            d.polygon([(7 * w // 8, 2 * h // 3), (w // 2, 7 * h // 8), (w // 2, h // 2)], fill=colour)
            d.line([w // 8, h // 3, 7 * w // 8, h // 3], fill=colour, width=max(1, h // 10))
            d.line([w // 8, 2 * h // 3, 7 * w // 8, 2 * h // 3], fill=colour, width=max(1, h // 10))
        elif n == 4:
            for x, y in ((0, 0), (1, 0), (0, 1), (1, 1)):
                d.rectangle([w // 8 + x * w * 7 // 16, h // 8 + y * h * 7 // 16,
                             w // 8 + x * w * 7 // 16 + w // 3, h // 8 + y * h * 7 // 16 + h // 3], fill=colour)
        elif n == 5:
            d.rectangle([w // 10, 3 * h // 8, 9 * w // 10, 5 * h // 8], fill=colour)
        else:
            d.rectangle([w // 4, h // 4, 3 * w // 4, 3 * h // 4], fill=colour, outline=(255, 255, 255, 255))
    return shape(width, height, draw)


def on_ground(ground, symbol):
    image = Image.new("RGBA", symbol.size, ground)
    image.alpha_composite(symbol)
    return image


def jewel_board_bonuses():
    for n, colour in enumerate(BONUS_COLOURS, 1):
        rgba = colour + (255,)
        save("hud", "jbbonus%d.png" % n, on_ground((40, 40, 55, 255), bonus_symbol(n, 40, 36, rgba)))
        save("hud", "jbbonus%dgrayed.png" % n, on_ground((40, 40, 40, 255), bonus_symbol(n, 40, 36, (90, 90, 90, 255))))
        save_cursor("jbbonus%d.png" % n, bonus_symbol(n, 16, 16, rgba))
        if n <= 5:
            save_asset("dialog/specializations/upgrades/images", "bonus%d.png" % n,
                       on_ground((60, 45, 35, 255), bonus_symbol(n, 56, 56, rgba)))

    def put(name, image):
        save_asset("dialog/specializations/upgrades/images", name, image)

    grey = (128, 128, 128)
    put("panel.png", flat(600, 440, (45, 35, 30)))
    put("jewels.png", flat(60, 30, (90, 40, 110)))
    for name, size in (("heading.png", (200, 30)), ("hand.png", (56, 18)),
                       ("title.png", (260, 24)), ("text.png", (260, 40)), ("cost.png", (100, 24))):
        put(name, flat(size[0], size[1], grey))
    for suffix, colour in (("", (40, 130, 60)), ("mo", (70, 180, 90)), ("clicked", (25, 90, 40)),
                           ("disabled", (70, 70, 70))):
        put("buy%s.png" % suffix, flat(110, 40, colour))
# The hall's signs to the puzzles and the board, one plaque each with its
# name.
HALL_SIGNS = (("pipes", (60, 110, 160)), ("jigsaw", (150, 90, 40)), ("board", (170, 130, 30)),
              ("tokens", (70, 130, 70)), ("atoms", (120, 70, 150)), ("pairs", (40, 120, 130)),
              ("lock", (130, 50, 60)), ("shelf", (110, 100, 50)))


def hall_signs():
    for name, fill in HALL_SIGNS:
        save("sample_hall", "hall_sign_%s.png" % name, labelled(64, 40, fill, (250, 240, 210), name.capitalize()))


def hall_round():
    """The hall's own round: a candle, a book and a coin to find."""
    save("sample_hall", "hall_candle.png", shape(40, 70, lambda d: (
        d.rectangle([12, 20, 27, 69], fill=(235, 225, 190, 255)),
        d.ellipse([14, 0, 25, 18], fill=(250, 190, 60, 255)))))
    save("sample_hall", "hall_book.png", shape(60, 40, lambda d: (
        d.rectangle([0, 0, 59, 39], fill=(40, 90, 60, 255)),
        d.rectangle([4, 4, 55, 35], outline=(210, 190, 120, 255), width=2))))
    save("sample_hall", "hall_coin.png", shape(32, 32, lambda d: (
        d.ellipse([0, 0, 31, 31], fill=(225, 185, 50, 255)),
        d.ellipse([7, 7, 24, 24], outline=(170, 130, 30, 255), width=2))))


def bonus_screens():
    """The first bonus puzzle and board replay the sample pipes and board: their pictures."""
    for sample, bonus in (("pipes_sample", "bp_pipes2"), ("jb_sample", "jb_bonus1")):
        source = os.path.join(SURFACES, sample, "images")
        target = os.path.join(SURFACES, bonus, "images")
        os.makedirs(target, exist_ok=True)
        for name in sorted(os.listdir(source)):
            shutil.copyfile(os.path.join(source, name), os.path.join(target, name))


if __name__ == "__main__":
    hall()
    shore()
    room()
    world_map()
    zoom()
    notebook()
    menu()
    pause()
    profiles()
    dialog_widgets()
    cutscene()
    chapter()
    talk()
    pick()
    balloons()
    strategy_guide()
    hud()
    icons()
    cursors()
    confirmations()
    text_windows()
    portraits()
    border()
    dialogue()
    buttons()
    menu_dialogs()
    particle_words()
    jewel_board()
    pipes()
    jigsaw()
    jewel_board_dialog()
    codelock()
    tokens()
    atoms()
    similarity()
    counting_dialogs()
    scrolling_puzzle()
    jewel_board_bonuses()
    hall_signs()
    hall_round()
    bonus_screens()
