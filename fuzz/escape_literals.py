#!/usr/bin/env python3
"""Copies a UTF-8 C++ source, writing every non-ASCII character as the \\x
escapes of its CP932 bytes.

clang has no CP932 execution character set, so the fuzzing build compiles
these copies: every narrow literal then holds the same Shift-JIS bytes that
gcc makes of it with -fexec-charset=CP932, and sizes, cuts and comparisons
behave as in the product. An escape followed by a hex digit would swallow
it, so the literal is closed and reopened there ("\\x82\\xA0""1"). Comments
get the same treatment, which is harmless; a character that CP932 lacks can
only stand in a comment (gcc would reject it in a literal) and is kept.

    escape_literals.py SOURCE COPY
"""
import sys

HEX_DIGITS = set("0123456789abcdefABCDEF")


def escape(text):
    out = []
    for i, ch in enumerate(text):
        if ord(ch) < 0x80:
            out.append(ch)
            continue
        try:
            encoded = ch.encode("cp932")
        except UnicodeEncodeError:
            out.append(ch)
            continue
        out.append("".join("\\x%02X" % b for b in encoded))
        if i + 1 < len(text) and text[i + 1] in HEX_DIGITS:
            out.append('""')
    return "".join(out)


def main():
    source, copy = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    with open(copy, "w", encoding="utf-8") as f:
        f.write(escape(text))


if __name__ == "__main__":
    main()
