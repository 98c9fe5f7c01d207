#!/usr/bin/python3
"""Draws the icons of the service, terms and success screens into assets/images (run from the
repository root). Shapes as in make_step_four_icons.py, at the same 24-point size."""
import math

from make_step_four_icons import GREEN, GREY, OUT, SIZE, WHITE, render, rounded_square, segment, tick, write_png

BLUE = (0, 94, 184)
C = SIZE / 2


def circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def house(x, y):
    roof = y >= 10 + abs(x - C) * 0.9 and y <= 36
    body = 18 <= x <= 54 and 34 <= y <= 62
    door = 31 <= x <= 41 and 46 <= y <= 62
    return (roof or body) and not door


def card(x, y):
    outline = rounded_square(x, y, 6, 6) <= 0 and 16 <= y <= 56
    stripe = 24 <= y <= 31
    return outline and not stripe


def person(x, y):
    head = circle(x, y, C, 24, 11) <= 0
    body = circle(x, y, C, 66, 24) <= 0 and y <= 62
    return head or body


def diamond(x, y):
    return abs(x - C) + abs(y - C) <= 22


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    write_png(OUT / "ic_point.png", render([(BLUE, lambda x, y: circle(x, y, C, C, 12) <= 0)]))
    write_png(OUT / "ic_home.png", render([(BLUE, house)]))
    write_png(OUT / "ic_credit_card.png", render([(BLUE, card)]))
    write_png(OUT / "ic_person.png", render([(BLUE, person)]))
    write_png(OUT / "zbl_icon.png", render([(GREEN, diamond)]))
    write_png(OUT / "ic_check_success.png",
              render([(GREEN, lambda x, y: circle(x, y, C, C, 30) <= 0), (WHITE, lambda x, y: tick(x, y, 6) <= 0)]))
    write_png(OUT / "ic_success.png",
              render([(GREEN, lambda x, y: circle(x, y, C, C, 34) <= 0 and circle(x, y, C, C, 29) > 0),
                      (GREEN, lambda x, y: tick(x, y, 7) <= 0)]))


if __name__ == "__main__":
    main()
