#pragma once

// A logout, a shutdown, a closed terminal or Ctrl+C (SIGTERM, SIGHUP, SIGINT) and the desktop
// session's request to save end the program as File > Quit does: every open sheet saves, the
// main data file is written and the lock is released.
namespace EndOfSession {

// Catches the three signals (those the program was started ignoring stay ignored). A signal's
// handler only writes to a pipe that the event loop reads; the quit runs there, on the
// user-interface thread. Call once, with the application object in place.
void catchSignals();

// The session manager's request to save quits, before the request returns unless a dialog waits.
void followSessionManager();

// Quits as File > Quit does, once no modal box, dialog or menu is open: each is answered as its
// Cancel (or Escape) would be, and the quit follows when the handler that opened it has ended.
// Asked again while quitting, it changes nothing.
void quit();

} // namespace EndOfSession
