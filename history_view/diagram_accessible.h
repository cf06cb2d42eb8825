#pragma once

// Screen readers find "Verlauf" as a window, and its diagram as a chart named by its
// accessible name ("Zeitdiagramm"), described by its accessible description: what the cursor
// shows, said anew as it moves.
void installDiagramAccessible();
