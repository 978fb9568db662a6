#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/seeds/<target>/.

The settings and tracker targets read their input through libFuzzer's
FuzzedDataProvider, which takes byte strings from the front of the input and
numbers from its back. Input mirrors those reads, so a seed is written as the
sequence of values the target will read back.

    python3 fuzz/make_seeds.py
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")


class Input:
    """Builds an input as FuzzedDataProvider will read it."""

    def __init__(self):
        self.front = bytearray()
        self.back = bytearray()  # in the order read, from the end inwards

    def integral(self, value, low, high):
        """ConsumeIntegralInRange(low, high) returning value."""
        span, offset, width = high - low, 0, 0
        while offset < 64 and (span >> offset) > 0:
            width += 1
            offset += 8
        v = value - low
        # The first byte read is the most significant one.
        for i in reversed(range(width)):
            self.back.append((v >> (8 * i)) & 0xFF)
        return self

    def u8(self, value):
        return self.integral(value, 0, 255)

    def boolean(self, value):
        return self.u8(1 if value else 0)

    def pick(self, index, count):
        return self.integral(index, 0, count - 1)

    def raw(self, data):
        self.front += data
        return self

    def bytes(self):
        return bytes(self.front) + bytes(reversed(self.back))


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- settings_load -------------------------------------------------------

KEYS = ["software", "product", "ORBITON", "D0R", "D0L", "D1R", "D1L", "D2R", "D2L"]
GENERAL = ["iniset", "timer", "MinRadius", "wave", "beep", "kakunin", "timeout", "stopmode", "Language", "other"]
GESTURE = ["D4Flag", "orbiorbi", "D0", "D1", "D2", "D3", "D4", "d0", "D5"]
TYPES = {"SZ": 0, "NONE": 2, "EXPAND_SZ": 3, "BINARY": 4, "DWORD": 5, "MULTI_SZ": 6, "11": 7}
LENGTHS = [0, 1, 2, 3, 4, 10, 141, 142, 143, 144, 145, 146, 198, 199, 200, 201, 202, 255, 300]


def registry(present, values, failures=0):
    """present: key names; values: (key, name, type, data or (head, pattern, length, nuls))."""
    i = Input()
    i.integral(sum(1 << KEYS.index(k) for k in present), 0, 0xFFFF).u8(failures)
    for key, name, kind, data in values:
        k = KEYS.index(key)
        i.integral(k, 1, len(KEYS) - 1)
        names = GENERAL if k == 2 else GESTURE
        i.pick(names.index(name), len(names)).pick(TYPES[kind], len(TYPES))
        if isinstance(data, bytes):
            i.integral(0, 0, 3).integral(len(data), 0, 24).raw(data)
        else:
            head, pattern, length, nuls = data
            base = max(l for l in LENGTHS if l <= length)
            i.integral(1, 0, 3).integral(len(head), 0, 12).raw(head)
            i.integral(len(pattern), 1, 3).raw(pattern)
            i.pick(LENGTHS.index(base), len(LENGTHS)).integral(length - base, 0, 2)
            i.integral(nuls, 0, 2).integral(0, 0, 4)
    return i.bytes()


