#pragma once

#include <QProcessEnvironment>

#include <string_view>

// The fields of a log line as the --on-change command gets them, each a variable of its
// environment and never a word of its text: PORTLAMPEN_TIME, PORTLAMPEN_VALUE (empty for no
// reading), PORTLAMPEN_PINS (the five levels in the log's order, "11111", empty for no reading),
// PORTLAMPEN_LAMPS ("13", empty when none) and PORTLAMPEN_PREVIOUS_LAMPS (the lamps of the line
// before it in this run of polling), and in a log of --ack-interrupt PORTLAMPEN_ACK_INTERRUPTS
// (the interrupts of ACK of the line's wake-up, 0 for a line no wake-up made). The rest of the
// environment is the program's.
QProcessEnvironment changeEnvironment(std::string_view line, std::string_view previousLine,
                                      QProcessEnvironment environment);

// A run put together from lines that waited, which later's environment stands for, counts the
// interrupts of them all: those of earlier are added to later's.
void addAckInterrupts(const QProcessEnvironment &earlier, QProcessEnvironment &later);
