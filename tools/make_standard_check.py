#!/usr/bin/python3
"""Writes resources/HYX MCC Standard Check.hyx, the reference test of the standard check.

The records are those the fixed standard test produces (a DVS stage from aw 0.15 to 0.95 in
steps of 0.2 and back, equilibrating each step on a weight trigger of 0.020 %/hr over 2
readings, then a DDI stage from aw 0.03 to 0.95 at resolution 0.01 and back), measured on a
sample of microcrystalline cellulose whose moisture follows its reference isotherm at 25 C:
the GAB equation with the parameters below (g water per g dry matter), the reference isotherm
of the European COST 90 collaborative study on water sorption (see the help page "Standard
check" for the source). The readings carry no noise, so the file is exact and reproducible;
the control points (the equilibration points) lie on the reference isotherm.

The sample starts in equilibrium with aw 0.35 and exchanges water with the chamber air with a
time constant of 2400 s, as the simulator's sample does, so a standard test on the simulator
gives control points close to these.

Usage: /usr/bin/python3 make_standard_check.py [OUTPUT_FILE]
"""
import math
import os
import sys
from datetime import datetime

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "resources", "samples"))
import make_samples as ms  # noqa: E402

# Reference isotherm of microcrystalline cellulose at 25 C (GAB; dry basis, g/g).
MO, C, K = 0.0365, 11.0, 0.775
TAU = 2400.0           # s, first-order uptake of the sample
DVS_INTERVAL = 300     # s between DVS readings
DDI_RESOLUTION = 0.01
DDI_INTERVAL = int(60 + 6000 * DDI_RESOLUTION)
TRIGGER = 0.020        # %/hr
TRIGGER_EVENTS = 2
DRY = 1000.0           # mg dry matter
INIT_MC = 4.0          # percent, the standard test's initial moisture content


def gab(aw):
    ka = K * aw
    return MO * C * ka / ((1 - ka) * (1 - ka + C * ka))


def line(rid, ts, dur, aw, weight, init_weight, dtype, method, sorption, stage, flags, rate,
         pump=0):
    wtchange = 100.0 * (weight - init_weight) / init_weight
    dry_assumed = init_weight * (1.0 - INIT_MC / 100.0)
    mc = 100.0 * (weight - dry_assumed) / weight
    return ",".join([
        str(rid), str(ts), str(dur), "%.4f" % aw, "%.1f" % weight, "%.2f" % wtchange,
        "%.2f" % mc, "25.0000", str(dtype), str(method), str(sorption), str(stage),
        "1" if aw < 0.1 else "0", str(flags), str(pump), "-0.0030", "0", "10", "%.6f" % rate])


def records():
    start = ms.quorsec(datetime(2024, 1, 15, 9, 0, 0))
    moisture = gab(0.35)
    init_weight = DRY * (1 + moisture)
    out, t, prev_weight = [], 0, init_weight

    # DVS stage: 0.15, 0.35, ..., 0.95 and back to 0.15.
    ups = [0.15, 0.35, 0.55, 0.75, 0.95]
    setpoints = ups + ups[-2::-1]
    for i, sp in enumerate(setpoints):
        sorption = 1 if i < len(ups) else 0
        events = 0
        while True:
            t += DVS_INTERVAL
            eq = gab(sp)
            moisture = eq + (moisture - eq) * math.exp(-DVS_INTERVAL / TAU)
            weight = DRY * (1 + moisture)
            rate = (weight - prev_weight) / init_weight * 100.0 / (DVS_INTERVAL / 3600.0)
            prev_weight = weight
            events = events + 1 if abs(rate) <= TRIGGER else 0
            done = events >= TRIGGER_EVENTS
            flags = 0x400 if done else 0
            if done and i == len(setpoints) - 1:
                flags |= 0x2000
            # The chamber reads the sample's activity pulled towards the set point.
            aw_sample = aw_of(moisture)
            aw = sp + (aw_sample - sp) * 0.15
            out.append(line(len(out), start + t, t, aw, weight, init_weight, 4 if done else 5,
                            1, sorption, 0, flags, rate))
            if done:
                break

    # DDI stage: 0.03 up to 0.95 and back, one reading per resolution step at equilibrium.
    n = int(round((0.95 - 0.03) / DDI_RESOLUTION))
    steps = [0.03 + DDI_RESOLUTION * j for j in range(1, n + 1)]
    path = [(a, 1) for a in steps] + [(a, 0) for a in reversed([0.03] + steps[:-1])]
    for j, (aw, sorption) in enumerate(path):
        t += DDI_INTERVAL
        moisture = gab(aw)
        weight = DRY * (1 + moisture)
        rate = (weight - prev_weight) / init_weight * 100.0 / (DDI_INTERVAL / 3600.0)
        prev_weight = weight
        flags = 0x2000 if j == len(path) - 1 else 0
        out.append(line(len(out), start + t, t, aw, weight, init_weight, 3, 0, sorption, 1,
                        flags, rate, pump=40))
    return out, init_weight


def aw_of(moisture):
    lo, hi = 0.0, 0.99
    for _ in range(60):
        mid = (lo + hi) / 2
        lo, hi = (mid, hi) if gab(mid) < moisture else (lo, mid)
    return (lo + hi) / 2


def main():
    default = os.path.join(HERE, "..", "resources", "HYX MCC Standard Check.hyx")
    path = sys.argv[1] if len(sys.argv) > 1 else default
    recs, init_weight = records()
    dvs = ms.stage(1, "0.1500", "0.9500", step="0.2000", resolution="0.01", flow="100.0",
                   trigger="0.020", triggerch=2)
    dvs["temperaturetc"] = "25.00"
    ddi = ms.stage(0, "0.0300", "0.9500", step="0.1", resolution="0.0100", flow="100.0",
                   trigger="", triggerch=0)
    ddi["temperaturetc"] = "25.00"
    for s in (dvs, ddi):
        s["timeouttc"] = ""
        s["timeoutch"] = 0
    doc = ms.document("Standard Comparison", "DVS", recs, [dvs, ddi],
                      round(init_weight, 1), INIT_MC)
    doc["basis"] = ms.Wide("Wet Basis")
    with open(path, "wb") as f:
        f.write(ms.Writer().stream(doc).encode("latin1"))


if __name__ == "__main__":
    main()
