#pragma once

#include <QStringList>

// The names by which "Verlauf" shows files, told apart as file managers and editors do: a
// file's name alone, and where another of the same name is among them, as many of its folders
// before it as tell the two apart: "x.csv", or "a/x.csv" and "b/x.csv". The same path gets the
// same label.
QStringList fileLabels(const QStringList &paths);
