#!/usr/bin/env python3
"""pane_screenshot.py SOCKET TARGET OUT.png: a tmux pane's screen as a picture.

Reads the pane with `tmux capture-pane -e` (its text and SGR colours) and has
ImageMagick's `convert` draw each run of cells in its colours in DejaVu Sans
Mono: the text-mode terminals' pictures in docs/ are made this way.
"""
import re
import subprocess
import sys

CELL_W, CELL_H, POINT = 9.03, 18, 15  # DejaVu Sans Mono's advance is 0.602 em
# The 16 colours the text-mode terminals draw with, as xterm shows them.
PALETTE = ["#000000", "#cd0000", "#00cd00", "#cdcd00", "#0000ee", "#cd00cd", "#00cdcd", "#e5e5e5",
           "#7f7f7f", "#ff0000", "#00ff00", "#ffff00", "#5c5cff", "#ff00ff", "#00ffff", "#ffffff"]
SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def colour(code, extended):
    if extended:
        return PALETTE[code] if code < 16 else "#%02x%02x%02x" % ((code * 37) % 256, (code * 91) % 256, (code * 53) % 256)
    return PALETTE[code]


def apply(state, params):
    fg, bg, bold, reverse = state
    values = [int(p) if p else 0 for p in re.split("[;:]", params)] if params else [0]
    i = 0
    while i < len(values):
        v = values[i]
        if v == 0:
            fg, bg, bold, reverse = 7, 0, False, False
        elif v == 1:
            bold = True
        elif v == 22:
            bold = False
        elif v == 7:
            reverse = True
        elif v == 27:
            reverse = False
        elif 30 <= v <= 37:
            fg = v - 30
        elif v == 39:
            fg = 7
        elif 40 <= v <= 47:
            bg = v - 40
        elif v == 49:
            bg = 0
        elif 90 <= v <= 97:
            fg = v - 90 + 8
        elif 100 <= v <= 107:
            bg = v - 100 + 8
        elif v in (38, 48) and i + 2 < len(values) and values[i + 1] == 5:
            if v == 38:
                fg = values[i + 2]
            else:
                bg = values[i + 2]
            i += 2
        i += 1
    return fg, bg, bold, reverse


def cells(line, state):
    out, at = [], 0
    for m in SGR.finditer(line):
        out += [(ch, state) for ch in line[at:m.start()]]
        state = apply(state, m.group(1))
        at = m.end()
    out += [(ch, state) for ch in line[at:]]
    return out, state


def main():
    socket, target, picture = sys.argv[1:4]
    text = subprocess.run(["tmux", "-S", socket, "capture-pane", "-p", "-e", "-t", target],
                          check=True, capture_output=True, text=True).stdout
    width = int(subprocess.run(["tmux", "-S", socket, "display-message", "-p", "-t", target, "#{pane_width}"],
                               check=True, capture_output=True, text=True).stdout)
    rows = text.split("\n")[:-1]
    draw, state = ["font-size %d" % POINT], (7, 0, False, False)
    for y, line in enumerate(rows):
        row, state = cells(line, state)
        row += [(" ", state)] * (width - len(row))
        shown = []
        for ch, (fg, bg, bold, reverse) in row:
            fg = fg + 8 if bold and fg < 8 else fg
            shown.append((ch,) + ((bg, fg) if reverse else (fg, bg)))
        # Runs of one background, then runs of one foreground's text.
        x = 0
        while x < width:
            end = x
            while end < width and shown[end][2] == shown[x][2]:
                end += 1
            draw.append("fill '%s' rectangle %.2f,%d %.2f,%d" % (colour(shown[x][2], shown[x][2] > 15), x * CELL_W,
                                                                 y * CELL_H, end * CELL_W, (y + 1) * CELL_H - 1))
            x = end
        x = 0
        while x < width:
            end = x
            while end < width and shown[end][1] == shown[x][1]:
                end += 1
            text = "".join(c[0] for c in shown[x:end])
            if text.strip():
                quoted = text.replace("\\", "\\\\").replace("'", "\\'")
                draw.append("fill '%s' text %.2f,%d '%s'" % (colour(shown[x][1], shown[x][1] > 15), x * CELL_W,
                                                             y * CELL_H + CELL_H - 5, quoted))
            x = end
    subprocess.run(["convert", "-size", "%dx%d" % (round(width * CELL_W), len(rows) * CELL_H), "xc:black",
                    "-font", "DejaVu-Sans-Mono", "-draw", "\n".join(draw), picture], check=True)


if __name__ == "__main__":
    main()
