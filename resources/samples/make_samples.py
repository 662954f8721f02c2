#!/usr/bin/python3
"""Writes the bundled sample test files sample.hyx (DVS) and sample-ddi.hyx (DDI).

The readings are simulated: the sample's moisture follows a GAB isotherm, the weight
approaches each stage's equilibrium exponentially, and the chamber's water activity and
temperature carry small noise. A fixed seed keeps the files reproducible.

Usage: /usr/bin/python3 make_samples.py [OUTPUT_DIR]   (default: this script's folder)
"""
import math
import os
import random
import sys
from datetime import datetime

QUOR_EPOCH = datetime(2000, 1, 1)


def quorsec(dt):
    return int((dt - QUOR_EPOCH).total_seconds())


# --- object stream writer (this program's writing rules) --------------------------------

class Wide(str):
    """Text chosen in the user interface: written as wide text."""


class Scalar(float):
    """A 64-bit float in the numeric scalar form."""


class Writer:
    def __init__(self):
        self.out = []
        self.memo = 0

    def remember(self):
        self.memo += 1
        self.out.append("p%d\r\n" % self.memo)

    def text(self, s):
        b = s.encode("latin1")
        body = []
        for c in b:
            ch = chr(c)
            if ch == "\\":
                body.append("\\\\")
            elif ch == "\t":
                body.append("\\t")
            elif ch == "\n":
                body.append("\\n")
            elif ch == "\r":
                body.append("\\r")
            elif ch == "'":
                body.append("'")
            elif c < 32 or c >= 127:
                body.append("\\x%02x" % c)
            else:
                body.append(ch)
        inner = "".join(body)
        if "'" in s and '"' not in s:
            self.out.append('S"%s"\r\n' % inner)
        else:
            self.out.append("S'%s'\r\n" % inner.replace("'", "\\'"))
        if len(s) >= 2:
            self.remember()

    def wide(self, s):
        body = []
        for ch in s:
            c = ord(ch)
            if ch in "\\\n" or c >= 256:
                body.append("\\u%04x" % c)
            else:
                body.append(ch)
        self.out.append("V%s\r\n" % "".join(body))
        if len(s) >= 2:
            self.remember()

    def scalar(self, v):
        import struct
        self.out.append("cnumpy.core.multiarray\r\nscalar\r\n")
        self.remember()
        self.out.append("(cnumpy\r\ndtype\r\n")
        self.remember()
        self.out.append("(")
        self.text("f8")
        self.out.append("I0\r\nI1\r\nt")
        self.remember()
        self.out.append("R")
        self.remember()
        self.out.append("(I3\r\n")
        self.text("<")
        self.out.append("NNNI-1\r\nI-1\r\nI0\r\nt")
        self.remember()
        self.out.append("b")
        self.text(struct.pack("<d", v).decode("latin1"))
        self.out.append("t")
        self.remember()
        self.out.append("R")
        self.remember()

    def value(self, v):
        if v is None:
            self.out.append("N")
        elif isinstance(v, bool):
            self.out.append("I01\r\n" if v else "I00\r\n")
        elif isinstance(v, int):
            self.out.append("I%d\r\n" % v)
        elif isinstance(v, Scalar):
            self.scalar(float(v))
        elif isinstance(v, float):
            self.out.append("F%s\r\n" % ("%.17g" % v))
        elif isinstance(v, Wide):
            self.wide(v)
        elif isinstance(v, str):
            self.text(v)
        elif isinstance(v, list):
            self.out.append("(l")
            self.remember()
            for item in v:
                self.value(item)
                self.out.append("a")
        elif isinstance(v, dict):
            self.out.append("(d")
            self.remember()
            for k, item in v.items():
                self.text(k)
                self.value(item)
                self.out.append("s")
        else:
            raise TypeError(type(v))

    def stream(self, v):
        self.value(v)
        self.out.append(".")
        return "".join(self.out)


# --- simulated test --------------------------------------------------------------------------

def gab(aw, mo=0.06, c=10.0, k=0.85):
    """Equilibrium moisture, g water per g dry matter."""
    return mo * c * k * aw / ((1 - k * aw) * (1 - k * aw + c * k * aw))


