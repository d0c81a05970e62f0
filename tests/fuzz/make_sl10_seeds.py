#!/usr/bin/env python3
"""Writes the sound library seeds into tests/fuzz/corpus/sl10/ and the form seed that carries a
small library as its binary property. Run it again after changing a seed here; the output is
the same every time."""
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent
SL10 = ROOT / "corpus" / "sl10"
FORM = ROOT / "corpus" / "form"


def record(name, data, channels=1, rate=11025, bits=8, pan=0, volume=0, padding=b"\x83\x85",
           name_bytes=None, size=None):
    """One 44-byte header and its samples. name_bytes fills the 11 name bytes as stored (the
    length byte counts only the first len(name) of them)."""
    align = channels * bits // 8
    fmt = struct.pack("<HHIIHHH", 1, channels, rate, rate * align, align, bits, 0) + padding
    raw = (name_bytes or name.encode("cp1252")).ljust(11, b"\0")[:11]
    header = fmt + bytes([len(name)]) + raw + struct.pack(
        "<iii", pan, volume, len(data) if size is None else size)
    assert len(header) == 44
    return header + data


def library(records, magic=b"SL10", count=None):
    return magic + struct.pack("<i", len(records) if count is None else count) + b"".join(records)


def tone(n, step=7):
    return bytes((128 + ((i * step) % 64) - 32) & 0xFF for i in range(n))


def main():
    ping = record("Ping", tone(64), volume=-842, name_bytes=b"Ping\x01\x02xyz")
    duck = record("Duck_stereo", tone(200, 3), channels=2, rate=22050, bits=16, pan=-2500,
                  volume=-10000, padding=b"\0\0")
    long = record("Engine", tone(1500, 11), pan=1200)
    two = library([ping, duck])
    seeds = {
        "one_record": library([ping]),
        "two_records_lowercase": library([ping, duck], magic=b"sl10"),
        "mixed_case_trailing": library([long], magic=b"sL10") + b"trailing bytes are not read",
        "count_below_records": library([ping, duck], count=1),
        "truncated_in_header": two[:30],
        "truncated_in_second_header": two[:len(ping) + 8 + 20],
        "truncated_in_data": two[:len(two) - 5],
        "zero_count": library([], count=0),
        "negative_count": library([ping], count=-1),
        "huge_count": library([ping], count=0x7FFFFFFF),
        "zero_length": library([record("Empty", b"", size=0)]),
        "negative_length": library([record("Neg", tone(8), size=-8)]),
        "length_past_end": library([record("Long", tone(8), size=4096)]),
        "zero_in_magic": library([ping], magic=b"SL\0\x30"),
        "wrong_magic": library([ping], magic=b"SL11"),
    }
    SL10.mkdir(parents=True, exist_ok=True)
    for name, data in seeds.items():
        (SL10 / name).write_bytes(data)

    # The form seed: a library component holding the two-record list, played by the audio
    # component once the form has loaded.
    hexed = two.hex().upper()
    lines = [hexed[i:i + 64] for i in range(0, len(hexed), 64)]
    body = "\n".join("      " + line for line in lines)
    FORM.mkdir(parents=True, exist_ok=True)
    (FORM / "sounds").write_text(
        "object Form1: TForm1\n"
        "  ClientHeight = 120\n"
        "  ClientWidth = 160\n"
        "  object KitAudio1: TKitAudio\n"
        "    SoundLibrary = KitSoundLib1\n"
        "  end\n"
        "  object KitSoundLib1: TKitSoundLib\n"
        "    Sounds.Sounds = {\n" + body + "}\n"
        "  end\n"
        "end\n")


if __name__ == "__main__":
    main()
