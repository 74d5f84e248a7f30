#!/usr/bin/env python3
"""Writes the logo's two SVG path texts (editor/Logo.cpp holds their output).

Icon: nine rounded bars in a 100 x 100 box, y downward.
Wordmark "Morvell": straight segments and quadratic arcs in glyph units, baseline at y 0, y downward;
capitals 750 high, ink from x 50 to 5415 and from y -816 to 16. Every arc is cut at multiples of 45
degrees, so the extreme points are on the curve and the control points never leave the ink box.
"""
import math


def nombre(v):
    t = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if t in ("-0", "") else t


class Trace:
    def __init__(self, sens_y):
        self.sens_y = sens_y  # -1: y upward in the design, written downward
        self.morceaux = []

    def p(self, x, y):
        return f"{nombre(x)} {nombre(self.sens_y * y)}"

    def m(self, x, y):
        self.morceaux.append("M " + self.p(x, y))

    def l(self, x, y):
        self.morceaux.append("L " + self.p(x, y))

    def q(self, cx, cy, x, y):
        self.morceaux.append("Q " + self.p(cx, cy) + " " + self.p(x, y))

    def z(self):
        self.morceaux.append("Z")

    def arc(self, cx, cy, rx, ry, de, a):
        """Elliptic arc from angle de to a (degrees), as quadratics cut at multiples of 45 degrees."""
        bornes = [de]
        pas = 45.0
        if a > de:
            k = math.floor(de / pas) + 1
            while k * pas < a:
                bornes.append(k * pas)
                k += 1
        else:
            k = math.ceil(de / pas) - 1
            while k * pas > a:
                bornes.append(k * pas)
                k -= 1
        bornes.append(a)
        for t0, t1 in zip(bornes, bornes[1:]):
            r0, r1 = math.radians(t0), math.radians(t1)
            mi, demi = (r0 + r1) / 2, abs(r1 - r0) / 2
            k = 1 / math.cos(demi)
            self.q(cx + rx * math.cos(mi) * k, cy + ry * math.sin(mi) * k, cx + rx * math.cos(r1),
                   cy + ry * math.sin(r1))

    def texte(self):
        return " ".join(self.morceaux)


def point_ellipse(cx, cy, rx, ry, angle):
    r = math.radians(angle)
    return cx + rx * math.cos(r), cy + ry * math.sin(r)


def icone():
    t = Trace(1)
    hauts = [71.5, 43.5, 27.5, 13.5, 29.5, 57.5, 71.5, 47.5, 27.5]
    for k, haut in enumerate(hauts):
        g = 4.5 + 10.5 * k
        d, c = g + 7, g + 3.5
        t.m(g, haut)
        t.l(g, 86.5)
        t.arc(c, 86.5, 3.5, 3.5, 180, 0)
        t.l(d, haut)
        t.arc(c, haut, 3.5, 3.5, 0, -180)
        t.z()
    return t.texte()


def anneau(t, cx, cy):
    t.m(cx + 300, cy)
    t.arc(cx, cy, 300, 286, 0, -360)
    t.z()
    t.m(cx + 200, cy)
    t.arc(cx, cy, 200, 196, 0, 360)
    t.z()


def marque():
    t = Trace(-1)
    # M
    for i, (x, y) in enumerate([(50, 0), (50, 750), (170, 750), (480, 260), (790, 750), (910, 750), (910, 0),
                                (810, 0), (810, 604), (480, 82), (150, 604), (150, 0)]):
        (t.m if i == 0 else t.l)(x, y)
    t.z()
    # o
    anneau(t, 1570, 270)
    # r
    t.m(2230, 0)
    t.l(2230, 540)
    t.l(2330, 540)
    t.l(2330, 470)
    t.q(2390, 556, 2590, 556)
    t.l(2590, 456)
    t.q(2420, 456, 2330, 350)
    t.l(2330, 0)
    t.z()
    # v
    for i, (x, y) in enumerate([(2920, 540), (3030, 540), (3210, 110), (3390, 540), (3500, 540), (3265, 0),
                                (3155, 0)]):
        (t.m if i == 0 else t.l)(x, y)
    t.z()
    # e: outer contour with the bar's underside and the inner bowl, then the eye
    cx, cy = 4160, 270
    bas, haut = 235, 315
    fin = -360 - math.degrees(math.asin((cy - bas) / 286))
    gauche = 180 + math.degrees(math.asin((cy - bas) / 196))
    t.m(*point_ellipse(cx, cy, 300, 286, -35))
    t.arc(cx, cy, 300, 286, -35, fin)
    t.l(*point_ellipse(cx, cy, 200, 196, gauche))
    t.arc(cx, cy, 200, 196, gauche, 325)
    t.z()
    oeil = math.degrees(math.asin((haut - cy) / 196))
    t.m(*point_ellipse(cx, cy, 200, 196, oeil))
    t.arc(cx, cy, 200, 196, oeil, 180 - oeil)
    t.z()
    # l l
    for g in (4840, 5315):
        t.m(g, 0)
        t.l(g, 816)
        t.l(g + 100, 816)
        t.l(g + 100, 0)
        t.z()
    return t.texte()


if __name__ == "__main__":
    print(icone())
    print()
    print(marque())