def settings_seeds():
    everything = KEYS
    write("settings_load", "fresh_install", registry(["software"], []))
    write("settings_load", "no_software_key", registry([], []))
    installed = [("ORBITON", "iniset", "SZ", b"1\0"), ("ORBITON", "timer", "SZ", b"50\0"),
                 ("ORBITON", "timeout", "SZ", b"150\0"), ("ORBITON", "kakunin", "SZ", b"True\0"),
                 ("ORBITON", "MinRadius", "SZ", b" -7\0"), ("ORBITON", "stopmode", "SZ", b"7\0"),
                 ("D0R", "D0", "SZ", b"1,notepad.exe\0"), ("D0R", "orbiorbi", "SZ", b"3\0"),
                 ("D1R", "D4Flag", "SZ", b"True\0"), ("D1R", "D2", "SZ", b"4,a,b\0"),
                 ("D2L", "D1", "SZ", b",abc\0")]
    write("settings_load", "installed", registry(everything, installed))
    # Texts at the ends of the buffers: a 143- and a 144-byte wave path, a slot
    # text of 199 and of 200 bytes whose parameter has double-byte characters
    # across byte 143, data without a NUL, a DWORD, a binary blob.
    long = [("ORBITON", "iniset", "SZ", b"1\0"),
            ("ORBITON", "wave", "SZ", (b"C:\\", b"\x82\xa0", 143, 1)),
            ("ORBITON", "timer", "DWORD", b"\x32\0\0\0"),
            ("ORBITON", "timeout", "BINARY", b"0"),
            ("D0L", "D0", "SZ", (b"1,", b"\x82\xa0", 199, 1)),
            ("D0L", "D1", "SZ", (b"2,x", b"\x82\xa0", 200, 0)),
            ("D0L", "D2", "EXPAND_SZ", (b"3,", b"\x82", 145, 0)),
            ("D1L", "D4Flag", "MULTI_SZ", b"True\0\0"),
            ("D2R", "orbiorbi", "SZ", b"2147483648\0")]
    write("settings_load", "buffer_ends", registry(everything, long))
    write("settings_load", "long_wave", registry(everything, [("ORBITON", "iniset", "SZ", b"1\0"),
                                                              ("ORBITON", "wave", "SZ", (b"", b"a", 144, 1))]))
    # A general subkey, or the product key, that is there but refuses access
    # (failures: 0xF0 and the key's index modulo 9): no first run.
    user = [("ORBITON", "iniset", "SZ", b"1\0"), ("D0R", "D0", "SZ", b"2,calc.exe\0")]
    write("settings_load", "refused_general", registry(everything, user, failures=0xF5))
    write("settings_load", "refused_product", registry(everything, user, failures=0xF4))


# ---- slot_text -----------------------------------------------------------

def slot_seeds():
    texts = {
        "program": b"1,notepad.exe",
        "window_title": b"4," + "プログラム マネージャ".encode("cp932"),
        "commas": b"4,a,b",
        "signs": b" \t-2147483649,+12ms",
        "long_param": b"1," + ("あ".encode("cp932") * 70) + b"a" + ("い".encode("cp932") * 30),
        "lead_at_end": b"7,abc\x82",
    }
    for name, text in texts.items():
        write("slot_text", name, b"\0" + text)


# ---- tracker ---------------------------------------------------------------

CODES = [0, 1, 500]
TIMEOUTS = [4, 5, 6, 7, 20, 40, 1000, 2147483647]
LEVELS = [1, 2, 3, 0, 4, -1]


def stream(confirm, beep, min_radius, timeout, kinds, centre, start, ops):
    """kinds: six (split, level, code); ops: encoded after the header."""
    i = Input()
    i.boolean(confirm).boolean(beep).integral(min_radius, -2, 60).pick(TIMEOUTS.index(timeout), len(TIMEOUTS))
    for split, level, code in kinds:
        i.u8((1 if split else 0) | (LEVELS.index(level) << 1) | (CODES.index(code) << 4))
        i.integral(0, 0, 4).pick(CODES.index(code), len(CODES))
    i.integral(centre[0], 0, 1000).integral(centre[1], 0, 1000)
    i.integral(start[0], -50, 1000).integral(start[1], -50, 1000)
    for op in ops:
        op(i)
    return i.bytes()


def run(direction, steps, dx, dy):
    """A diagonal run: 0 up-left, 1 up-right, 2 down-right, 3 down-left."""
    return lambda i: i.u8(direction | ((steps - 1) << 4)).u8((dx - 1) | ((dy - 1) << 4))


def buttons(mask):
    return lambda i: i.u8(5).u8(mask)


def box(ok, ticks_inside):
    return lambda i: i.u8(7).u8((1 if ok else 0) | (ticks_inside << 2))


def still(steps):
    return lambda i: i.u8(4 | ((steps - 1) << 4)).u8(4)


def jump(x_end, y_end):
    """To one of the seven coordinates the target keeps at the range's ends."""
    b = next(b for b in range(256) if b % 7 == x_end and (b >> 3) % 7 == y_end)
    return lambda i: i.u8(7 | (2 << 6)).u8(b)


