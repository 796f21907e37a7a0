#!/usr/bin/python3
"""Writes the CP932 table of core/cp932_table.cpp: make_cp932_table.py OUTPUT.inc

The table is read from Python's cp932 codec, which reads every pair of bytes
as glibc's iconv "CP932" and Windows do. Where they part, the table keeps to
glibc's, as the program's other converters do (core/encoding_windows.cpp):

- Python, like Windows, reads the single bytes 0x80, 0xA0 and 0xFD to 0xFF as
  U+0080 and U+F8F0 to U+F8F3; glibc refuses them, and so does the table.
- Python writes the characters of the IBM rows 115 to 119 as their
  NEC-selected copies in rows 89 to 92 (纊 as 0xED40); glibc and Windows write
  them as the IBM codes (0xFA5C). Each character is written as the first code
  that reads as it, the NEC-selected rows counted last.
- glibc writes nine look-alikes that no code reads as (¢ as ￠, say) as their
  look-alike's code.
"""

import sys

NEC_SELECTED_IBM_LEADS = (0xED, 0xEE)
WINDOWS_ONLY_SINGLE_BYTES = (0x80, 0xA0, 0xFD, 0xFE, 0xFF)
LEAD_BYTES = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
GLIBC_LOOK_ALIKES = {
    0x00A2: 0x8191,  # ¢ as ￠
    0x00A3: 0x8192,  # £ as ￡
    0x00A5: 0x5C,  # ¥ as the backslash
    0x00AC: 0x81CA,  # ¬ as ￢
    0x2014: 0x815C,  # — as ―
    0x2016: 0x8161,  # ‖ as ∥
    0x203E: 0x7E,  # ‾ as the tilde
    0x2212: 0x817C,  # − as －
    0x301C: 0x8160,  # 〜 as ～
}


def character_of(code_bytes):
    try:
        text = code_bytes.decode("cp932")
    except UnicodeDecodeError:
        return None
    return ord(text) if len(text) == 1 else None


def reading_table():
    table = {}
    for byte in range(0x100):
        if byte in WINDOWS_ONLY_SINGLE_BYTES or byte in LEAD_BYTES:
            continue
        character = character_of(bytes([byte]))
        if character is not None:
            table[byte] = character
    for lead in LEAD_BYTES:
        for trail in range(0x40, 0xFD):
            character = character_of(bytes([lead, trail]))
            if character is not None:
                table[(lead << 8) | trail] = character
    return table


def writing_table(reading):
    def rank(code):
        return (code >> 8 in NEC_SELECTED_IBM_LEADS, code)

    table = {}
    for code in sorted(reading, key=rank):
        table.setdefault(reading[code], code)
    for character, code in GLIBC_LOOK_ALIKES.items():
        if character in table:
            sys.exit(f"U+{character:04X} has a code of its own")
        table[character] = code
    return table


def pairs(table):
    entries = [f"{{0x{key:04X}, 0x{value:04X}}}," for key, value in sorted(table.items())]
    return "\n".join(" ".join(entries[i : i + 6]) for i in range(0, len(entries), 6))


def main():
    reading = reading_table()
    writing = writing_table(reading)
    if any(character > 0xFFFF for character in reading.values()):
        sys.exit("a CP932 code reads as a character beyond the BMP")
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write("// Made by core/make_cp932_table.py from Python's cp932 codec.\n")
        out.write("// The codes and what they read as, by code.\n")
        out.write(f"constexpr Entry readingEntries[] = {{\n{pairs(reading)}\n}};\n")
        out.write("// The characters and the codes they are written as, by character.\n")
        out.write(f"constexpr Entry writingEntries[] = {{\n{pairs(writing)}\n}};\n")


main()
