#!/usr/bin/env python3
"""Level of an export against the reference export (the same noise with no plug-in), in dB: over the
whole band and at a few frequencies. Standard library only; reads 32-bit float WAV (BWF) files.

    ecarts.py reference.wav sortie.wav
"""
import array
import cmath
import math
import struct
import sys

FREQUENCES = (100.0, 250.0, 1000.0, 4000.0, 12000.0)
FENETRE = 4096
FENETRES = 12


def lire(chemin):
    """(rate, channels, interleaved samples) of a 32-bit float WAV."""
    with open(chemin, "rb") as f:
        donnees = f.read()
    if donnees[:4] != b"RIFF" or donnees[8:12] != b"WAVE":
        raise SystemExit(f"{chemin}: not a WAV file")
    pos, format_, canaux, frequence, bits, echantillons = 12, None, 0, 0, 0, None
    while pos + 8 <= len(donnees):
        nom, taille = donnees[pos:pos + 4], struct.unpack_from("<I", donnees, pos + 4)[0]
        corps = donnees[pos + 8:pos + 8 + taille]
        if nom == b"fmt ":
            format_, canaux, frequence = struct.unpack_from("<HHI", corps)
            bits = struct.unpack_from("<H", corps, 14)[0]
            if format_ == 0xFFFE:
                format_ = struct.unpack_from("<H", corps, 24)[0]
        elif nom == b"data":
            echantillons = array.array("f")
            echantillons.frombytes(corps[:len(corps) // 4 * 4])
        pos += 8 + taille + (taille & 1)
    if format_ != 3 or bits != 32 or echantillons is None:
        raise SystemExit(f"{chemin}: 32-bit float samples expected")
    if sys.byteorder != "little":
        echantillons.byteswap()
    return frequence, canaux, echantillons


def puissance(echantillons):
    return math.fsum(x * x for x in echantillons)


def bin_hann(echantillons, debut, pas, frequence, f):
    """Complex Hann-windowed DFT value at f of FENETRE samples of one channel."""
    w = -2j * math.pi * f / frequence
    s = 0j
    for n in range(FENETRE):
        h = 0.5 - 0.5 * math.cos(2.0 * math.pi * n / (FENETRE - 1))
        s += h * echantillons[debut + n * pas] * cmath.exp(w * n)
    return s


def db(a, b):
    if a <= 0.0 or b <= 0.0:
        return float("-inf") if a <= 0.0 else float("inf")
    return 10.0 * math.log10(a / b)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    fr, cr, ref = lire(sys.argv[1])
    fs, cs, sortie = lire(sys.argv[2])
    if (fr, cr) != (fs, cs) or len(ref) != len(sortie):
        raise SystemExit("the two exports differ in rate, channels or length")
    trames = len(ref) // cr
    rms = math.sqrt(puissance(ref) / len(ref))
    morceaux = [f"reference {20 * math.log10(rms):.1f} dBFS RMS", f"all {db(puissance(sortie), puissance(ref)):+.1f} dB"]
    # Windows spread over the middle of the file, away from the first blocks (settings ramps).
    debuts = [int(trames * (0.1 + 0.8 * k / FENETRES)) for k in range(FENETRES)]
    for f in FREQUENCES:
        pr = ps = 0.0
        for c in range(cr):
            for d in debuts:
                pr += abs(bin_hann(ref, d * cr + c, cr, fr, f)) ** 2
                ps += abs(bin_hann(sortie, d * cr + c, cs, fs, f)) ** 2
        morceaux.append(f"{f:g} Hz {db(ps, pr):+.1f} dB")
    print(" | ".join(morceaux))


if __name__ == "__main__":
    main()
