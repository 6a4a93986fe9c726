#pragma once

// A logout, a shutdown, a closed terminal or Ctrl+C (SIGTERM, SIGHUP, SIGINT) and the end of the
// desktop session end the program as File > Quit does: every open sheet saves, the main data file
// is written and the lock is released. Nobody may be there to answer a box then: a failed save is
// written to standard error, and the exit status tells it. The session's request to save saves
// everything in place and leaves the program as it is.
namespace EndOfSession {

// Catches the three signals (those the program was started ignoring stay ignored). A signal's
// handler only writes to a pipe that the event loop reads; the quit runs there, on the
// user-interface thread. Call once, with the application object in place.
void catchSignals();

// The session manager's request to save writes every open sheet and the main data file before it
// returns, whatever dialog is open, and closes nothing; a failed save is shown only with the
// manager's leave, else written to standard error, and the manager is told that the save failed.
// Its Die quits as a signal does.
void followSessionManager();

// Quits as File > Quit does, once no modal box, dialog or menu is open: each is answered as its
// Cancel (or Escape) would be, and the quit follows when the handler that opened it has ended.
// From then on no box is shown. Asked while quitting, it only cancels what waits.
void quit();

} // namespace EndOfSession