def clockwise(steps=4, speed=8):
    # Up-left, up-right, down-right, down-left, up-left: a turn and a bit.
    return [run(0, steps, speed, speed), run(1, steps, speed, speed), run(2, steps, speed, speed),
            run(3, steps, speed, speed), run(0, steps, speed, speed)]


def tracker_seeds():
    plain = [(False, 1, 1)] * 6
    write("tracker", "clockwise", stream(False, True, 10, 20, plain, (320, 240), (200, 300), clockwise()))
    levels = [(True, 2, 1), (False, 3, 1), (False, 1, 1), (False, 2, 1), (True, 1, 1), (False, 0, 1)]
    write("tracker", "turn_levels_split",
          stream(False, True, 10, 40, levels, (500, 500), (300, 300), clockwise() * 3))
    counter = [run(1, 4, 8, 8), run(0, 4, 8, 8), run(3, 4, 8, 8), run(2, 4, 8, 8), run(1, 4, 8, 8)]
    write("tracker", "right_button_counter_clockwise",
          stream(False, True, 20, 20, plain, (320, 240), (300, 300), [buttons(0x05)] + counter + [buttons(0)]))
    # A confirmation box taking in the ticks of a second circle.
    write("tracker", "circle_inside_box",
          stream(True, True, 0, 20, plain, (320, 240), (300, 300),
                 [box(True, 30)] + clockwise() + clockwise() + [still(1)] + clockwise()))
    write("tracker", "timeout_and_still",
          stream(False, True, 0, 4, plain, (320, 240), (300, 300),
                 [run(0, 6, 1, 1), run(1, 2, 3, 1), still(2)] + clockwise(2, 15)))
    write("tracker", "coordinate_ends",
          stream(False, True, 5, 20, plain, (0, 0), (0, 0),
                 [jump(0, 6), jump(6, 0), run(1, 3, 16, 16), jump(6, 6), run(0, 3, 16, 16), jump(0, 0)]))


# ---- trace_parse -----------------------------------------------------------

def dump(body, version="1.21", end=None):
    """A dump's text: the header, the body lines, the end line counting them.

    The body below is one the panel writes: its replay prints its decisions."""
    lines = ["ORBITON trace 1", "version " + version,
             "period 50 ms, timeout 3 ticks, MinRadius 30, centre 512 384, stopmode 1"]
    for k, name in enumerate(["D0R", "D0L", "D1R", "D1L", "D2R", "D2L"]):
        codes = " ".join(str((k + 1) * 10 + z if z == 0 or k % 2 else 0) for z in range(5))
        lines.append("gesture %s level 1 split %d codes %s" % (name, k % 2, codes))
    lines.append("ring 8192 records, 0 overwritten, 2 left out")
    lines += body
    lines.append("end: %d records" % (len(body) if end is None else end))
    return ("\n".join(lines) + "\n").encode("ascii")


TRACE_BODY = [
    "paused",
    "tick 10050 at 399 499 from 400 500 button none state 0 -> 1",
    "tick 10100 at 499 399 from 399 499 button none state 1 -> 2",
    "tick 10150 at 599 499 from 499 399 button none state 2 -> 3",
    "tick 10200 at 499 599 from 599 499 button none state 3 -> 0",
    "accepted D0R zone 0 level 1 code 10",
    "tick 10250 at 500 598 from 499 599 button right state 0 -> -9",
    "tick 10300 at 400 498 from 500 598 button right state -9 -> -8",
    "tick 10350 at 300 598 from 400 498 button right state -8 -> -7",
    "tick 10400 at 400 698 from 300 598 button right box state -7 -> 0",
    "dropped: confirmation box open",
    "tick 10450 at 395 693 from 400 698 button none state 0 -> 1",
    "tick 10500 at 395 693 from 395 693 button none state 1 -> 0",
    "ended: cursor still",
    "ticks late: the tick came 180 ms after the previous one",
    "tick 10700 at 390 688 from 395 693 button none state 0 -> 1",
    "tick 10750 at 395 693 from 390 688 button none state 1 -> 0",
    "ended: direction broke",
    "tick 10800 at 390 688 from 395 693 button left state 0 -> 1",
    "tick 10850 at 400 678 from 390 688 button left state 1 -> 2",
    "tick 10900 at 410 688 from 400 678 button left state 2 -> 3",
    "tick 10950 at 400 698 from 410 688 button left state 3 -> 0",
    "dropped: too small (0 of 4 sides >= MinRadius 30)",
    "tick 11000 at 395 693 from 400 698 button none state 0 -> 1",
    "tick 11050 at 395 688 from 395 693 button none state 1 -> 1",
    "tick 11100 at 395 683 from 395 688 button none state 1 -> 1",
    "tick 11150 at 395 678 from 395 683 button none state 1 -> 0",
    "ended: timeout after 3 ticks",
    "tick 4294967295 at -2147483648 2147483647 from 0 0 button none state 0 -> -19",
]


