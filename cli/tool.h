#pragma once
// What every part of bth shares: its exit codes and its two output streams.

#include <QTextStream>

enum Exit { Success = 0, Failed = 1, Usage = 2, Refused = 3 };

// A step's answer when the command goes on; any other answer is the exit
// code the command ends with.
constexpr int kGoOn = -1;

QTextStream &out();
QTextStream &err();
