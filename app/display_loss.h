#pragma once

class TForm1;

// The display can go away under the running window: an ssh -X that drops, an X server that
// ends, a desktop that crashes. Qt's platform plugin then ends the process itself with exit(1)
// from inside the event loop: xcb says "The X11 connection broke: I/O error" through Xlib's I/O
// error handler, or "The X11 connection broke (error 1)" where it checks the connection before
// it handles events. No close, no session end and no signal comes, and the table would be lost.
//
// From this call on, as long as window lives, that exit saves the table as the end of a session
// without interaction does, says so on standard error, and ends with the status of a run that
// saved: 0, or 1 with a line when the table could not be written. Only exit() runs this: a
// return from main() comes after the window is gone, and the other ends call _Exit.
void saveTableWhenTheDisplayGoes(TForm1 &window);
