// Turns SIGTERM, SIGINT and SIGHUP (the end of a desktop session, a
// shutdown, Ctrl+C, a closed terminal) into one Qt signal on the GUI thread,
// so the program can save and quit instead of ending on the spot.
//
// The handler only writes the signal's number to a pipe; a QSocketNotifier
// on the other end emits sigTerminationRequested in the event loop. While
// that request is handled (from the first signal on), any further one of
// the three signals ends the process at once with _exit(128 + number): a
// user who presses Ctrl+C twice, or a session manager that asks again,
// never waits for a save that hangs.
//
// A signal that was ignored when the object was made (the program started
// under nohup, or as a shell's background job) is left ignored.
//
// One object at a time, made on the GUI thread after the application
// object; it gives the signals back what they did before when it goes.
//
// How it is wired: main makes the object before the instance lock is taken
// and first connects sigTerminationRequested to a lambda that writes the
// profile and quits the event loop (the rest of the normal exit runs after
// the loop). Once the main window exists, main connects the signal to the
// window's exit without warnings instead,
//   QObject::connect(&termination, &TerminationSignals::sigTerminationRequested,
//                    window, &UiMainWindow::sltDoExit);
// which posts the usage records and stops the upload engine; the engine's
// sigSavedToDB then quits, and the profile is written by its at-exit
// clean-up.
#pragma once

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // False when the pipe or a handler could not be set up (the signals then
  // keep their default action).
  bool IsActive() const { return notifier_ != nullptr; }

 signals:
  // Emitted once, for the first of the signals; the number is SIGTERM,
  // SIGINT or SIGHUP (of those not ignored at the start).
  void sigTerminationRequested(int signal_number);

 private:
  void OnReadable();

  QSocketNotifier* notifier_ = nullptr;
};