def trace_seeds():
    valid = dump(TRACE_BODY)
    write("trace_parse", "valid", valid)
    write("trace_parse", "valid_crlf", valid.replace(b"\n", b"\r\n"))
    write("trace_parse", "cut", valid[:valid.rfind(b"end:")])
    write("trace_parse", "bad_state", dump(TRACE_BODY[:3] + ["tick 1 at 1 1 from 2 2 button none state 1 -> 19"]))
    write("trace_parse", "bad_version", dump(TRACE_BODY, version="1.20"))
    write("trace_parse", "bad_count", dump(TRACE_BODY, end=len(TRACE_BODY) + 1))


# ---- reg_file ----------------------------------------------------------------

REG_BODY = [
    "",
    "[HKEY_CURRENT_USER\\Software\\ORBITON]",
    '@="default"',
    '"Path"="C:\\\\Program Files\\\\x \\"y\\""',
    '"Count"=dword:0000001e',
    '"Empty"=""',
    "",
    "[HKEY_CURRENT_USER\\Software\\ORBITON\\Slots]",
    '"Bytes"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\',
    "  17,18,19,1a",
    '"Multi"=hex(7):61,00,00',
]


def reg_file_seeds():
    text = "\r\n".join(["REGEDIT4"] + REG_BODY) + "\r\n"
    write("reg_file", "regedit4", text.encode("ascii"))
    write("reg_file", "regedit4_lf", text.replace("\r\n", "\n").encode("ascii"))
    # A CP932 text whose trail bytes are 0x5C, and a key named with one.
    sjis = (b"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\ORBITON\\\x95\x5c]\r\n"
            b'"\x83\x5c"="\x94\x5c\\\\\x95\x5c"\r\n')
    write("reg_file", "cp932", sjis)
    write("reg_file", "cut_character", sjis[:-4])
    unicode = "\r\n".join(["Windows Registry Editor Version 5.00"] + REG_BODY + ['"K"="\uff71\u955c"']) + "\r\n"
    write("reg_file", "unicode", b"\xff\xfe" + unicode.encode("utf-16-le"))
    write("reg_file", "outside", b"REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n")
    write("reg_file", "deletion", b'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\ORBITON]\r\n"a"=-\r\n')


# ---- ini_registry --------------------------------------------------------
# The first byte's lowest bit makes the file read-only: "[" (0x5B) is, ";"
# (0x3B) is too, "\n" (0x0A) is not.

def ini_seeds():
    installed = (b"[ORBITON]\r\niniset=1\r\ntimer=40\r\n\r\n[D0R]\r\nD4Flag=False\r\nD0=1,notepad.exe\r\n"
                 b"D1=0\r\n\r\n[D2R]\r\nD0=4,\x83v\x83\x8d\x83O\x83\x89\x83\x80\r\n")
    write("ini_registry", "installed_read_only", installed)
    write("ini_registry", "installed", b"\n" + installed)
    write("ini_registry", "empty", b"")
    write("ini_registry", "messy", b"\n; comment\nstray=1\n[orbiton]\niniset = 1\n[D0R]\nd1=x\n[D0R]\nD1=y\n"
                                 b"[\x95\x5c]\n\x95\x5c=\x95\x5c\n[D0R")


if __name__ == "__main__":
    settings_seeds()
    slot_seeds()
    tracker_seeds()
    trace_seeds()
    reg_file_seeds()
    ini_seeds()