def record(rid, ts, dur, aw, weight, temp, dtype, method, sorption, stage, flags, rate,
           init_weight, dry_weight, pump=0):
    wtchange = 100.0 * (weight - init_weight) / init_weight
    mc = 100.0 * (weight - dry_weight) / weight
    return ",".join([
        str(rid), str(ts), str(dur), "%.4f" % aw, "%.1f" % weight, "%.2f" % wtchange,
        "%.2f" % mc, "%.4f" % temp, str(dtype), str(method), str(sorption), str(stage), "0",
        str(flags), str(pump), "%.4f" % random.uniform(-0.006, 0.002), "0",
        str(random.choice([8, 9, 10, 10, 11, 12])), "%.6f" % rate])


def stage(stagetype, start, final, step="0.1000", resolution="0.0100", flow="100.0",
          trigger="0.0050", triggerch=1):
    return {
        "stagetype": stagetype, "starttc": start, "startcb": False, "finaltc": final,
        "finalcb": False, "temperaturetc": "25.0", "temperaturecb": False, "steptc": step,
        "resolutiontc": resolution, "flowtc": flow, "triggertc": trigger, "triggercb": False,
        "triggerch": triggerch, "timeouttc": "", "timeoutch": 1, "timeoutcb": True, "looprb": 0,
    }


def document(name, dtype, records, stages, init_wt, init_mc):
    return {
        "software": [1, 0, 0],
        "balance": "1.000000",
        "dry_weight": None,
        "name": name,
        "dtype": dtype,
        "init_wt": init_wt,
        "init_mc_percent": init_mc,
        "basis": Wide("Wet Basis"),
        "refWeightType": Wide("Initial Weight"),
        "refWeightVal": None,
        "wet_mc_percent_offset": Scalar(0.0),
        "firmware": "HYX 1.42",
        "serial": "HYX1067",
        "stages": stages,
        "weightref": "1 0.0",
        "wtoffset  ": "1.000000",
        "wtfactory ": "0.998153",
        "dewpoint": "0.115000",
        "p1offset": "0.115000",
        "capacitive": "-0.00381144",
        "data": records,
        "dirty": False,
    }


def dvs_sample():
    dry = 960.0            # mg dry matter
    init_wt = 1000.0       # 4.0 % moisture, wet basis
    targets = [0.15, 0.30, 0.45, 0.60, 0.75, 0.90]
    start = quorsec(datetime(2023, 3, 14, 9, 0, 0))
    interval = 300         # s between readings
    per_stage = 50
    records, t, rid = [], 240, 0
    water = init_wt - dry  # mg
    aw = 0.12
    history = []
    for s, target in enumerate(targets):
        eq_water = dry * gab(target)
        for i in range(per_stage):
            aw += (target - aw) * (1 - math.exp(-interval / 400.0))
            water += (eq_water - water) * (1 - math.exp(-interval / 2700.0))
            weight = dry + water + random.gauss(0, 0.04)
            history.append((t, weight))
            rate = 0.0
            if len(history) >= 4:
                (t0, w0), (t1, w1) = history[-4], history[-1]
                rate = 100.0 * (w1 - w0) / w0 / ((t1 - t0) / 3600.0)
            last = i == per_stage - 1
            records.append(record(
                rid, start + t, t, aw + random.gauss(0, 0.0004), weight,
                25.0 + random.gauss(0, 0.03), 4 if last else 5, 1, 1, s,
                0x2000 if last else 0, rate, init_wt, dry))
            rid += 1
            t += interval
        history = []
    stages = [stage(1, "%.4f" % a, "%.4f" % a, step="0.1500") for a in targets]
    return document("Sample DVS", "DVS", records, stages, init_wt, 4.0)


def ddi_sample():
    dry = 480.0
    init_wt = 500.0
    start = quorsec(datetime(2023, 5, 2, 13, 30, 0))
    records, t, aw = [], 180, 0.10
    water = init_wt - dry
    for rid in range(60):
        aw = min(0.85, aw + 0.0125)
        target = dry * gab(aw)
        water += (target - water) * 0.6
        weight = dry + water + random.gauss(0, 0.03)
        pump = random.randint(20, 90)
        records.append(record(rid, start + t, t, aw + random.gauss(0, 0.0005), weight,
                              25.0 + random.gauss(0, 0.03), 3, 0, 1, 0, 0,
                              random.uniform(0.01, 0.2), init_wt, dry, pump))
        t += 240 + pump
    stages = [stage(0, "0.1000", "0.8500", resolution="0.0125")]
    return document("Sample DDI", "DDI", records, stages, init_wt, 4.0)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    random.seed(20230314)
    for name, doc in (("sample.hyx", dvs_sample()), ("sample-ddi.hyx", ddi_sample())):
        text = Writer().stream(doc)
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(text.encode("latin1"))


if __name__ == "__main__":
    main()
