#!/usr/bin/env python3
# Writes the two small saved session logs the check tests read: a sound
# installation, and the same session whose last cycle brings a GSM modem
# self-test error, a supply of 6.9 V, an HDOP of 3.5, a weak signal, and
# whose IMEI has a bad check digit. Run it here to make them again.

def session(faulty):
    lines = []
    t = [10 * 3600 * 1000]  # 10:00:00.000

    def put(text):
        ms = t[0]
        stamp = "%02d:%02d:%02d.%03d" % (ms // 3600000, ms // 60000 % 60, ms // 1000 % 60, ms % 1000)
        lines.append(stamp + "  " + text)
        t[0] += 20

    put(">DI=201;3;17")
    put(">DN=VT-0451")
    put(">MN=" + ("352099001761487" if faulty else "352099001761481"))
    put(">TW=1718000042;4482071")
    put(">DF=0;0")
    cycles = 3
    for cycle in range(cycles):
        last = cycle == cycles - 1
        t[0] = 10 * 3600 * 1000 + 1000 * (cycle + 1)
        bad = faulty and last
        put(">GK=55.751244;37.618423")
        put(">GS=%d;45;156;%d;270" % (11, 35 if bad else 9))
        put(">ML=%d" % (7 if bad else 18))
        put(">MT=%d;%d;430" % (10342 + 400 * cycle, 512 + 40 * cycle))
        put(">MS=7")
        put(">DS=%d" % (69239 - 48 if bad else 69239))
        put(">PB=%d;4160" % (6900 if bad else 13820))
        put(">RW=812;%d" % (824 + cycle))
        put(">LLS=1;5;1024;700;25")
        put(">OWT=28FF4C5A61150301;+21.5")
    return "".join(line + "\r\n" for line in lines) + "\r\n"

for name, faulty in (("sound.log", False), ("faulty.log", True)):
    with open(name, "w", newline="") as f:
        f.write(session(faulty))
