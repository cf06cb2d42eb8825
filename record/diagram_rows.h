#pragma once

#include "record/change_store.h"
#include "vocabulary/lamp_set.h"
#include "vocabulary/status_pins.h"

#include <QString>

// The rows of the timing diagram, top to bottom: the value, the five input pins at the
// connector and the five lamps. A pin or lamp row is high or low; the value row is a bus.
namespace DiagramRows {

constexpr int Value = 0;
constexpr int FirstPin = Value + 1;
constexpr int FirstLamp = FirstPin + int(StatusPins.size());
constexpr int Count = FirstLamp + int(LampCount);

bool isLamp(int row);
// "Wert", "Pin 10 ACK", "Lampe 1".
QString label(int row);

// The bits of a state that make up the row's own trace: the value's byte, a pin's bit, a lamp.
ChangeStore::State bits(int row);
// A pin's or lamp's level in a state; BUSY is high when its bit is 0, as at the connector.
bool high(ChangeStore::State state, int row);

} // namespace DiagramRows
