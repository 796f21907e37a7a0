#pragma once

#include <QString>
#include <QtGlobal>

// The pictures the rhythm is measured with: every frame of the benchmark's card
// a solid colour of its own, so that one pixel read back from the X server
// tells which frame is on screen. They have the shipped pictures' size and
// format (720×671, 8-bit, run-length encoded).
struct SolidPicture
{
    const char* name;
    quint32 rgb;
};

inline constexpr SolidPicture solidPictures[] = {
    {"題", 0x202020}, {"始", 0x00a000}, {"終", 0xa00000}, {"、", 0xffffff}, {"壱", 0x0000a0},
    {"弐", 0x00a0a0}, {"次", 0xa0a000}, {"あ", 0xff8000}, {"い", 0x8000ff}, {"う", 0x0080ff},
    {"え", 0xff0080}, {"お", 0x80ff00}, {"か", 0x00ff80}, {"き", 0x804000}, {"く", 0x408000},
    {"け", 0x004080}, {"こ", 0x800040},
};

// The benchmark's card: 50 morae, 105 frames.
QString benchmarkCard();

// Writes every picture of solidPictures and TEST.krt, the card, into `folder`.
bool writeSolidPictures(const QString& folder);

// Prints every picture's colour and frame name, "RRGGBB name" a line, for the
// scripts that name frames from a pixel (bench/hall_sync.py).
int printSolidColours();
